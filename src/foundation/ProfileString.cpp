/*
 * Keeps a text setting in step with its profile entry.
 */
#include "foundation/ProfileString.h"

void ProfileString::Load(ProfileStore& store, const char* name, const char* defaultValue) {
    profile = &store;
    key = name;
    if (!profile->GetString(ProfileStore::kOptionsSection, key.GetText(), value)) {
        // GetString leaves value untouched for a missing entry, so an earlier setting must be
        // replaced here.
        value = defaultValue;
    }
}

void ProfileString::Set(const char* text) {
    if (value.IsEqual(text, true)) {
        return;
    }
    value = text;
    if (profile != nullptr) {
        profile->SetString(ProfileStore::kOptionsSection, key.GetText(), value.GetText());
    }
}
