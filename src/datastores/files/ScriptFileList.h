#pragma once

#include <memory>
#include <vector>

#include "datastores/files/NamedFile.h"
#include "language/FamilyState.h"

// The run's FILE handles by name. Deleting the list closes every file still open.
class ScriptFileList : public FamilyState {
public:
    // The handle of that name (compared trimmed and upper-cased), made closed when missing.
    NamedFile& FindOrAdd(const TextString& name);
    // Removes and closes the handle; nothing when there is none.
    void Remove(const TextString& name);

private:
    struct Handle {
        std::unique_ptr<NamedFile> file;
        // The name as the script last wrote it, which finds the handle without normalising.
        TextString spelling;
    };

    std::vector<Handle> handles;
};
