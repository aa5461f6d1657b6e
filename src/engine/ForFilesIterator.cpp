/*
 * Lists directory entries when a loop starts and hands out their full names one by one. The
 * directory variant only rewrites its pattern and adds a listing flag; both use the same Next.
 */
#include "engine/ForFilesIterator.h"

#include "foundation/PathItem.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

ForFilesIterator::ForFilesIterator(ScriptVariable* variable, int32_t level,
                                   const TextString& pattern, bool recursive)
    : ForFilesIterator(variable, level, pattern, recursive ? ExternalFile::kDescend : 0) {}

ForFilesIterator::ForFilesIterator(ScriptVariable* variable, int32_t level,
                                   const TextString& pattern, int flags)
    : ForLoopIterator(variable, level),
      files(pattern),
      directories((flags & ExternalFile::kListDirectories) != 0) {
    files.FindFiles(flags);
}

bool ForFilesIterator::Next() {
    // The first call positions on the head of the list, later ones move on from there.
    const PathItem* entry = started ? position.Next() : position.First(files);
    started = true;
    if (entry == nullptr) {
        return false;
    }
    name.Assign(files.GetDirectoryPath());
    name.Append(entry->text);
    // Only a directory listing loses a final separator, and only one character of it.
    if (directories && IsSeparator(name.GetLastChar())) {
        name.DeleteRight(1);
    }
    SetLoopVariable(name);
    return true;
}

ForDirsIterator::ForDirsIterator(ScriptVariable* variable, int32_t level, const TextString& pattern,
                                 bool recursive)
    : ForFilesIterator(variable, level, DirectoryPattern(pattern),
                       ExternalFile::kListDirectories | (recursive ? ExternalFile::kDescend : 0)) {}

TextString ForDirsIterator::DirectoryPattern(const TextString& pattern) {
    TextString result(pattern);
    const char last = result.GetLastChar();
    if (last != '*') {
        if (!IsSeparator(last)) {
            result.AppendChar('/');
        }
        result.AppendChar('*');
    }
    return result;
}
