#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/TextString.h"
#include "platform/gui/GuiHost.h"
#include "platform/gui/GuiShowOwner.h"

// The clipboard for one statement: lines read from its text, lines collected to replace it
// (Write), or emptying it. Reading splits at CR LF, or at any other CR or LF, so blank lines
// stay. Reading, adding, writing and emptying are for an access without an error; a display
// lost during one is its error.
class ClipboardAccess final : private platform::GuiTextSink {
public:
    // For the run that the owner names, whose stop ends a wait for the clipboard.
    explicit ClipboardAccess(const platform::GuiShowOwner& owner);
    ClipboardAccess(const ClipboardAccess&) = delete;
    ClipboardAccess& operator=(const ClipboardAccess&) = delete;
    ~ClipboardAccess() = default;

    std::vector<TextString> ReadLines();
    // Collects a line, joined to the ones before by CR LF.
    void AddLine(const TextString& line);
    // Hands the collected lines to the clipboard, when lines were collected.
    void Write();
    void Empty();

    bool HasError() const { return hasError; }
    const TextString& GetErrorText() const { return errorText; }

private:
    void Take(const char* text, size_t length) override;
    void Fail(const char* text);
    void FailWhereTheDisplayIsLost();

    const platform::GuiShowOwner& owner;
    platform::GuiHost* host = nullptr;
    bool hasError = false;
    bool hasText = false;
    TextString errorText;
    std::string collected;
    std::string clipboardText;
};
