/*
 * Reads and writes text and number values of one registry section for the current user. The typed
 * methods convert between C++ values and the stored bytes and pass them through Read and Write,
 * which open or create the key anew for each call. A SystemError from the registry ends there, as
 * no value or as false, and the typed readers then return the caller's default.
 */
#include "programs/mornik/MornikSettings.h"

#include "foundation/LittleEndian.h"
#include "platform/SystemError.h"

namespace mornik {

namespace {

constexpr const char* kProfileKey = "Software\\KELVARO\\Vintrel Windows Application\\";
constexpr size_t kDwordBytes = 4;

}  // namespace

MornikSettings::MornikSettings(std::string section) : keyPath(kProfileKey + section) {}

std::optional<platform::RegistryValueData> MornikSettings::Read(std::string_view name) const {
    try {
        return platform::RegistryKey::Open(platform::RegistryHive::kCurrentUser, keyPath, true)
            .QueryValue(name);
    } catch (const platform::SystemError&) {
        return std::nullopt;
    }
}

bool MornikSettings::Write(std::string_view name, uint32_t type, std::string_view data) const {
    try {
        bool created = false;
        platform::RegistryKey::Create(platform::RegistryHive::kCurrentUser, keyPath, {}, created)
            .SetValue(name, type, data);
        return true;
    } catch (const platform::SystemError&) {
        return false;
    }
}

std::string MornikSettings::ReadText(std::string_view name, std::string_view defaultText) const {
    const std::optional<platform::RegistryValueData> value = Read(name);
    if (!value || value->type != platform::kRegistryString) {
        return std::string(defaultText);
    }
    // Strings are stored with their terminating zero.
    return value->data.substr(0, value->data.find('\0'));
}

bool MornikSettings::WriteText(std::string_view name, std::string_view text) const {
    std::string data(text);
    // The terminator is part of the stored data. ReadText cuts at the first zero, so a text with
    // an inner zero comes back shortened.
    data += '\0';
    return Write(name, platform::kRegistryString, data);
}

int32_t MornikSettings::ReadInteger(std::string_view name, int32_t defaultValue) const {
    const std::optional<platform::RegistryValueData> value = Read(name);
    // The size is checked before GetLe32 reads four bytes from the data.
    if (!value || value->type != platform::kRegistryDword || value->data.size() != kDwordBytes) {
        return defaultValue;
    }
    return static_cast<int32_t>(GetLe32(reinterpret_cast<const uint8_t*>(value->data.data())));
}

bool MornikSettings::WriteInteger(std::string_view name, int32_t value) const {
    uint8_t data[kDwordBytes];
    // Negative numbers survive the way through uint32_t and back: -1 is stored as four bytes FF.
    PutLe32(data, static_cast<uint32_t>(value));
    return Write(name, platform::kRegistryDword,
                 std::string_view(reinterpret_cast<const char*>(data), kDwordBytes));
}

}  // namespace mornik
