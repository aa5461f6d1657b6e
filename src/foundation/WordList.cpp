/*
 * Splits a line into words once, in the constructor, and then answers lookups by a number that
 * starts at 1.
 */
#include "foundation/WordList.h"

WordList::WordList(const char* text) {
    TextString rest(text);
    int32_t offset = 0;
    for (;;) {
        int32_t blanks = 0;
        while (rest.GetAt(blanks) == ' ') {
            ++blanks;
        }
        TextString word;
        const int consumed = rest.TakeWord(word, false, nullptr);
        if (consumed == 0) {
            break;
        }
        // The consumed count covers the leading blanks too, so they are added for the position
        // only. In "  ab cd" the words get positions 2 and 5.
        words.push_back(Word{std::move(word), offset + blanks});
        offset += consumed;
    }
}

const char* WordList::GetWord(int32_t n) const {
    if (n < 1 || n > GetCount()) {
        return "";
    }
    return words[static_cast<size_t>(n - 1)].text.GetText();
}

int32_t WordList::GetPosition(int32_t n) const {
    if (n < 1 || n > GetCount()) {
        return -1;
    }
    return words[static_cast<size_t>(n - 1)].position;
}
