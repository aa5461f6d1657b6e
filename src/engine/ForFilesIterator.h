#pragma once

#include <cstdint>

#include "engine/ForLoopIterator.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileListPosition.h"

// FOR name = FILES pattern [RECURSIVE]: the full names of the files that match the pattern's
// name part (ignoring case) in its directory, and with RECURSIVE in every directory below it.
// The entries are listed when the loop starts.
class ForFilesIterator : public ForLoopIterator {
public:
    ForFilesIterator(ScriptVariable* variable, int32_t level, const TextString& pattern,
                     bool recursive);

    bool Next() override;

protected:
    // Lists with the listing flags of the directory's ExternalFile.
    ForFilesIterator(ScriptVariable* variable, int32_t level, const TextString& pattern, int flags);

private:
    ExternalFile files;
    ExternalFileListPosition position;
    bool started = false;
    bool directories;
    TextString name;
};

// FOR name = DIRS path [RECURSIVE]: the directories inside the path (a path that does not end in
// '*' lists everything in that directory), each without its trailing separator.
class ForDirsIterator : public ForFilesIterator {
public:
    ForDirsIterator(ScriptVariable* variable, int32_t level, const TextString& pattern,
                    bool recursive);

private:
    static TextString DirectoryPattern(const TextString& pattern);
};
