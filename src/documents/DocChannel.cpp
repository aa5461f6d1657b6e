/*
 * Moves lines to or from a script variable or a file; a variable that is set takes precedence in
 * every call. The order is open, then read or write, then Close, which records the line count. For
 * files, a null pointer stands for both closed and failed: Fail drops the file, after which writes
 * do nothing and reads report the end.
 */
#include "documents/DocChannel.h"

#include "language/ScriptVariable.h"

DocChannel::DocChannel() : status("OK") {}

DocChannel::~DocChannel() = default;

void DocChannel::Fail(const ExternalFileException& error) {
    file.reset();
    status.Assign(error.GetFileName());
    status.Append(": ");
    status.Append(error.GetErrorText());
}

bool DocChannel::OpenOutput(TextString& name, int32_t& width) {
    file.reset();
    name = fileName;
    width = this->width;
    if (variable != nullptr) {
        variable->Clear();
        // The cursor may still point at a line of the value just cleared.
        cursor = nullptr;
        return true;
    }
    try {
        file = std::make_unique<ExternalFile>(fileName.GetText());
        file->OpenOutput(true, false, true);
    } catch (const ExternalFileException& error) {
        Fail(error);
    }
    // Null here means that creating or opening the file threw, since Fail resets the pointer.
    return file != nullptr;
}

void DocChannel::WriteText(const char* text) {
    if (variable != nullptr) {
        variable->AppendLine(TextString(text));
        return;
    }
    if (file == nullptr) {
        return;
    }
    try {
        file->WriteLine(text);
    } catch (const ExternalFileException& error) {
        Fail(error);
    }
}

bool DocChannel::OpenInput(TextString& name) {
    file.reset();
    name = fileName;
    if (variable != nullptr) {
        cursor = variable->GetFirstLine();
        return true;
    }
    try {
        file = std::make_unique<ExternalFile>(fileName.GetText());
        file->OpenInput(true);
    } catch (const ExternalFileException& error) {
        Fail(error);
    }
    return file != nullptr;
}

bool DocChannel::ReadLine(TextString& line) {
    if (variable != nullptr) {
        // The cursor is the line to hand out next, so null marks the end of the value.
        if (cursor == nullptr) {
            return false;
        }
        line = cursor->GetText();
        cursor = static_cast<const TextLine*>(cursor->GetNext());
        return true;
    }
    if (file == nullptr) {
        return false;
    }
    try {
        return file->ReadLine(line);
    } catch (const ExternalFileException& error) {
        Fail(error);
        return false;
    }
}

void DocChannel::Close() {
    if (variable != nullptr) {
        lineCount = variable->IsEmptyValue() ? 0 : variable->GetLineCount();
        return;
    }
    if (file == nullptr) {
        return;
    }
    try {
        file->FinishText();
    } catch (const ExternalFileException& error) {
        // The status is set here without Fail, which would reset the file while its line count is
        // still needed below.
        status.Assign(error.GetFileName());
        status.Append(": ");
        status.Append(error.GetErrorText());
    }
    lineCount = file->GetLineCount();
    file.reset();
}
