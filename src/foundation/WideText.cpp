#include "foundation/WideText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/TextEncoding.h"
#include "foundation/TextString.h"

void WideText::Free() {
    text_.reset();
}

void WideText::CopyFrom(const char16_t* text, int length) {
    auto copy = std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(length) + 1);
    std::copy_n(text, length, copy.get());
    copy[length] = 0;
    text_ = std::move(copy);
}

void WideText::Assign(const char* text, int count) {
    Free();
    if (!text) {
        return;
    }
    const size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    const std::u16string wide = Utf8ToUtf16(std::string_view(text, length));
    CopyFrom(wide.data(), static_cast<int>(wide.size()));
}

void WideText::AssignWide(const char16_t* text) {
    Free();
    if (text && *text) {
        CopyFrom(text, static_cast<int>(std::char_traits<char16_t>::length(text)));
    }
}

int WideText::GetLength() const {
    return text_ ? static_cast<int>(std::char_traits<char16_t>::length(text_.get())) : 0;
}

void WideText::ToTextString(TextString& out) const {
    if (GetLength() > 0) {
        out.AssignWide(text_.get());
    } else {
        out.Clear();
    }
}
