#pragma once

#include "foundation/ProfileStore.h"
#include "foundation/TextString.h"

// A text setting in the section "Options" of a profile. It is read once by Load and written
// back at once by every Set that changes it.
class ProfileString {
public:
    // Reads the setting from the profile, which must outlive this object; the default serves
    // when the entry does not exist.
    void Load(ProfileStore& profile, const char* key, const char* defaultValue);
    void Set(const char* text);
    const char* GetValue() const { return value.GetText(); }

private:
    ProfileStore* profile = nullptr;
    TextString key;
    TextString value;
};
