#pragma once

#include <functional>
#include <string>
#include <string_view>

// Receives the message of a registry reference that could not be read.
using RegistryErrorReport = std::function<void(const std::string& message)>;

// Replaces every registry reference "[TOPKEY\sub\key:value]" of the text by the value it names:
// a string as it is, an expandable string with its environment variables expanded, a 32-bit
// number in decimal, any other type by nothing. Without ':' (or with an empty value name) the
// key's default value is read. A reference that cannot be read inserts nothing and, when a
// report is given, reports "Error reading registry key [...] - " and the reason. A '[' without a
// closing ']' stays as it is; references do not nest and what they insert is not scanned again.
std::string ExpandRegistryReferences(std::string_view text, const RegistryErrorReport& report);
