#include "system/ClipboardAccess.h"

#include <new>

namespace {

constexpr const char* kLineBreak = "\r\n";

}  // namespace

ClipboardAccess::ClipboardAccess() {
    const char* reason = nullptr;
    host = platform::GuiHost::Open(reason);
    if (host == nullptr) {
        Fail(reason);
        return;
    }
    isOpen = true;
}

ClipboardAccess::~ClipboardAccess() {
    if (isOpen && hasText && !hasError) {
        host->WriteClipboard(collected.data(), collected.size());
    }
}

void ClipboardAccess::Fail(const char* text) {
    hasError = true;
    errorText = text;
}

void ClipboardAccess::Take(const char* text, size_t length) {
    clipboardText.assign(text, length);
}

bool ClipboardAccess::ReadLine(TextString& line) {
    if (!isOpen) {
        return false;
    }
    if (!textTaken) {
        host->ReadClipboard(*this);
        textTaken = true;
    }
    if (readPosition >= clipboardText.size()) {
        return false;
    }
    size_t end = clipboardText.find_first_of("\r\n", readPosition);
    if (end == std::string::npos) {
        end = clipboardText.size();
    }
    line.AssignBytes(clipboardText.data() + readPosition, static_cast<int>(end - readPosition));
    readPosition = end;
    if (readPosition < clipboardText.size()) {
        const bool crLf = clipboardText.compare(readPosition, 2, kLineBreak) == 0;
        readPosition += crLf ? 2 : 1;
    }
    return true;
}

void ClipboardAccess::AddLine(const TextString& line) {
    try {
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
    if (!isOpen) {
        return;
    }
    host->ClearClipboard();
}
