#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/StringList.h"
#include "foundation/TextString.h"

class XmlReader;

// The character source of one read. Lines come from the reader's input hook and arrive joined
// by single line feeds; characters that a failed attempt read are put back and read again in
// the same order. Zero bytes are skipped, so 0 means the end of the input.
class XmlScanner {
public:
    explicit XmlScanner(XmlReader& reader) : reader(reader) {}

    char NextChar();
    void PushBack(char c);
    // The text is read again in order.
    void PushBackText(const TextString& text);
    void PushBackBytes(const char* bytes, int32_t count);
    // Reads past blanks, tabs and line ends; false at the end of the input.
    bool SkipBlanks();
    // Reads the keyword (by the reader's case rule) or puts back what it read.
    bool Match(const char* keyword);
    // The next character when it is in the set, else 0 (and the character is put back).
    char ReadCharIn(const char* set);
    // A letter, then letters, digits and ".-_:".
    bool ReadName(TextString& out);
    // After '&': appends the character of a reference and its ';' to out; false, with what it
    // read put back, when no reference of a known character follows.
    bool ReadReference(TextString& out);
    // A quoted value (or, with quotes not required, an unquoted one) as lines; false when a
    // required quote is missing.
    bool ReadValue(StringList& lines);
    bool AtEnd() const { return endOfInput && pushBack.IsEmpty(); }

    // Ends the read with the message (joined from the parts) and where it stands.
    [[noreturn]] void Fail(std::initializer_list<const char*> parts);

    // Removes the common indentation of the lines and blank lines at both ends.
    static void NormalizeLines(StringList& lines);

private:
    bool NextLine();
    // The characters still to be read from the current line and the ones put back.
    int32_t PendingCount() const;

    XmlReader& reader;
    bool endOfInput = false;
    bool firstLine = true;
    // Characters put back, the next one last; they come before the rest of the current line.
    TextString pushBack;
    TextString currentLine;
    int32_t linePosition = 0;
    int32_t lineCount = 0;
    // What Match has read so far.
    TextString matched;
};
