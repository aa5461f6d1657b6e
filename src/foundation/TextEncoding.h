#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions between the system's text (UTF-8 bytes) and wide text (UTF-16).

// Decodes the character at text[position] and advances position past it. A byte that does
// not start a valid UTF-8 sequence is read as one Windows-1252 character.
char32_t DecodeUtf8Char(std::string_view text, std::size_t& position);

// UTF-8 (with the Windows-1252 reading of invalid bytes) to UTF-16.
std::u16string Utf8ToUtf16(std::string_view text);

// Writes the UTF-8 form of count UTF-16 units to out and returns the number of bytes; with a
// null out only counts them. Unpaired surrogates become U+FFFD.
std::size_t Utf16ToUtf8(const char16_t* text, std::size_t count, char* out);

// Writes the UTF-8 form of one character (up to 4 bytes) to out and returns its length.
std::size_t EncodeUtf8Char(char32_t c, char* out);
