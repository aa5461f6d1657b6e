/*
 * Gives the merge streams their data, from a file or from a script variable, depending on which
 * constructor was used. Open chooses between direct output and writing aside, WriteLine sends each
 * line to the place chosen, and Close puts the result in place. The write-aside choice must
 * therefore be made before Open and hold until Close.
 */
#include "documents/merge/MergeTextStream.h"

#include <filesystem>
#include <system_error>

#include "foundation/ExternalFileException.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "platform/files/FileReplacement.h"

namespace {

[[noreturn]] void ThrowLastError(const TextString& fileName) {
    TextString text;
    GetLastErrorText(text);
    throw ExternalFileException(fileName, text.GetText());
}

}  // namespace

MergeTextStream::MergeTextStream(const TextString& fileName) : fileName(fileName) {}

MergeTextStream::MergeTextStream(ScriptVariable& variable) : variable(&variable) {}

// Defined here because the header only declares FileReplacement, and unique_ptr needs the complete
// type to delete it.
MergeTextStream::~MergeTextStream() = default;

bool MergeTextStream::Open(bool forOutput) {
    output = forOutput;
    written = false;
    if (variable != nullptr) {
        if (!output) {
            // Reading walks the variable's own list, not a copy, so the variable must not change
            // until the source is done.
            readPosition = variable->GetLines().GetFirst();
        } else if (!writeAside) {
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
        replacement =
            std::make_unique<platform::FileReplacement>(ExternalFile::SystemPath(fileName));
        if (!replacement->Begin()) {
            ThrowLastError(fileName);
        }
        file.SetFileName(replacement->GetWritePath().c_str());
        file.OpenOutput(true, false, true);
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
    // Comes before the steps that may throw, so IsOpen already answers false if one of them does.
    SetOpen(false);
    if (output && variable == nullptr) {
        // Finishing the file comes before Commit: if it throws, the replacement is not committed
        // and the original stays.
        file.FinishText();
    } else {
        file.CloseText();
    }
    // The written flag keeps a second Close from replacing the data again.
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
        return;
    }
    if (!replacement->Commit()) {
        ThrowLastError(fileName);
    }
}

bool MergeTextStream::IsSameData(const MergeTextStream& other) const {
    if (variable != nullptr || other.variable != nullptr) {
        // A file and a variable never match, because one of the two pointers is null then.
        return variable == other.variable;
    }
    // With the error code, a target file that does not exist yet counts as different instead of
    // throwing. Comparing the files rather than the names also finds one file under two paths.
    std::error_code error;
    const bool same = std::filesystem::equivalent(ExternalFile::SystemPath(fileName),
                                                  ExternalFile::SystemPath(other.fileName), error);
    return !error && same;
}
