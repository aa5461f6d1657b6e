#pragma once

#include <memory>

#include "datastores/ParameterFile.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// A named parameter file of the PARM statements. Deleting the set deletes its file, which
// writes itself back when it was changed.
class ParmSet : public ListItem {
public:
    // The name is kept upper-cased.
    ParmSet(const TextString& name, std::unique_ptr<ParameterFile> file);

    const TextString& GetName() const { return name; }
    ParameterFile& GetParameterFile() const { return *file; }

private:
    TextString name;
    std::unique_ptr<ParameterFile> file;
};
