/*
 * Finds a registration request among the program's arguments, and writes or deletes the two
 * registry keys that describe the program. Both keys depend on the same identifier text: it names
 * the first key and is the value stored in the second, so both take it from FrelkWinAppIdText.
 */
#include "programs/windowed/frelkwin/core/ServerRegistration.h"

#include <strings.h>

#include "foundation/RegistryAccess.h"
#include "platform/dispatch/Guid.h"

namespace {

constexpr platform::Guid kFrelkWinAppId{
    0x5E0C2A41, 0x9B37, 0x4D2E, {0x8F, 0x61, 0x2C, 0x4B, 0x7A, 0x13, 0xD0, 0x95}};
constexpr const char* kAppIdKey = "HKEY_CLASSES_ROOT\\AppID\\";
constexpr const char* kExecutableKey = "HKEY_CLASSES_ROOT\\AppID\\FrelkWin.EXE";

std::string IdentifierKey() {
    return kAppIdKey + FrelkWinAppIdText();
}

void SetText(const std::string& key, const char* name, const std::string& text) {
    RegistryValue value;
    value.SetString(text.c_str());
    RegistryAccess::SetValue(key.c_str(), name, value, nullptr, true, false);
}

// The exception ends here so that UnregisterServer still goes on to the second key when the first
// one does not exist.
void DeleteIfPresent(const std::string& key) {
    try {
        RegistryAccess::DeleteKey(key.c_str(), true);
    } catch (const RegistryAccessException&) {
        // Not registered: nothing to remove.
    }
}

}  // namespace

ServerRegistrationRequest FindServerRegistrationRequest(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // A lone "-" or a plain file name is passed over. The rest of the argument must match as a
        // whole, so "/regserver" counts and "-RegServer2" does not; the first match decides.
        if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) {
            continue;
        }
        const char* word = argument.c_str() + 1;
        if (strcasecmp(word, "UnregServer") == 0) {
            return ServerRegistrationRequest::Unregister;
        }
        if (strcasecmp(word, "RegServer") == 0) {
            return ServerRegistrationRequest::Register;
        }
    }
    return ServerRegistrationRequest::None;
}

std::string FrelkWinAppIdText() {
    return kFrelkWinAppId.ToString();
}

void RegisterServer() {
    SetText(IdentifierKey(), "", "FrelkWin");
    SetText(kExecutableKey, "AppID", FrelkWinAppIdText());
}

void UnregisterServer() {
    DeleteIfPresent(IdentifierKey());
    DeleteIfPresent(kExecutableKey);
}
