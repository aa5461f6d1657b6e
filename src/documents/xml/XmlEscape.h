#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// The character references of XML text. Text is UTF-8; a byte that is not valid UTF-8 counts as
// its Windows-1252 character. References stand for code points.

// Replaces characters by references into out (emptied first); true when at least one was
// written. Full mode (simple clear) writes every control character, every character above 127
// and < > " ; ' & ^ as decimal references. Simple mode with a quote character writes only that
// character so; without one it writes < > & and the no-break space as named references.
bool XmlEscape(const TextString& text, bool simple, char quote, TextString& out);

// Replaces decimal and named references by their characters into out (emptied first); true
// when at least one was replaced. A reference that names no character, or an ampersand that no
// semicolon follows, stays as written.
bool XmlUnescape(const TextString& text, TextString& out);

// XmlUnescape with unescape set, else XmlEscape in full mode.
bool XmlTranslateText(const TextString& text, TextString& out, bool unescape);

// Appends the character of a numeric reference (the digits in base 10 or 16) to out; false,
// leaving out as it was, when the digits are not a code point of a character.
bool AppendXmlNumericReference(const char* digits, int32_t count, int base, TextString& out);

// Appends the UTF-8 bytes of the character to out.
void AppendXmlCharacter(char32_t character, TextString& out);
