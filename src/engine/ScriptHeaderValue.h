#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One named value of a scrambled script's header. The name is kept trimmed and in upper case, so
// that lookups compare names without regard to case.
class ScriptHeaderValue : public ListItem {
public:
    ScriptHeaderValue(const char* name, const char* value);

    const char* GetName() const { return name.GetText(); }
    const char* GetValue() const { return value.GetText(); }
    void SetValue(const char* text) { value.Assign(text); }

    // Brings a name into the form the item keeps: trimmed and upper-cased.
    static void NormalizeName(TextString& text);

private:
    TextString name;
    TextString value;
};
