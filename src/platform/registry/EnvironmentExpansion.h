#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces each %NAME% whose NAME is set in the environment by its value. A percent sign
// that starts no known name is kept as it is. Throws SystemError (122) when the result would
// exceed kMaxExpandedBytes.
std::string ExpandEnvironmentStrings(std::string_view text);

inline constexpr size_t kMaxExpandedBytes = 1024 * 1024;

}  // namespace platform
