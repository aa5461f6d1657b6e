#pragma once

#include <string>
#include <string_view>

// The contents of a file compressed by the classic "SZDD" LZ compressor (a 14-byte header:
// the marks "SZDD", 0x88 0xF0 0x27 0x33, the mode 'A', the last character of the original name
// and the original size; then groups of a flag byte and eight items, each a literal byte or a
// two-byte reference into a 4096-byte window that starts filled with blanks). Any other file is
// not compressed and comes back unchanged. Data that ends early ends the output; the output
// never grows beyond the size the header gives.
std::string LzExpand(std::string_view file);
