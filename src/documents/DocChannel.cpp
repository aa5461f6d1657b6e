#include "documents/DocChannel.h"

#include "language/ScriptVariable.h"

DocChannel::DocChannel() : status_("OK") {}

DocChannel::~DocChannel() = default;

void DocChannel::Fail(const ExternalFileException& error) {
    file_.reset();
    status_.Assign(error.GetFileName());
    status_.Append(": ");
    status_.Append(error.GetErrorText());
}

bool DocChannel::OpenOutput(TextString& name, int32_t& width) {
    file_.reset();
    name = fileName_;
    width = width_;
    if (variable_ != nullptr) {
        variable_->Clear();
        cursor_ = nullptr;
        return true;
    }
    try {
        file_ = std::make_unique<ExternalFile>(fileName_.GetText());
        file_->OpenOutput(true, false, true);
    } catch (const ExternalFileException& error) {
        Fail(error);
    }
    return file_ != nullptr;
}

void DocChannel::WriteText(const char* text) {
    if (variable_ != nullptr) {
        variable_->AppendLine(TextString(text));
        return;
    }
    if (file_ == nullptr) {
        return;
    }
    try {
        file_->WriteLine(text);
    } catch (const ExternalFileException& error) {
        Fail(error);
    }
}

bool DocChannel::OpenInput(TextString& name) {
    file_.reset();
    name = fileName_;
    if (variable_ != nullptr) {
        cursor_ = variable_->GetFirstLine();
        return true;
    }
    try {
        file_ = std::make_unique<ExternalFile>(fileName_.GetText());
        file_->OpenInput(true);
    } catch (const ExternalFileException& error) {
        Fail(error);
    }
    return file_ != nullptr;
}

bool DocChannel::ReadLine(TextString& line) {
    if (variable_ != nullptr) {
        if (cursor_ == nullptr) {
            return false;
        }
        line = cursor_->text;
        cursor_ = static_cast<const TextLine*>(cursor_->GetNext());
        return true;
    }
    if (file_ == nullptr) {
        return false;
    }
    try {
        return file_->ReadLine(line);
    } catch (const ExternalFileException& error) {
        Fail(error);
        return false;
    }
}

void DocChannel::Close() {
    if (variable_ != nullptr) {
        lineCount_ = variable_->IsEmptyValue() ? 0 : variable_->GetLineCount();
        return;
    }
    if (file_ == nullptr) {
        return;
    }
    try {
        file_->CloseText();
    } catch (const ExternalFileException& error) {
        status_.Assign(error.GetFileName());
        status_.Append(": ");
        status_.Append(error.GetErrorText());
    }
    lineCount_ = file_->GetLineCount();
    file_.reset();
}
