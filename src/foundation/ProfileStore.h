#pragma once

#include "foundation/TextString.h"

// Where a program keeps its settings: texts under a section and a key. The profile settings
// classes read and write through it; a program provides the store of its own profile.
class ProfileStore {
public:
    // The section that holds the settings of the profile settings classes.
    static constexpr const char* kOptionsSection = "Options";

    virtual ~ProfileStore() = default;

    // The text of section/key into value; false (value untouched) when the entry is missing.
    virtual bool GetString(const char* section, const char* key, TextString& value) = 0;
    virtual void SetString(const char* section, const char* key, const char* value) = 0;
};
