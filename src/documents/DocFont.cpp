/*
 * Keeps a font's colour both as three numbers and as six hexadecimal digits; SetColor updates the
 * two together, and SetColorText goes through it.
 */
#include "documents/DocFont.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// The value of the hexadecimal digits at the start of a two-character pair.
int32_t PairValue(const char* pair) {
    int32_t value = 0;
    for (int i = 0; i < 2 && std::isxdigit(static_cast<unsigned char>(pair[i])); ++i) {
        value = value * 16 + HexDigitValue(static_cast<unsigned char>(pair[i]));
    }
    return value;
}

}  // namespace

DocFont::DocFont(int role) : DocRangeMark(DocKind::kFont, role), colorText("000000") {}

void DocFont::SetColorText(const char* text) {
    // Holds six digits and the terminator. The zero fill makes missing digits end a pair early:
    // "FF8" gives red 255, green 8 and blue 0.
    char pairs[7] = {};
    if (text != nullptr) {
        std::snprintf(pairs, sizeof pairs, "%s", text);
    }
    SetColor(PairValue(pairs), PairValue(pairs + 2), PairValue(pairs + 4));
}

void DocFont::SetColor(int32_t red, int32_t green, int32_t blue) {
    this->red = std::clamp(red, 0, 255);
    this->green = std::clamp(green, 0, 255);
    this->blue = std::clamp(blue, 0, 255);
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned>(this->red),
                  static_cast<unsigned>(this->green), static_cast<unsigned>(this->blue));
    colorText.Assign(text);
    colorSet = 1;
}

void DocFont::SetSize(int32_t size) {
    // 0 means no size, so the clamp starts at 1 and a size once set stays set.
    this->size = std::clamp(size, 1, 7);
}

std::unique_ptr<DocElement> DocFont::Clone() const {
    // Fields are copied directly because the setters would mark an unset colour or size as set.
    auto copy = std::make_unique<DocFont>(GetMarkRole());
    copy->colorText = colorText;
    copy->face = face;
    copy->red = red;
    copy->green = green;
    copy->blue = blue;
    copy->colorSet = colorSet;
    copy->size = size;
    return copy;
}
