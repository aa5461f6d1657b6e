#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/RegistryKey.h"

namespace mornik {

// The tool's settings: values of one section under the user's profile of the program
// (HKEY_CURRENT_USER\Software\KELVARO\Vintrel Windows Application\SECTION).
class MornikSettings {
public:
    explicit MornikSettings(std::string section = "Options");

    // The text value, or the default when it is missing or cannot be read.
    std::string ReadText(std::string_view name, std::string_view defaultText) const;
    // False when the store cannot be written.
    bool WriteText(std::string_view name, std::string_view text) const;
    // A number value (REG_DWORD); the default when it is missing or of another type.
    int32_t ReadInteger(std::string_view name, int32_t defaultValue) const;
    bool WriteInteger(std::string_view name, int32_t value) const;

private:
    // The value, or none when it is missing or cannot be read.
    std::optional<platform::RegistryValueData> Read(std::string_view name) const;
    bool Write(std::string_view name, uint32_t type, std::string_view data) const;

    std::string keyPath;
};

}  // namespace mornik
