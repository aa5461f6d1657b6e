#pragma once

#include <string_view>

namespace platform {

// Writes the bytes straight to the standard output descriptor, bypassing every buffer, in one
// write unless the system accepts only part of it. False when the write fails.
bool WriteStandardOutput(std::string_view bytes);

}  // namespace platform
