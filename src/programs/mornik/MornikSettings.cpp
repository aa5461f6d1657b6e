#include "programs/mornik/MornikSettings.h"

#include "platform/SystemError.h"
#include "platform/registry/RegistryKey.h"

namespace mornik {

namespace {

constexpr const char* kProfileKey = "Software\\KELVARO\\Vintrel Windows Application\\";

}  // namespace

MornikSettings::MornikSettings(std::string section) : keyPath(kProfileKey + section) {}

std::string MornikSettings::ReadText(std::string_view name, std::string_view defaultText) const {
    try {
        const platform::RegistryValueData value =
            platform::RegistryKey::Open(platform::RegistryHive::kCurrentUser, keyPath, true)
                .QueryValue(name);
        if (value.type != platform::kRegistryString) {
            return std::string(defaultText);
        }
        // Strings are stored with their terminating zero.
        return value.data.substr(0, value.data.find('\0'));
    } catch (const platform::SystemError&) {
        return std::string(defaultText);
    }
}

bool MornikSettings::WriteText(std::string_view name, std::string_view text) const {
    try {
        bool created = false;
        platform::RegistryKey key = platform::RegistryKey::Create(
            platform::RegistryHive::kCurrentUser, keyPath, {}, created);
        std::string data(text);
        data += '\0';
        key.SetValue(name, platform::kRegistryString, data);
        return true;
    } catch (const platform::SystemError&) {
        return false;
    }
}

}  // namespace mornik
