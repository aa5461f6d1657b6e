#pragma once

#include <string>
#include <string_view>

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

private:
    std::string keyPath;
};

}  // namespace mornik
