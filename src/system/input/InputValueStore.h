#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datastores/objects/StoreObjectInterface.h"

class ListItem;
class ScriptVariable;

// The object the INPUT dialog shows: a field per dialog control, each bound to a script
// variable whose lines it reads and writes. A field that no control bound reads as empty and
// keeps nothing.
class InputValueStore final : public StoreObjectInterface {
public:
    void SelectField(const char* name, bool existingOnly) override;
    bool NextLine(TextString& out) override;
    void ClearField() override;
    void AddLine(const TextString& text) override;

    // "field0", "field1", ...
    std::string NextFieldName();
    // Binds the selected field to the variable.
    void BindVariable(ScriptVariable* variable);

private:
    struct Entry {
        std::string name;
        ScriptVariable* variable = nullptr;
        const ListItem* lineCursor = nullptr;
        bool firstPut = true;
    };

    std::vector<std::unique_ptr<Entry>> entries;
    Entry* current = nullptr;
    int32_t fieldCounter = 0;
};
