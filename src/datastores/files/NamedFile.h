#pragma once

#include <memory>

#include "foundation/ExternalFile.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class ScriptVariable;

// A text file that a script reaches by a handle name through the FILE statements: closed, open
// for input, or open for output (plain or appending). The end-of-file mark, the last error and
// a line held back by READ ... UNTIL stay until the handle is opened again.
class NamedFile {
public:
    // The name is trimmed and upper-cased.
    explicit NamedFile(const TextString& name);

    const TextString& GetHandleName() const { return handleName; }
    // Compares with a name given by a script (trimmed and upper-cased first).
    static TextString NormalName(const TextString& name);

    // Closes any open file and opens the path; the status is "OK" or the failure text.
    void Open(const TextString& path, bool output, bool append, bool makeDirectory,
              bool keepFormFeeds, TextString& status);
    // READ (target given) or SKIP (target null): lines up to the budget or, for READ, up to a
    // line (not the first) that matches the UNTIL patterns, which is held for the next READ.
    // Returns the status, which the handle keeps until its next READ, SKIP or WRITE.
    const TextString& Read(ScriptVariable* target, int32_t lines, bool nocase,
                           const TextString& separator, const TextString& until);
    // Writes each line of the list, or the text; returns the status as Read does: "OK" or the
    // failure text.
    const TextString& Write(const LinkedList* lines, const TextString* text);

    bool IsOpen() const { return openFile != nullptr; }
    bool IsOutput() const { return isOutput; }
    bool IsAppend() const { return isAppend; }
    const TextString& GetErrorText() const { return errorText; }
    int GetLineCount() const { return openFile ? openFile->GetLineCount() : 0; }
    const char* GetOpenFilePath() { return openFile ? openFile->GetOpenFilePath() : ""; }

private:
    void NotOpenText(const char* purpose, TextString& status) const;
    void TakeError(const ExternalFileException& failure);
    bool Matches(const TextString& line, bool nocase, char separator,
                 const TextString& until) const;

    TextString handleName;
    std::unique_ptr<ExternalFile> openFile;
    bool isOutput = false;
    bool isAppend = false;
    bool atEnd = false;
    TextString errorText;
    TextString heldLine;
    bool hasHeldLine = false;
    // The line being read, kept so that its storage serves every READ.
    TextString lineRead;
    // The status of the latest READ, SKIP or WRITE, kept for the same reason.
    TextString statusText;
};
