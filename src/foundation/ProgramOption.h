#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/OptionIndexedValue.h"
#include "foundation/TextString.h"

// A named, typed option of a control file, with its default and help text. The value is kept
// as written; references to other options (%name%) are expanded when it is read through
// ProgramOptions::GetOptionValue. An indexed option holds its values by index instead.
class ProgramOption : public ListItem {
public:
    enum Type : int32_t {
        kText = 0,
        kName = 1,
        kFileName = 2,
        kYesNo = 3,
        kNumber = 4,
        kIndexed = 5
    };

    // The help text of every type but kIndexed gets the default appended:
    // " (default: <empty>)" or " (default: \"value\")".
    ProgramOption(const char* name, int32_t type, const char* defaultValue, const char* helpText);

    const char* GetName() const { return name.GetText(); }
    int32_t GetType() const { return type; }
    const char* GetValue() const { return value.GetText(); }
    const char* GetHelpText() const { return helpText.GetText(); }
    const OptionIndexedValue* GetFirstIndexedValue() const {
        return static_cast<const OptionIndexedValue*>(indexedValues.GetFirst());
    }
    void SetValue(const char* text) { value = text; }
    // The value of the index (compared exactly), or null.
    OptionIndexedValue* FindIndexedValue(const char* index) const;
    // Replaces the value of an existing index, or appends a new one.
    void SetIndexedValue(const char* index, const char* text);

private:
    TextString name;
    int32_t type;
    TextString value;
    TextString helpText;
    LinkedList indexedValues;
};
