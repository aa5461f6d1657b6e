#pragma once

#include <memory>

class TextString;

// A wide-character (UTF-16) copy of a text, for calls that take a wide string. The copy is
// zero-terminated and owned by this object.
class WideText {
public:
    WideText() = default;

    void Free();  // the text becomes null
    // Converts count bytes of UTF-8 text (-1: up to the terminator). A null text leaves the
    // wide text null; "" gives an empty wide text.
    void Assign(const char* text, int count = -1);
    // Copies a wide text; null or an empty text leaves the wide text null.
    void AssignWide(const char16_t* text);
    const char16_t* GetText() const { return text.get(); }
    int GetLength() const;
    // The text converted to UTF-8; an empty or null wide text clears out.
    void ToTextString(TextString& out) const;

private:
    void CopyFrom(const char16_t* text, int length);

    std::unique_ptr<char16_t[]> text;
};
