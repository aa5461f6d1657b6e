/*
 * Joins each section name to the application's key path and passes reads and writes to
 * RegistryAccess. Registry exceptions end here and never reach the caller.
 */
#include "foundation/RegistryProfileStore.h"

#include "foundation/RegistryAccess.h"

RegistryProfileStore::RegistryProfileStore(const char* applicationKey)
    : applicationKey(applicationKey) {}

void RegistryProfileStore::SectionPath(const char* section, TextString& path) const {
    path = applicationKey;
    path.AppendChar('\\');
    path.Append(section);
}

bool RegistryProfileStore::GetString(const char* section, const char* key, TextString& value) {
    TextString path;
    SectionPath(section, path);
    RegistryValue stored;
    try {
        RegistryAccess::QueryValue(path.GetText(), key, stored);
    } catch (const RegistryAccessException&) {
        return false;
    }
    // The stored type decides the text, so a number value arrives as its decimal digits.
    stored.GetText(value);
    return true;
}

void RegistryProfileStore::SetString(const char* section, const char* key, const char* value) {
    TextString path;
    SectionPath(section, path);
    RegistryValue text;
    text.SetString(value);
    try {
        // With mayExist true and mustExist false, the write works whether or not the section's key
        // is already there.
        RegistryAccess::SetValue(path.GetText(), key, text, nullptr, true, false);
    } catch (const RegistryAccessException&) {
    }
}
