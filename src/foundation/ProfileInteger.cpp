/*
 * Reads an integer setting through a profile store and writes changes back as decimal text.
 */
#include "foundation/ProfileInteger.h"

#include "foundation/DecimalNumber.h"

void ProfileInteger::Load(ProfileStore& store, const char* name, int32_t defaultValue) {
    profile = &store;
    key = name;
    TextString text;
    if (!profile->GetString(ProfileStore::kOptionsSection, key.GetText(), text)) {
        text.AppendNumber(defaultValue);
    }
    value = DecimalNumber(text);
}

void ProfileInteger::Set(int32_t number) {
    // A number equal to the current one writes nothing, so setting the default that Load fell back
    // on creates no entry.
    if (number == value) {
        return;
    }
    value = number;
    if (profile != nullptr) {
        TextString text;
        text.AppendNumber(value);
        profile->SetString(ProfileStore::kOptionsSection, key.GetText(), text.GetText());
    }
}
