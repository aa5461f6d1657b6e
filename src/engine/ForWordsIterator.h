#pragma once

#include <cstdint>

#include "engine/ForLoopIterator.h"
#include "foundation/StringList.h"

// FOR name = WORDS text [SEPARATOR characters]: the words of the text. Blanks and every
// separator character separate words (a blank alone without SEPARATOR); a double-quoted part is
// one word without its quotes, a doubled quote inside it standing for one.
class ForWordsIterator : public ForLoopIterator {
public:
    ForWordsIterator(ScriptVariable* variable, int32_t level, const TextString& text,
                     const TextString& separators);

    bool Next() override;

private:
    // The next word first.
    StringList words;
};
