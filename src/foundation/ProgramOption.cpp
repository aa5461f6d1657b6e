/*
 * Builds an option's help text once, at construction, and keeps the values of an indexed option in
 * a list searched by index.
 */
#include "foundation/ProgramOption.h"

#include <cstring>
#include <memory>

ProgramOption::ProgramOption(const char* name, int32_t type, const char* defaultValue,
                             const char* helpText)
    : name(name), type(type), value(defaultValue), helpText(helpText) {
    // An indexed option has no single default to show, so its help text stays as given.
    if (type == kIndexed) {
        return;
    }
    // The parameter of the same name hides the member, hence this->. A default of 5 adds (default:
    // "5") after a blank.
    this->helpText.Append(" (default: ");
    if (value.IsEmpty()) {
        this->helpText.Append("<empty>");
    } else {
        this->helpText.AppendChar('"');
        this->helpText.Append(value);
        this->helpText.AppendChar('"');
    }
    this->helpText.AppendChar(')');
}

OptionIndexedValue* ProgramOption::FindIndexedValue(const char* index) const {
    for (ListItem* item = indexedValues.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* entry = static_cast<OptionIndexedValue*>(item);
        if (strcmp(entry->GetIndex(), index) == 0) {
            return entry;
        }
    }
    return nullptr;
}

void ProgramOption::SetIndexedValue(const char* index, const char* text) {
    // Updating in place keeps one entry per index, in the order of first appearance.
    if (OptionIndexedValue* entry = FindIndexedValue(index)) {
        entry->SetValue(text);
        return;
    }
    indexedValues.AppendItem(std::make_unique<OptionIndexedValue>(index, text));
}
