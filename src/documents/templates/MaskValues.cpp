/*
 * Keeps a mask's values as a tree of globals, loops and loop instances, filled in two ways. Source
 * lines move one position held in the object, currentLoop and currentInstance, so their order
 * matters; statements carry their position in a cursor list that the caller passes in. In both,
 * values go to the globals while no instance is current. Write puts the globals before the loops
 * and goes through AppendSourceText, whose quoting ReadSourceText decodes again.
 */
#include "documents/templates/MaskValues.h"

#include <memory>

#include "documents/templates/MaskLoop.h"
#include "documents/templates/MaskLoopCursor.h"
#include "documents/templates/MaskLoopInstance.h"
#include "documents/templates/MaskOutput.h"
#include "foundation/TimeStamp.h"

namespace {

bool IsPlainSourceText(const TextString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text.GetAt(i);
        const bool letterOrDigit =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

// The ":" that ends the name of an assignment line: the first one after a quoted name, which
// may hold ":" itself; otherwise the first one of the line. -1 when there is none.
int SeparatorPosition(const TextString& work) {
    if (work.GetAt(0) == '"') {
        TextString name;
        const int nameEnd = work.ReadWord(0, name, true, nullptr);
        // The offset counts from nameEnd and is added back below. In "A:B": 1 the quoted word ends
        // at 5 and the colon follows at once, so 5 + 0 is returned and the colon at 2 is passed
        // over.
        const int offset = work.Find(":", nameEnd, true);
        if (offset >= 0) {
            return nameEnd + offset;
        }
    }
    return work.Find(':');
}

void AppendError(TextString& errorText, const char* first, const char* keyword,
                 const TextString& line) {
    // The assignment drops any earlier message. A refused NEW gives "No previous LOOP before NEW
    // source line: " and then the line as it was passed in, untrimmed.
    errorText = first;
    errorText.Append(keyword);
    errorText.Append(" source line: ");
    errorText.Append(line);
}

// Counts the instance itself and each one around it, going from an instance to its loop and on to
// the loop's parent. Null gives 0, an instance of an outermost loop 1.
int32_t DepthOf(const MaskLoopInstance* instance) {
    int32_t depth = 0;
    for (; instance != nullptr; instance = instance->GetOwner().GetParent()) {
        ++depth;
    }
    return depth;
}

MaskLoopCursor* LastCursor(const LinkedList& cursors) {
    return static_cast<MaskLoopCursor*>(cursors.GetLast());
}

}  // namespace

void MaskValues::Clear() {
    globals.Clear();
    loops.Clear();
    // Both point into the loops just deleted, so they must not outlive them.
    currentLoop = nullptr;
    currentInstance = nullptr;
}

void MaskValues::RecomputePatterns(const TextString& prefix, const TextString& suffix) {
    globals.RecomputePatterns(prefix, suffix);
    loops.RecomputePatterns(prefix, suffix);
}

bool MaskValues::ReadSourceLine(const TextString& line, TextString& errorText) {
    TextString work(line);
    work.Trim();
    if (work.IsEmpty() || work.GetAt(0) == '*') {
        return true;
    }
    // Assignments are tested before the keywords, so "NEW: 5" sets a variable called NEW instead
    // of starting an instance.
    const int colon = SeparatorPosition(work);
    if (colon >= 0) {
        TextString name;
        TextString value;
        work.GetMid(0, colon, name);
        work.GetFrom(colon + 1, value);
        ReadSourceText(name);
        ReadSourceText(value);
        if (currentInstance != nullptr) {
            currentInstance->SetVariable(name, value);
        } else {
            globals.Set(name, value);
        }
        return true;
    }
    if (work.IsEqual("NEW", false)) {
        if (currentLoop == nullptr) {
            AppendError(errorText, "No previous LOOP before ", "NEW", line);
            return false;
        }
        // The current loop stays the same, so a second NEW starts a sibling instance and later
        // values go there.
        currentInstance = currentLoop->NewInstance();
        return true;
    }
    if (work.IsEqual("END", false)) {
        if (currentLoop == nullptr) {
            AppendError(errorText, "No previous LOOP before ", "END", line);
            return false;
        }
        // Steps out to the instance that holds the loop, then to that instance's own loop. After
        // the END of a loop B inside an instance of A, values go to that instance again and NEW
        // adds another one to A. After an outermost loop both become null.
        currentInstance = currentLoop->GetParent();
        currentLoop = currentInstance != nullptr ? &currentInstance->GetOwner() : nullptr;
        return true;
    }
    return ReadLoopLine(line, work, errorText);
}

bool MaskValues::ReadLoopLine(const TextString& line, const TextString& work,
                              TextString& errorText) {
    TextString rest(work);
    TextString keyword;
    rest.TakeToken(keyword, ' ', false, nullptr, nullptr);
    if (!keyword.IsEqual("LOOP", false)) {
        errorText = "Unknown source line format: ";
        errorText.Append(line);
        return false;
    }
    ReadSourceText(rest);
    if (rest.IsEmpty()) {
        AppendError(errorText, "Missing name on ", "LOOP", line);
        return false;
    }
    // Tested before anything is created. An instance at depth 199 may still get a loop, whose
    // instances are at depth 200; a LOOP inside one of those is refused.
    if (DepthOf(currentInstance) >= kMaxLoopDepth) {
        AppendError(errorText, "Too deeply nested ", "LOOP", line);
        return false;
    }
    currentLoop = currentInstance != nullptr ? &currentInstance->FindOrCreateNestedLoop(rest)
                                             : &loops.FindOrCreate(rest, nullptr);
    // The loop has no current instance until NEW; keeping the old one would put the next values
    // into the enclosing instance.
    currentInstance = nullptr;
    return true;
}

void MaskValues::Write(MaskOutput& output) const {
    TimeStamp now;
    // The leading "*" makes this a comment for ReadSourceLine, which skips the empty line too, so
    // the output can be read back.
    TextString line("* Generated: ");
    line.Append(now.Format('-', ':', true));
    output.WriteLine(line);
    output.WriteLine("");
    globals.Write(output);
    loops.Write(output);
}

void MaskValues::Change(LinkedList& cursors, const TextString& name, const TextString& value) {
    // Only the innermost cursor counts: when it has no instance yet, the value goes to the
    // globals, not to an instance further out.
    MaskLoopCursor* cursor = LastCursor(cursors);
    if (cursor != nullptr && cursor->currentInstance != nullptr) {
        cursor->currentInstance->SetVariable(name, value);
    } else {
        globals.Set(name, value);
    }
}

void MaskValues::Loop(LinkedList& cursors, const TextString& name) {
    MaskLoopCursor* cursor = LastCursor(cursors);
    MaskLoop& loop = cursor != nullptr && cursor->currentInstance != nullptr
                         ? cursor->currentInstance->FindOrCreateNestedLoop(name)
                         : loops.FindOrCreate(name, nullptr);
    cursors.AddTail(std::make_unique<MaskLoopCursor>(loop));
}

void MaskValues::New(LinkedList& cursors) {
    // Without a cursor nothing happens, whereas a NEW source line without a loop is refused with a
    // message.
    if (MaskLoopCursor* cursor = LastCursor(cursors)) {
        cursor->currentInstance = cursor->loop.NewInstance();
    }
}

// The cursor before the removed one becomes the innermost, since LastCursor takes the tail.
void MaskValues::End(LinkedList& cursors) {
    (void)cursors.RemoveTail();
}

void MaskValues::AppendSourceText(TextString& line, const TextString& text) {
    if (IsPlainSourceText(text)) {
        line.Append(text);
        return;
    }
    // One character outside letters and digits puts the whole text in quotes: Unit 5 becomes "Unit
    // 5", and a"b becomes "a""b".
    line.AppendChar('"');
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text.GetAt(i);
        switch (c) {
            case '"':
                line.Append("\"\"");
                break;
            case '\\':
                line.Append("\\\\");
                break;
            case '\t':
                line.Append("\\t");
                break;
            case '\n':
                line.Append("\\n");
                break;
            case '\r':
                line.Append("\\r");
                break;
            default:
                line.AppendChar(c);
        }
    }
    line.AppendChar('"');
}

void MaskValues::ReadSourceText(TextString& text) {
    text.Trim();
    if (text.GetAt(0) != '"') {
        return;
    }
    text.RemoveQuotes(false);
    // Decodes in place: an escape shrinks from two characters to one, so write never passes read
    // and no unread character is overwritten.
    int write = 0;
    for (int read = 0; read < text.GetLength(); ++read) {
        char c = text.GetAt(read);
        // A backslash at the very end, or before a character that is no known escape, is kept as
        // it is.
        if (c == '\\' && read + 1 < text.GetLength()) {
            const char next = text.GetAt(read + 1);
            const char decoded = next == 'n'    ? '\n'
                                 : next == 'r'  ? '\r'
                                 : next == 't'  ? '\t'
                                 : next == '\\' ? '\\'
                                                : 0;
            if (decoded != 0) {
                c = decoded;
                // Skips the character just used, so two backslashes followed by n give one
                // backslash and an n, not a line feed.
                ++read;
            }
        }
        text.SetAt(write++, c);
    }
    // Cuts off what the shrinking left behind: a\tb has 4 characters and ends with 3.
    text.SetLength(write, true);
}
