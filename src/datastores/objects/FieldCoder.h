#pragma once

#include <cstdint>
#include <memory>

#include "foundation/LineScrambler.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

// Scrambles the lines of selected fields on the way out and unscrambles them on the way in.
// A field is selected when its name matches one of the wildcard patterns without regard to
// case. The password form codes each line as a text of its own; the byte form runs one stream
// codec over the lines of a field.
class FieldCoder {
public:
    // The pattern text (when not empty) and every non-empty line of the pattern lines (may be
    // null) become patterns.
    FieldCoder(const char* patternText, const StringList* patternLines, const char* keyText,
               bool passwordForm);

    // Called at each field start.
    void SelectField(const char* fieldName);

    // The text itself when no selected field is current or the text is empty; otherwise the
    // coded (decoded) text, valid until the next call.
    const TextString& Encode(const TextString& text);
    const TextString& Decode(const TextString& text);

    // For documents made of characters rather than bytes (XML), whose writer and reader may turn
    // a byte that is no UTF-8 into a reference to another character: the byte form's coded bytes
    // travel as the characters U+0000..U+00FF, one a byte, and are bytes again before decoding.
    const TextString& EncodeAsCharacters(const TextString& text);
    const TextString& DecodeCharacters(const TextString& text);

private:
    static constexpr int32_t kStreamMode = 6;

    StringList patterns;
    int32_t keyNumber = 0;
    bool passwordForm;
    bool active = false;
    std::unique_ptr<LineScrambler> codec;
    TextString workText;
    TextString characterText;
    TextString upperName;
};
