/*
 * Moves text between the display's clipboard and lists of lines. The constructor opens the GUI
 * host; when that fails, host stays null and the reason is kept, so callers check HasError before
 * they read, add or empty. For reading, the host passes the text to Take and ReadLines then splits
 * it. For writing, AddLine builds up one string that Write hands over in a single call.
 */
#include "system/ClipboardAccess.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kLineBreak = "\r\n";

}  // namespace

ClipboardAccess::ClipboardAccess(const platform::GuiShowOwner& owner) : owner(owner) {
    const char* reason = nullptr;
    host = platform::GuiHost::Open(reason);
    if (host == nullptr) {
        Fail(reason);
    }
}

void ClipboardAccess::Write() {
    if (hasText && !hasError) {
        host->WriteClipboard(owner, collected.data(), collected.size());
        FailWhereTheDisplayIsLost();
    }
}

void ClipboardAccess::Fail(const char* text) {
    hasError = true;
    errorText = text;
}

void ClipboardAccess::FailWhereTheDisplayIsLost() {
    if (const char* lost = host->DisplayLost()) {
        Fail(lost);
    }
}

void ClipboardAccess::Take(const char* text, size_t length) {
    clipboardText.assign(text, length);
}

std::vector<TextString> ClipboardAccess::ReadLines() {
    host->ReadClipboard(owner, *this);
    FailWhereTheDisplayIsLost();
    std::vector<TextString> lines;
    // "a", CR LF, CR LF, "b" gives the three lines "a", "" and "b". A line break at the very end
    // adds no empty line after it, because position then equals the size and the loop stops.
    for (size_t position = 0; position < clipboardText.size();) {
        const size_t end =
            std::min(clipboardText.find_first_of("\r\n", position), clipboardText.size());
        TextString& line = lines.emplace_back();
        line.AssignBytes(clipboardText.data() + position, static_cast<int>(end - position));
        // Past the end's CR LF, or its single CR or LF (one beyond a text without a line end).
        position = end + (clipboardText.compare(end, 2, kLineBreak) == 0 ? 2 : 1);
    }
    return lines;
}

void ClipboardAccess::AddLine(const TextString& line) {
    try {
        // The flag is tested instead of the collected text, so that an empty first line still
        // counts and the next line gets its CR LF.
        if (hasText) {
            collected += kLineBreak;
        }
        collected.append(line.GetText(), static_cast<size_t>(line.GetLength()));
        hasText = true;
    } catch (const std::bad_alloc&) {
        Fail("Cannot allocate memmory for clipboard data");
    }
}

void ClipboardAccess::Empty() {
    host->ClearClipboard(owner);
    FailWhereTheDisplayIsLost();
}
