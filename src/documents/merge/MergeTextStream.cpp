#include "documents/merge/MergeTextStream.h"

#include <filesystem>
#include <system_error>

#include "foundation/ExternalFileException.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"

MergeTextStream::MergeTextStream(const TextString& fileName) : fileName(fileName) {}

MergeTextStream::MergeTextStream(ScriptVariable& variable) : variable(&variable) {}

MergeTextStream::~MergeTextStream() {
    Discard();
}

bool MergeTextStream::Open(bool forOutput) {
    output = forOutput;
    written = false;
    if (variable != nullptr) {
        if (!output) {
            readPosition = variable->GetLines().GetFirst();
        } else if (writeAside) {
            asideLines.Clear();
        } else {
            variable->Clear();
        }
        SetOpen(true);
        return true;
    }
    if (!output) {
        file.SetFileName(fileName);
        file.SetMaxLineLength(kMaxLineLength);
        file.OpenInput(true);
    } else if (writeAside) {
        ExternalFile target(fileName);
        TextString directory(target.GetDirectoryPath());
        file.MakeTempName(directory.IsEmpty() ? "." : directory.GetText());
        asideFileName = file.GetFullName();
        file.OpenOutput(false, false, true);
    } else {
        file.SetFileName(fileName);
        file.OpenOutput(true, false, true);
    }
    SetOpen(true);
    return true;
}

bool MergeTextStream::ReadLine(TextString& out) {
    out.Clear();
    if (output) {
        return false;
    }
    if (variable != nullptr) {
        if (readPosition == nullptr) {
            return false;
        }
        out = static_cast<const TextLine*>(readPosition)->GetText();
        readPosition = readPosition->GetNext();
        return true;
    }
    return file.ReadLine(out);
}

bool MergeTextStream::WriteLine(const TextString& text) {
    if (!output) {
        return false;
    }
    if (variable == nullptr) {
        file.WriteLine(text);
    } else if (writeAside) {
        asideLines.AddTail(std::make_unique<TextLine>(text));
    } else {
        variable->AppendLine(text);
    }
    return true;
}

void MergeTextStream::Close() {
    file.CloseText();
    SetOpen(false);
    if (!output || !writeAside || written) {
        return;
    }
    written = true;
    if (variable != nullptr) {
        variable->Clear();
        for (const ListItem* item = asideLines.GetFirst(); item != nullptr;
             item = item->GetNext()) {
            variable->AppendLine(static_cast<const TextLine*>(item)->GetText());
        }
        asideLines.Clear();
        return;
    }
    std::error_code error;
    std::filesystem::rename(ExternalFile::SystemPath(asideFileName),
                            ExternalFile::SystemPath(fileName), error);
    if (error) {
        Discard();
        throw ExternalFileException(fileName, error.message().c_str());
    }
    asideFileName.Clear();
}

void MergeTextStream::Discard() {
    file.CloseText();
    asideLines.Clear();
    if (asideFileName.IsNotEmpty()) {
        std::error_code ignored;
        std::filesystem::remove(ExternalFile::SystemPath(asideFileName), ignored);
        asideFileName.Clear();
    }
}

bool MergeTextStream::IsSameData(const MergeTextStream& other) const {
    if (variable != nullptr || other.variable != nullptr) {
        return variable == other.variable;
    }
    std::error_code error;
    const bool same = std::filesystem::equivalent(ExternalFile::SystemPath(fileName),
                                                  ExternalFile::SystemPath(other.fileName), error);
    return !error && same;
}
