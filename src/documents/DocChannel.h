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

    void SetFileName(const char* name) { fileName.Assign(name); }
    void SetVariable(ScriptVariable* variable) { this->variable = variable; }
    void SetWidth(int32_t width) { this->width = width; }
    const char* GetStatus() const { return status.GetText(); }
    int32_t GetLineCount() const { return lineCount; }

private:
    void Fail(const ExternalFileException& error);

    TextString fileName;
    TextString status;
    int32_t width = kDefaultWidth;
    std::unique_ptr<ExternalFile> file;
    ScriptVariable* variable = nullptr;  // not owned
    const TextLine* cursor = nullptr;
    int32_t lineCount = 0;
};
