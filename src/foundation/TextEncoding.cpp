/*
 * Converts between UTF-8 and UTF-16 one character at a time. Decoding never fails: a byte that
 * does not fit a valid sequence is read alone as Windows-1252, and decoding resumes at the next
 * byte. Encoding in both directions of use rests on Utf8Size, so counted and written lengths
 * agree.
 */
#include "foundation/TextEncoding.h"

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;

// Windows-1252 characters of the bytes 0x80-0x9F; the five unassigned bytes keep their value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return kWindows1252High[byte - 0x80];
    }
    return byte;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

std::size_t Utf8Size(char32_t c) {
    if (c < 0x80) {
        return 1;
    }
    if (c < 0x800) {
        return 2;
    }
    return c < 0x10000 ? 3 : 4;
}

// Writes the lead byte with the top bits, then six bits per further byte, and returns the position
// after the last one. U+20AC becomes E2 82 AC. No zero byte is added.
char* EncodeUtf8(char32_t c, char* out) {
    switch (Utf8Size(c)) {
        case 1:
            *out++ = static_cast<char>(c);
            break;
        case 2:
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
            break;
        case 3:
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
            break;
        default:
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
            break;
    }
    return out;
}

}  // namespace

// The position must lie inside the text, since the lead byte is read without a check.
char32_t DecodeUtf8Char(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++position;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    }
    // Leads that cannot start a sequence (80 to C1, F5 to FF) left extra at 0. Otherwise the lead
    // and all its extra bytes must still be in the text.
    if (extra == 0 || text.size() - position <= extra) {
        ++position;
        return Windows1252Char(lead);
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto byte = static_cast<unsigned char>(text[position + i]);
        if (!IsContinuation(byte)) {
            // Only the lead is consumed, so the bytes after it are decoded afresh: E2 41 42 gives
            // U+00E2, then "A" and "B".
            ++position;
            return Windows1252Char(lead);
        }
        c = (c << 6) | (byte & 0x3F);
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    // Turns down forms longer than needed (E0 80 80 gives 0, below 0x800), surrogates (ED A0 80
    // gives 0xD800) and values past the last character (F4 90 80 80 gives 0x110000).
    if (c < minimum || c > 0x10FFFF || surrogate) {
        ++position;
        return Windows1252Char(lead);
    }
    position += extra + 1;
    return c;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string result;
    // One unit per byte is always enough, as even a four-byte sequence becomes only two units.
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t c = DecodeUtf8Char(text, position);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits give D83D and its
            // lower ten DE00.
            result.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(c));
        }
    }
    return result;
}

std::size_t Utf16ToUtf8(const char16_t* text, std::size_t count, char* out) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low surrogate has been used up and must not be read again as an unpaired one.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacementChar;
        }
        // The size is summed the same way with and without out, so a counting call gives the exact
        // room for the writing call.
        if (out) {
            out = EncodeUtf8(c, out);
        }
        size += Utf8Size(c);
    }
    return size;
}

std::size_t EncodeUtf8Char(char32_t c, char* out) {
    return static_cast<std::size_t>(EncodeUtf8(c, out) - out);
}
