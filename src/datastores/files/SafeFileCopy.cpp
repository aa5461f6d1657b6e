#include "datastores/files/SafeFileCopy.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/ExternalFile.h"
#include "platform/files/FileSystem.h"

namespace {

[[noreturn]] void ThrowSystemError(const TextString& path, int error, const TextString& target) {
    TextString text(std::generic_category().message(error).c_str());
    text.Append(" (Copy to: ");
    text.Append(target);
    text.Append(")");
    throw ExternalFileException(path.GetText(), text.GetText());
}

// Renames the finished new file over (or, without replace, onto the free name of) the target;
// a failure names the source, as the new file is gone again.
void PutInPlace(const TextString& source, const TextString& temporary, const TextString& target,
                bool replace) {
    const std::string from = ExternalFile::SystemPath(temporary.GetText());
    const std::string to = ExternalFile::SystemPath(target.GetText());
    std::error_code error;
    if (replace) {
        std::filesystem::rename(from, to, error);
    } else if (platform::RenameWithoutReplacing(from.c_str(), to.c_str()) != 0) {
        error.assign(errno, std::generic_category());
    }
    if (error) {
        std::remove(from.c_str());
        ThrowSystemError(source, error.value(), target);
    }
}

}  // namespace

TextString TemporaryNameBeside(const TextString& target) {
    ExternalFile targetFile(target.GetText());
    TextString directory(targetFile.GetDirectoryPath());
    if (directory.IsEmpty()) {
        directory.Assign(".");
    }
    ExternalFile temporaryFile;
    temporaryFile.MakeTempName(directory.GetText());
    return TextString(temporaryFile.GetFullName());
}

void SafeFileCopy(const TextString& source, const TextString& target, bool replace) {
    if (!replace && ExternalFile::FileExists(target.GetText())) {
        ThrowSystemError(source, EEXIST, target);
    }
    const TextString temporary = TemporaryNameBeside(target);
    try {
        ExternalFile(source.GetText()).Copy(temporary.GetText(), false, false);
    } catch (const ExternalFileException& failure) {
        std::remove(ExternalFile::SystemPath(temporary.GetText()).c_str());
        // The failure names the target the caller knows, not the new file beside it.
        TextString text(failure.GetErrorText());
        text.Replace(temporary.GetText(), target.GetText(), true);
        throw ExternalFileException(source.GetText(), text.GetText());
    }
    PutInPlace(source, temporary, target, replace);
}

void MoveFile(const TextString& from, const TextString& to, bool replace) {
    const std::string fromPath = ExternalFile::SystemPath(from.GetText());
    const std::string toPath = ExternalFile::SystemPath(to.GetText());
    const int result = replace ? std::rename(fromPath.c_str(), toPath.c_str())
                               : platform::RenameWithoutReplacing(fromPath.c_str(), toPath.c_str());
    if (result == 0) {
        return;
    }
    if (errno != EXDEV) {
        TextString text(std::generic_category().message(errno).c_str());
        throw ExternalFileException(from.GetText(), text.GetText());
    }
    SafeFileCopy(from, to, replace);
    ExternalFile(from.GetText()).Delete();
}

bool IsSameFile(const TextString& first, const TextString& second) {
    std::error_code error;
    return std::filesystem::equivalent(ExternalFile::SystemPath(first.GetText()),
                                       ExternalFile::SystemPath(second.GetText()), error) &&
           !error;
}
