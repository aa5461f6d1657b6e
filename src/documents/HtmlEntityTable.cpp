/*
 * Maps entity names to code points and back, with a row number as the link between them. Rows 0 to
 * 5 are spelled out in two arrays; from row 6 on the character is worked out from the row, so only
 * the names are stored.
 */
#include "documents/HtmlEntityTable.h"

#include <array>
#include <cstring>

namespace {

constexpr char32_t kEllipsis = 0x2026;
constexpr int32_t kFirstLatinRow = 6;
constexpr char32_t kFirstLatinCharacter = 160;

// The order matters: from "nbsp" in row 6 to "yuml" in row 101 the names must follow the code
// points 160 to 255 without a gap, or Character and FindCharacter give wrong results.
constexpr std::array<const char*, HtmlEntityTable::kRowCount> kNames = {
    "#9",     "quot",   "amp",    "lt",     "gt",     "#133",   "nbsp",   "iexcl",  "cent",
    "pound",  "curren", "yen",    "brkbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
    "not",    "shy",    "reg",    "hibar",  "deg",    "plusmn", "sup2",   "sup3",   "acute",
    "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",
    "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "Dstrok", "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash",
    "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",
    "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute",
    "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute", "ucirc",  "uuml",
    "yacute", "thorn",  "yuml"};

constexpr std::array<char32_t, kFirstLatinRow> kFirstCharacters = {' ', '"', '&',
                                                                   '<', '>', kEllipsis};

}  // namespace

const char* HtmlEntityTable::Name(int32_t row) {
    return kNames[static_cast<std::size_t>(row)];
}

// The row must be from 0 to kRowCount - 1, so test a search result for kNone first.
char32_t HtmlEntityTable::Character(int32_t row) {
    if (row < kFirstLatinRow) {
        return kFirstCharacters[static_cast<std::size_t>(row)];
    }
    return kFirstLatinCharacter + static_cast<char32_t>(row - kFirstLatinRow);
}

int32_t HtmlEntityTable::FindName(const char* name, int32_t length) {
    for (int32_t row = 0; row < kRowCount; ++row) {
        const char* candidate = kNames[static_cast<std::size_t>(row)];
        // The length is compared first, so name needs no terminating zero and memcmp stays within
        // both strings.
        if (static_cast<int32_t>(std::strlen(candidate)) == length &&
            std::memcmp(candidate, name, static_cast<std::size_t>(length)) == 0) {
            return row;
        }
    }
    return kNone;
}

int32_t HtmlEntityTable::FindCharacter(char32_t character) {
    // Needs no search: 233 gives row 6 + 73 = 79, "eacute".
    if (character >= kFirstLatinCharacter && character <= 255) {
        return kFirstLatinRow + static_cast<int32_t>(character - kFirstLatinCharacter);
    }
    for (int32_t row = 0; row < kFirstLatinRow; ++row) {
        if (kFirstCharacters[static_cast<std::size_t>(row)] == character) {
            return row;
        }
    }
    return kNone;
}
