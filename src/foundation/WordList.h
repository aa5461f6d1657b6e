#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"

// The words of one line, as the control-file parser sees them: runs of letters, digits and the
// underscore are words, every other character is a word of its own, and a quoted text is one
// word ("..." loses its quotes, '...' keeps them). Each word keeps the offset of its first
// byte in the line.
class WordList {
public:
    explicit WordList(const char* text);

    int32_t GetCount() const { return static_cast<int32_t>(words.size()); }
    // Word n (1 = first); "" when the line has fewer words.
    const char* GetWord(int32_t n) const;
    // The offset of word n in the line; -1 when the line has fewer words.
    int32_t GetPosition(int32_t n) const;

private:
    struct Word {
        TextString text;
        int32_t position;
    };

    std::vector<Word> words;
};
