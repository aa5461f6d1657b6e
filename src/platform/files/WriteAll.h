#pragma once

#include <string_view>

namespace platform {

// Writes every byte to the descriptor, going on after partial writes and interrupted calls.
// False with errno set when a write fails.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace platform
