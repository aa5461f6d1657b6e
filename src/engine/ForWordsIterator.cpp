/*
 * Splits the whole text while constructing and then hands out one stored word per pass, so Next
 * never returns to the text.
 */
#include "engine/ForWordsIterator.h"

ForWordsIterator::ForWordsIterator(ScriptVariable* variable, int32_t level, const TextString& text,
                                   const TextString& separators)
    : ForLoopIterator(variable, level) {
    const char separator = separators.IsEmpty() ? ' ' : separators.GetAt(0);
    const char* furtherSeparators = separators.IsEmpty() ? "" : separators.GetPointerAt(1);
    TextString rest(text);
    TextString word;
    rest.Trim();
    while (rest.IsNotEmpty()) {
        rest.TakeToken(word, separator, false, furtherSeparators, nullptr);
        // Empty tokens, such as one between two adjacent separators, are dropped and cause no loop
        // pass.
        if (word.IsNotEmpty()) {
            words.AddString(word);
        }
        rest.Trim();
    }
}

bool ForWordsIterator::Next() {
    TextString word;
    if (!words.TakeFirstText(word)) {
        return false;
    }
    SetLoopVariable(word);
    return true;
}
