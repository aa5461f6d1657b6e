/*
 * Converts between characters and their XML references in both directions. XmlEscape walks the
 * text one decoded character at a time and either copies its original bytes or writes a reference.
 * XmlUnescape walks it byte by byte, cuts out the body after each ampersand it handles and passes
 * it to AppendXmlNumericReference or to the entity table, with both results encoded by
 * AppendXmlCharacter. In all of them the output is built by appending to out.
 */
#include "documents/xml/XmlEscape.h"

#include <cstring>
#include <string_view>

#include "documents/xml/XmlEntityTable.h"
#include "foundation/TextEncoding.h"

namespace {

constexpr char32_t kNoBreakSpace = 160;
constexpr char32_t kHighestCharacter = 0x10FFFF;
// Longer digit runs name no character (and would overflow).
constexpr int32_t kMaxReferenceDigits = 8;

// The test for c < 32 has to come before strchr, which would find a zero character at the end of
// its string. The test for c > 127 keeps larger values away from strchr as well.
bool IsFullModeReference(char32_t c) {
    return c < 32 || c > 127 || std::strchr("<>\";'&^", static_cast<int>(c)) != nullptr;
}

void AppendDecimalReference(char32_t c, TextString& out) {
    out.Append("&#");
    out.AppendUnsigned(static_cast<uint32_t>(c));
    out.AppendChar(';');
}

int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (base == 16 && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (base == 16 && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

void AppendXmlCharacter(char32_t character, TextString& out) {
    // UTF-8 needs at most four bytes for a code point.
    char bytes[4];
    out.AppendBytes(bytes, static_cast<int>(EncodeUtf8Char(character, bytes)));
}

// Builds the value digit by digit: "233" in base 10 goes 2, 23, 233, and "E9" in base 16 goes 14,
// 14 * 16 + 9 = 233. The append is the last step, so a refusal leaves out untouched. Leading zeros
// count towards the digit limit.
bool AppendXmlNumericReference(const char* digits, int32_t count, int base, TextString& out) {
    if (count < 1 || count > kMaxReferenceDigits) {
        return false;
    }
    char32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int digit = DigitValue(digits[i], base);
        if (digit < 0) {
            return false;
        }
        value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
    }
    // Zero and the surrogates 0xD800 to 0xDFFF are numbers in range that stand for no XML
    // character.
    if (value == 0 || value > kHighestCharacter || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    AppendXmlCharacter(value, out);
    return true;
}

bool XmlEscape(const TextString& text, bool simple, char quote, TextString& out) {
    // Since out is emptied before text is read, the two must be different objects.
    out.Clear();
    const std::string_view view(text.GetText(), static_cast<std::size_t>(text.GetLength()));
    bool escaped = false;
    std::size_t position = 0;
    while (position < view.size()) {
        // DecodeUtf8Char moves position past the character, so start to position spans its source
        // bytes. Copying that span keeps unescaped characters byte for byte as they were.
        const std::size_t start = position;
        const char32_t c = DecodeUtf8Char(view, position);
        const char* reference = nullptr;
        if (!simple) {
            if (IsFullModeReference(c)) {
                AppendDecimalReference(c, out);
                escaped = true;
                continue;
            }
        } else if (quote != 0) {
            if (c == static_cast<unsigned char>(quote)) {
                AppendDecimalReference(c, out);
                escaped = true;
                continue;
            }
        } else {
            reference = c == '<'             ? "&lt;"
                        : c == '>'           ? "&gt;"
                        : c == kNoBreakSpace ? "&nbsp;"
                        : c == '&'           ? "&amp;"
                                             : nullptr;
        }
        if (reference != nullptr) {
            out.Append(reference);
            escaped = true;
        } else {
            out.AppendBytes(view.data() + start, static_cast<int>(position - start));
        }
    }
    return escaped;
}

bool XmlUnescape(const TextString& text, TextString& out) {
    out.Clear();
    const char* bytes = text.GetText();
    const int length = text.GetLength();
    bool replaced = false;
    int position = 0;
    while (position < length) {
        const char c = bytes[position++];
        // The position is already past c here, so the second test means that the ampersand is the
        // last byte.
        if (c != '&' || position == length) {
            out.AppendChar(c);
            continue;
        }
        // The body runs to the next ';' or to the end of the text.
        const char* body = bytes + position;
        const auto* semicolon = static_cast<const char*>(
            std::memchr(body, ';', static_cast<std::size_t>(length - position)));
        const auto bodyLength =
            static_cast<int32_t>(semicolon != nullptr ? semicolon - body : length - position);
        // Moves past the body and its semicolon. In "a&lt;b" the body starts at 2 and has 2 bytes,
        // so position becomes 2 + 2 + 1 = 5, the "b".
        position += bodyLength + (semicolon != nullptr ? 1 : 0);
        if (bodyLength > 0 && body[0] == '#') {
            // The base is fixed at 10, so "&#x41;" fails on its "x" and is written back unchanged.
            if (AppendXmlNumericReference(body + 1, bodyLength - 1, 10, out)) {
                replaced = true;
                continue;
            }
        } else {
            const int32_t entry = XmlEntityTable::FindName(body, bodyLength);
            if (entry != XmlEntityTable::kNone) {
                AppendXmlCharacter(XmlEntityTable::Character(entry), out);
                replaced = true;
                continue;
            }
        }
        // What names no character stays as written, without a ';' it did not have.
        out.AppendChar('&');
        out.AppendBytes(body, bodyLength);
        if (semicolon != nullptr) {
            out.AppendChar(';');
        }
    }
    return replaced;
}

bool XmlTranslateText(const TextString& text, TextString& out, bool unescape) {
    return unescape ? XmlUnescape(text, out) : XmlEscape(text, false, 0, out);
}
