/*
 * Copies a file by writing to the path a FileReplacement hands out and committing only after the
 * copy and the optional change have succeeded. SafeFileCopy changes the copy at that path or, when
 * the target is written in place, prepares it in a temporary file first. MoveFile tries a rename
 * and falls back on SafeFileCopy and a delete across file systems. Failures leave as
 * ExternalFileException, whether they began as an errno value or in ExternalFile.
 */
#include "datastores/files/SafeFileCopy.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/ExternalFile.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NamedPath.h"

namespace {

[[noreturn]] void ThrowCopyError(const TextString& path, const char* error,
                                 const TextString& target) {
    TextString text(error);
    text.Append(" (Copy to: ");
    text.Append(target);
    text.Append(")");
    throw ExternalFileException(path.GetText(), text.GetText());
}

[[noreturn]] void ThrowSystemError(const TextString& path, int error, const TextString& target) {
    ThrowCopyError(path, std::generic_category().message(error).c_str(), target);
}

// Copies the source to the path and lets change work on the copy; false when change keeps the
// target as it is.
bool CopyAndChange(const TextString& source, const std::string& path, const TextString& target,
                   const CopyChange& change) {
    try {
        ExternalFile(source.GetText()).Copy(path.c_str(), true, false);
        // Without a change function the plain copy counts as one to keep.
        return !change || change(path.c_str());
    } catch (const ExternalFileException& failure) {
        // The failure names the target the caller knows, not the new file beside it.
        TextString text(failure.GetErrorText());
        text.Replace(path.c_str(), target.GetText(), true);
        throw ExternalFileException(source.GetText(), text.GetText());
    }
}

// A change cannot work on a device or a FIFO: the copy is changed in the private temporary
// directory and then written to the target.
bool CopyAndChangeAside(const TextString& source, const std::string& writePath,
                        const TextString& target, const CopyChange& change) {
    ExternalFile aside;
    aside.MakeTempName("");
    const std::string asidePath = ExternalFile::SystemPath(aside.GetFullName());
    try {
        const bool keep = CopyAndChange(source, asidePath, target, change);
        // When the change declines, the target is not written at all, since bytes sent to a device
        // or FIFO cannot be taken back.
        if (keep) {
            ExternalFile(asidePath.c_str()).Copy(writePath.c_str(), true, false);
        }
        // The result of the removal is ignored, so a failed clean-up does not alter the outcome of
        // the copy.
        std::remove(asidePath.c_str());
        return keep;
    } catch (const ExternalFileException&) {
        std::remove(asidePath.c_str());
        throw;
    }
}

}  // namespace

void RequireCopyTarget(const TextString& source, const TextString& target) {
    if (const char* refusal =
            platform::RefusedPathText(target.GetView(), platform::NamedPathUse::WriteFile)) {
        ThrowCopyError(source, refusal, target);
    }
}

void SafeFileCopy(const TextString& source, const TextString& target, bool replace,
                  const CopyChange& change) {
    RequireCopyTarget(source, target);
    if (!replace && ExternalFile::FileExists(target.GetText())) {
        ThrowSystemError(source, EEXIST, target);
    }
    platform::FileReplacement replacement(ExternalFile::SystemPath(target.GetText()));
    if (!replacement.Begin()) {
        // errno is read at once, before another call can overwrite it.
        ThrowSystemError(source, errno, target);
    }
    // Only a change needs the detour through a temporary file; a plain copy can go straight to a
    // target that is written in place.
    const bool keep = change && replacement.WritesInPlace()
                          ? CopyAndChangeAside(source, replacement.GetWritePath(), target, change)
                          : CopyAndChange(source, replacement.GetWritePath(), target, change);
    // A declined change skips Commit and returns normally, so the caller sees no failure.
    if (keep && !replacement.Commit()) {
        ThrowSystemError(source, errno, target);
    }
}

void MoveFile(const TextString& from, const TextString& to, bool replace) {
    // Both names are checked before either file is touched.
    for (const TextString* name : {&from, &to}) {
        if (const char* refusal =
                platform::RefusedPathText(name->GetView(), platform::NamedPathUse::RenameFile)) {
            throw ExternalFileException(name->GetText(), refusal);
        }
    }
    const std::string fromPath = ExternalFile::SystemPath(from.GetText());
    const std::string toPath = ExternalFile::SystemPath(to.GetText());
    const int result = replace ? std::rename(fromPath.c_str(), toPath.c_str())
                               : platform::RenameWithoutReplacing(fromPath.c_str(), toPath.c_str());
    if (result == 0) {
        return;
    }
    // EXDEV, a rename across file systems, is the one failure a copy can get round; others are
    // reported against the source name.
    if (errno != EXDEV) {
        TextString text(std::generic_category().message(errno).c_str());
        throw ExternalFileException(from.GetText(), text.GetText());
    }
    // SafeFileCopy throws on failure, so the original is deleted only after the copy has been
    // committed. Passing replace on keeps the refusal of an existing target in force here too.
    SafeFileCopy(from, to, replace);
    ExternalFile(from.GetText()).Delete();
}

bool IsSameFile(const TextString& first, const TextString& second) {
    std::error_code error;
    // The overload with an error code does not throw for a missing file; such an error gives
    // false.
    return std::filesystem::equivalent(ExternalFile::SystemPath(first.GetText()),
                                       ExternalFile::SystemPath(second.GetText()), error) &&
           !error;
}
