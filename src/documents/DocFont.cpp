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

DocFont::DocFont(int role) : DocRangeMark(DocKind::kFont, role), colorText_("000000") {}

void DocFont::SetColorText(const char* text) {
    char pairs[7] = {};
    if (text != nullptr) {
        std::snprintf(pairs, sizeof pairs, "%s", text);
    }
    SetColor(PairValue(pairs), PairValue(pairs + 2), PairValue(pairs + 4));
}

void DocFont::SetColor(int32_t red, int32_t green, int32_t blue) {
    red_ = std::clamp(red, 0, 255);
    green_ = std::clamp(green, 0, 255);
    blue_ = std::clamp(blue, 0, 255);
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned>(red_),
                  static_cast<unsigned>(green_), static_cast<unsigned>(blue_));
    colorText_.Assign(text);
    colorSet_ = 1;
}

void DocFont::SetSize(int32_t size) {
    size_ = std::clamp(size, 1, 7);
    sizeSet_ = 1;
}

std::unique_ptr<DocElement> DocFont::Clone() const {
    auto copy = std::make_unique<DocFont>(GetMarkRole());
    copy->colorText_ = colorText_;
    copy->face_ = face_;
    copy->red_ = red_;
    copy->green_ = green_;
    copy->blue_ = blue_;
    copy->colorSet_ = colorSet_;
    copy->sizeSet_ = sizeSet_;
    copy->size_ = size_;
    return copy;
}
