#pragma once

#include <string>
#include <string_view>

namespace mornik {

class UserNotice;

// The name between double quotes, inner double quotes doubled.
std::string QuoteName(std::string_view name);

// Writes the statement text unchanged (CR LF pairs included) to the file; a failure is shown
// as "Error writing to file". False on failure.
bool SaveStatementText(const std::string& fileName, std::string_view text, UserNotice& notice);

}  // namespace mornik
