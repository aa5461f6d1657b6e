#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ExternalFile.h"
#include "foundation/TextString.h"

class ScriptVariable;
class TextLine;

// The line source or sink of a document reader or writer: a named file, or a script variable
// whose value lines stand in for the file's lines. File errors never leave the channel: each
// becomes the status text ("<file>: <error>") and ends the use of the file.
class DocChannel {
public:
    static constexpr int32_t kDefaultWidth = 250;

    DocChannel();
    DocChannel(const DocChannel&) = delete;
    DocChannel& operator=(const DocChannel&) = delete;
    ~DocChannel();

    bool OpenOutput(TextString& name, int32_t& width);
    void WriteText(const char* text);
    bool OpenInput(TextString& name);
    bool ReadLine(TextString& line);
    void Close();

    void SetFileName(const char* name) { fileName_.Assign(name); }
    void SetVariable(ScriptVariable* variable) { variable_ = variable; }
    void SetWidth(int32_t width) { width_ = width; }
    const char* GetStatus() const { return status_.GetText(); }
    int32_t GetLineCount() const { return lineCount_; }

private:
    void Fail(const ExternalFileException& error);

    TextString fileName_;
    TextString status_;
    int32_t width_ = kDefaultWidth;
    std::unique_ptr<ExternalFile> file_;
    ScriptVariable* variable_ = nullptr;  // not owned
    const TextLine* cursor_ = nullptr;
    int32_t lineCount_ = 0;
};
