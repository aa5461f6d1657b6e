/*
 * Delivers the input as one stream of characters and builds the small reading steps of the parser
 * on it. NextChar takes characters from the pushBack stack first, then from the current line, and
 * fetches another line when both are used up. Match, ReadName, ReadReference and ReadValue look
 * ahead by reading and put back what they do not consume, so a failed attempt can be followed by a
 * different one. Fail works out the position from the characters still pending and ends the read
 * with an exception.
 */
#include "documents/xml/XmlScanner.h"

#include <cstring>

#include "documents/xml/XmlAccessException.h"
#include "documents/xml/XmlEntityTable.h"
#include "documents/xml/XmlEscape.h"
#include "documents/xml/XmlReader.h"

namespace {

constexpr const char* kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.-_:0123456789";
// Editors and other tools may start UTF-8 text with it; it is no part of the text.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr int32_t kByteOrderMarkLength = 3;
// Longer reference bodies name no character; reading stops there.
constexpr int32_t kMaxReferenceLength = 16;

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameChar(char c) {
    // strchr also finds the terminating zero of the set, so 0 has to be ruled out first.
    return c != 0 && std::strchr(kNameChars, c) != nullptr;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool XmlScanner::NextLine() {
    if (endOfInput) {
        return false;
    }
    if (!reader.ReadLine(currentLine)) {
        // The end is remembered so that ReadLine is not called again after it has returned false.
        endOfInput = true;
        return false;
    }
    if (lineCount == 0 && currentLine.CommonPrefixLength(kByteOrderMark) == kByteOrderMarkLength) {
        currentLine.DeleteLeft(kByteOrderMarkLength);
    }
    ++lineCount;
    linePosition = 0;
    return true;
}

int32_t XmlScanner::PendingCount() const {
    int32_t count = pushBack.GetLength();
    // Zero bytes are left out because NextChar never delivers them. The total can exceed the
    // length of the line, since characters put back may come from the line before.
    for (int32_t i = linePosition; i < currentLine.GetLength(); ++i) {
        count += currentLine.GetAt(i) != 0 ? 1 : 0;
    }
    return count;
}

char XmlScanner::NextChar() {
    for (;;) {
        if (pushBack.IsNotEmpty()) {
            const char c = pushBack.GetLastChar();
            pushBack.SetLength(pushBack.GetLength() - 1, true);
            return c;
        }
        while (linePosition < currentLine.GetLength()) {
            const char c = currentLine.GetText()[linePosition++];
            if (c != 0) {
                return c;
            }
        }
        // Each line after the first is announced by a line feed, and none follows the last line.
        // The lines "ab", "" and "c" therefore arrive as "ab", two line feeds and "c".
        const bool first = firstLine;
        if (!NextLine()) {
            return 0;
        }
        if (!first) {
            return '\n';
        }
        firstLine = false;
    }
}

void XmlScanner::PushBack(char c) {
    if (c != 0) {
        pushBack.AppendChar(c);
    }
}

void XmlScanner::PushBackBytes(const char* bytes, int32_t count) {
    // The last byte goes in first because NextChar takes from the end. For "ab", b is put back
    // before a, and a is read first.
    for (int32_t i = count - 1; i >= 0; --i) {
        PushBack(bytes[i]);
    }
}

void XmlScanner::PushBackText(const TextString& text) {
    PushBackBytes(text.GetText(), text.GetLength());
}

bool XmlScanner::SkipBlanks() {
    for (;;) {
        const char c = NextChar();
        if (c == 0) {
            return false;
        }
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            PushBack(c);
            return true;
        }
    }
}

bool XmlScanner::Match(const char* keyword) {
    matched.Clear();
    for (const char* expected = keyword; *expected != 0; ++expected) {
        const char c = NextChar();
        const bool same =
            reader.settings.caseSensitive ? c == *expected : Upper(c) == Upper(*expected);
        if (c == 0 || !same) {
            // The character that did not fit goes back before the ones that did, which restores
            // their order. Looking for "<!--" in "<!D" puts back "D" and then "<!". The matched
            // text holds the input's own letters, so their case survives.
            PushBack(c);
            PushBackText(matched);
            return false;
        }
        matched.AppendChar(c);
    }
    return true;
}

char XmlScanner::ReadCharIn(const char* set) {
    const char c = NextChar();
    if (c != 0 && std::strchr(set, c) != nullptr) {
        return c;
    }
    PushBack(c);
    return 0;
}

bool XmlScanner::ReadName(TextString& out) {
    out.Clear();
    char c = NextChar();
    if (!IsLetter(c)) {
        PushBack(c);
        return false;
    }
    // The first letter passes this test too, so the loop appends it along with the rest. The
    // character that ends the name is put back for the caller.
    while (IsNameChar(c)) {
        out.AppendChar(c);
        c = NextChar();
    }
    PushBack(c);
    return true;
}

bool XmlScanner::ReadReference(TextString& out) {
    TextString body;
    char c = NextChar();
    while (c != 0 && c != ';' && body.GetLength() < kMaxReferenceLength &&
           (IsNameChar(c) || c == '#')) {
        body.AppendChar(c);
        c = NextChar();
    }
    const bool terminated = c == ';';
    if (!terminated) {
        PushBack(c);
    }
    bool found = false;
    // "#65" is read as decimal digits from index 1, "#x41" as hexadecimal digits from index 2.
    if (terminated && body.GetAt(0) == '#') {
        const bool hex =
            body.GetAt(1) == 'x' || (!reader.settings.caseSensitive && body.GetAt(1) == 'X');
        // The reference checks the count and the digits itself.
        const int32_t start = hex ? 2 : 1;
        found = AppendXmlNumericReference(body.GetPointerAt(start), body.GetLength() - start,
                                          hex ? 16 : 10, out);
    } else if (terminated) {
        const int32_t entry = XmlEntityTable::FindName(body.GetText(), body.GetLength());
        if (entry != XmlEntityTable::kNone) {
            AppendXmlCharacter(XmlEntityTable::Character(entry), out);
            found = true;
        }
    }
    // Put back in reverse, the semicolon before the body, so the caller meets the text unchanged
    // after the "&". If the reference was not terminated, the character that stopped the loop has
    // already been put back.
    if (!found) {
        if (terminated) {
            PushBack(';');
        }
        PushBackText(body);
    }
    return found;
}

bool XmlScanner::ReadValue(StringList& lines) {
    lines.Clear();
    char c = NextChar();
    const char quote = c == '\'' || c == '"' ? c : 0;
    if (quote == 0) {
        if (reader.settings.quotesRequired) {
            PushBack(c);
            return false;
        }
        PushBack(c);
    }
    TextString line;
    bool any = false;
    for (;;) {
        c = NextChar();
        if (c == 0) {
            if (quote != 0) {
                Fail({"Missing ending quote"});
            }
            break;
        }
        // The character that ends an unquoted value belongs to the markup after it, so it is put
        // back. A closing quote is consumed.
        if (quote == 0 && (c == ' ' || c == '>' || c == '\n')) {
            PushBack(c);
            break;
        }
        // Without a quote this compares with 0, which c cannot be here because the end of input
        // was handled above.
        if (c == quote) {
            break;
        }
        // Separates an empty value from one with content: two quotes with nothing between them
        // give no lines at all, not one empty line.
        any = true;
        if (c == '&') {
            // On success the character is already in line. On failure the "&" is kept as text, and
            // what followed it is read again as ordinary characters.
            if (!ReadReference(line)) {
                line.AppendChar('&');
            }
        } else if (c == '\n' && reader.settings.single) {
            while ((c = NextChar()) == '\n') {
            }
            PushBack(c);
        } else if (c == '\n') {
            lines.AddString(line.GetText());
            line.Clear();
            // Blanks and tabs that begin a continued line count as layout and are dropped, so
            // "ab", a line feed and "  cd" give the lines "ab" and "cd".
            while ((c = NextChar()) == ' ' || c == '\t') {
            }
            PushBack(c);
        } else {
            line.AppendChar(c);
        }
    }
    if (any) {
        lines.AddString(line.GetText());
    }
    return true;
}

void XmlScanner::Fail(std::initializer_list<const char*> parts) {
    TextString message;
    for (const char* part : parts) {
        message.Append(part);
    }
    if (AtEnd()) {
        message.Append(" at end of input");
    } else {
        // With 10 characters in the line and 6 pending, 4 have been read and the position is 5. If
        // the line feed before an unread line was put back, 11 are pending and the result is 0,
        // reported as the start of the line.
        const int32_t position = currentLine.GetLength() - PendingCount() + 1;
        if (position > 0) {
            message.Append(" at position ");
            message.AppendNumber(position);
            message.Append(" in line ");
        } else {
            message.Append(" at start of line ");
        }
        message.AppendNumber(lineCount);
        message.Append(": ");
        message.Append(currentLine);
    }
    reader.RaiseError(message.GetText());
    // RaiseError normally throws by itself. It returns when an error was already raised in this
    // run, and this throw then keeps the promise not to return.
    throw XmlAccessException(message.GetText());
}

void XmlScanner::NormalizeLines(StringList& lines) {
    int32_t smallest = -1;
    for (auto* item = lines.GetFirstObject<TextItem>(); item != nullptr;
         item = LinkedList::GetNextObject(item)) {
        // Blank lines have no say in the common indentation. Indentations of 4 and 2 give 2, which
        // leaves 2 and 0. If no line has content, smallest stays at -1 and nothing is cut.
        if (!item->text.IsBlank()) {
            const int32_t count = item->text.CountLeading(" ");
            smallest = smallest < 0 || count < smallest ? count : smallest;
        }
    }
    if (smallest > 0) {
        for (auto* item = lines.GetFirstObject<TextItem>(); item != nullptr;
             item = LinkedList::GetNextObject(item)) {
            // Only a blank line can be shorter than the common indentation, so the cut is limited
            // to its length.
            item->text.DeleteLeft(smallest < item->text.GetLength() ? smallest
                                                                    : item->text.GetLength());
        }
    }
    // Blank lines are removed only at the ends; those between lines with content stay. A list of
    // nothing but blank lines ends up empty.
    while (lines.GetFirst() != nullptr &&
           static_cast<TextItem*>(lines.GetFirst())->text.IsBlank()) {
        lines.RemoveHead().reset();
    }
    while (lines.GetLast() != nullptr && static_cast<TextItem*>(lines.GetLast())->text.IsBlank()) {
        lines.RemoveTail().reset();
    }
}
