/*
 * Holds one index and value pair as a link of a list, so that an option's values can be walked in
 * turn.
 */
#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One value of an indexed control-file option: name(index)="value".
class OptionIndexedValue : public ListItem {
public:
    OptionIndexedValue(const char* index, const char* value) : index(index), value(value) {}

    const char* GetIndex() const { return index.GetText(); }
    const char* GetValue() const { return value.GetText(); }
    void SetValue(const char* text) { value = text; }
    // The cast is unchecked: the list must hold nothing but OptionIndexedValue items.
    const OptionIndexedValue* GetNextValue() const {
        return static_cast<const OptionIndexedValue*>(GetNext());
    }

private:
    TextString index;
    TextString value;
};
