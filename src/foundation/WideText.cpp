/*
 * Converts between UTF-8 text and a zero-terminated UTF-16 buffer. Both assignments release the
 * old buffer first and fill the new one through CopyFrom, so a null input ends as a null wide
 * text.
 */
#include "foundation/WideText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/TextEncoding.h"
#include "foundation/TextString.h"

void WideText::Free() {
    text.reset();
}

// The array is allocated uninitialised, so the terminator has to be written by hand into the extra
// element. A length of 0 still allocates, which keeps an empty text distinct from a null one.
void WideText::CopyFrom(const char16_t* newText, int length) {
    auto copy = std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(length) + 1);
    std::copy_n(newText, length, copy.get());
    copy[length] = 0;
    text = std::move(copy);
}

void WideText::Assign(const char* newText, int count) {
    Free();
    if (!newText) {
        return;
    }
    const size_t length = count < 0 ? std::strlen(newText) : static_cast<size_t>(count);
    const std::u16string wide = Utf8ToUtf16(std::string_view(newText, length));
    CopyFrom(wide.data(), static_cast<int>(wide.size()));
}

void WideText::AssignWide(const char16_t* newText) {
    Free();
    if (newText && *newText) {
        CopyFrom(newText, static_cast<int>(std::char_traits<char16_t>::length(newText)));
    }
}

int WideText::GetLength() const {
    return text ? static_cast<int>(std::char_traits<char16_t>::length(text.get())) : 0;
}

void WideText::ToTextString(TextString& out) const {
    if (GetLength() > 0) {
        out.AssignWide(text.get());
    } else {
        out.Clear();
    }
}
