#pragma once

#include "foundation/ProfileStore.h"
#include "foundation/TextString.h"

// A program's profile in the registry: each section is a sub key of the application's key
// (for example "HKEY_CURRENT_USER\Software\Kelvaro\FrelkWin"), each entry a string value.
// A profile that cannot be read reads as missing entries; a failed write is dropped, as the
// settings classes have no way to report it.
class RegistryProfileStore : public ProfileStore {
public:
    explicit RegistryProfileStore(const char* applicationKey);

    bool GetString(const char* section, const char* key, TextString& value) override;
    void SetString(const char* section, const char* key, const char* value) override;

private:
    void SectionPath(const char* section, TextString& path) const;

    TextString applicationKey;
};
