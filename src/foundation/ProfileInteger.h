#pragma once

#include <cstdint>

#include "foundation/ProfileStore.h"
#include "foundation/TextString.h"

// An integer setting in the section "Options" of a profile, stored as decimal text. It is read
// once by Load and written back at once by every Set that changes it.
class ProfileInteger {
public:
    // Reads the setting from the profile, which must outlive this object; the default serves
    // when the entry does not exist, and a text that is no number reads as 0.
    void Load(ProfileStore& profile, const char* key, int32_t defaultValue);
    void Set(int32_t number);
    int32_t GetValue() const { return value; }

private:
    ProfileStore* profile = nullptr;
    TextString key;
    int32_t value = 0;
};
