#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces the whole contents of the file at path (creating it when missing) as a
// FileReplacement does. False on failure, with errno telling why.
bool ReplaceFileContents(const std::string& path, std::string_view contents);

}  // namespace platform
