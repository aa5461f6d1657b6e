#pragma once

#include <string>
#include <string_view>

// Replaces the whole contents of the file at path (creating it when missing) so that a
// failure at any point leaves the old file as it was: the bytes go to a new file beside it,
// which is flushed to disk and then renamed over the old one. The old file's permission bits
// are kept; a symbolic link is followed and its target replaced. A write killed halfway leaves
// its new file behind; the next write beside it removes it. False on failure, with errno
// telling why.
bool ReplaceFileContents(const std::string& path, std::string_view contents);
