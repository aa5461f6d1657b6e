// Functions that ask the file system about one path. None of them fails visibly: a missing
// file gives "FALSE", an empty text or 0.
#include <cstdint>

#include "foundation/ExternalFile.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

// The directories that stand for the Windows directory and its system directory: the system's
// configuration and its shared libraries.
constexpr char kWindowsDirectory[] = "/etc";
constexpr char kSystemDirectory[] = "/usr/lib";

TextString Int64Text(int64_t value) {
    TextString text;
    text.AppendInt64(value);
    return text;
}

}  // namespace

// EXIST(path): a file or a directory of that path.
void ExistAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    path.Trim();
    PushBool(path.IsNotEmpty() && (ExternalFile::FileExists(path.GetText()) ||
                                   ExternalFile::DirectoryExists(path.GetText())));
}

// UPDATED(path): the file's last-write time number; "FALSE" when there is no such file.
void UpdatedAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    if (!ExternalFile::FileExists(path.GetText())) {
        PushBool(false);
        return;
    }
    PushText(Int64Text(ExternalFile(path.GetText()).GetModifiedTime()));
}

// FULLNAME(path): the absolute path of the file; empty when it cannot be opened.
void FullnameAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushText(ExternalFile(path.GetText()).GetOpenFilePath());
}

namespace {

bool HasAttribute(const TextString& path, uint32_t bit) {
    return ExternalFile(path.GetText()).HasAttributes(bit);
}

}  // namespace

void ArchivedActionAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kArchive));
}

void HiddenfileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kHidden));
}

void CompressedfileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kCompressed));
}

void EncryptedfileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kEncrypted));
}

void ReadonlyfileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kReadOnly));
}

void SparsefileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kSparse));
}

void SystemfileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kSystem));
}

void TempfileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kTemporary));
}

void OfflinefileAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    PushBool(HasAttribute(path, ExternalFile::kOffline));
}

// FILESIZE(path) and FILESIZEK(path): the size in kilobytes, rounded to the nearest; "FALSE"
// when there is no such file.
void FilesizeAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    if (!ExternalFile::FileExists(path.GetText())) {
        PushBool(false);
        return;
    }
    PushInteger(ExternalFile(path.GetText()).GetSizeKilobytes());
}

// FILESIZEM(path): the size in megabytes, rounded to the nearest.
void FilesizemAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    if (!ExternalFile::FileExists(path.GetText())) {
        PushBool(false);
        return;
    }
    PushInteger(ExternalFile(path.GetText()).GetSizeMegabytes());
}

// FILESIZEB(path): the size in bytes, whole also for a file of 2 GB or more.
void FilesizbmAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    if (!ExternalFile::FileExists(path.GetText())) {
        PushBool(false);
        return;
    }
    uint32_t high = 0;
    uint32_t low = 0;
    ExternalFile(path.GetText()).GetSizeParts(high, low);
    PushDouble(static_cast<double>((uint64_t{high} << 32) | low));
}

// FILEVERSION(path): the product version; empty for a file without version information.
void FileversionAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    TextString version;
    ExternalFile(path.GetText()).GetVersionText(version);
    PushText(std::move(version));
}

// FILELANGUAGE(path): the version translations; empty when there are none.
void FilelanguageAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    TextString languages;
    ExternalFile(path.GetText()).GetLanguageText(languages);
    PushText(std::move(languages));
}

void WindirAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(kWindowsDirectory);
}

void WinsysdirAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(kSystemDirectory);
}

// SCRIPTFILE: the name of the script file being run.
void ScriptfileAction::Perform(ActionEnvironment& environment) {
    PushText(environment.GetScriptFileName().GetText());
}

// LINES(variable): the number of value lines; 0 for an empty value.
void LinesAction::Perform(ActionEnvironment& /*environment*/) {
    ScriptVariable* variable = PopReference();
    PushInteger(variable == nullptr || variable->IsEmptyValue() ? 0 : variable->GetLineCount());
}

// SHORTNAME(path): there are no short names, so the full path of an existing entry; empty
// otherwise.
void ShortnameAction::Perform(ActionEnvironment& /*environment*/) {
    TextString path;
    PopText(path);
    TextString result;
    // A blank name names no entry: the current directory is never taken for it.
    if (path.IsBlank()) {
        PushText(std::move(result));
        return;
    }
    try {
        ExternalFile file(path.GetText());
        result.Assign(file.GetShortName());
    } catch (const ExternalFileException&) {
        // No such entry: the result stays empty.
    }
    PushText(std::move(result));
}

// TEMPNAME(directory): a path of a file that does not exist yet, in the directory or in the
// temporary directory; empty on failure.
void TempnameAction::Perform(ActionEnvironment& /*environment*/) {
    TextString directory;
    PopText(directory);
    directory.Trim();
    TextString result;
    try {
        ExternalFile file;
        file.MakeTempName(directory.GetText());
        result.Assign(file.GetFullName());
    } catch (const ExternalFileException&) {
        // No name could be made: the result stays empty.
    }
    PushText(std::move(result));
}
