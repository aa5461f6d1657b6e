#pragma once

#include "foundation/ExternalFile.h"
#include "foundation/TextString.h"

class ScriptVariable;

// The name filters of one FINDFILE: file names must match ONLY and not SKIP, sub-directory
// names must match ONLYDIR and not SKIPDIR. Each filter is a ";"-separated pattern list, a
// variable whose lines are such lists, or both; a filter with neither is off. Case is ignored.
class FileSearchFilter {
public:
    // The ONLY list replaces the ONLY text; the other lists add to their texts.
    FileSearchFilter(const TextString& only, ScriptVariable* onlyList, const TextString& skip,
                     ScriptVariable* skipList, const TextString& onlyDirectory,
                     ScriptVariable* onlyDirectoryList, const TextString& skipDirectory,
                     ScriptVariable* skipDirectoryList);

    bool AcceptsFile(const char* name) const;
    bool AcceptsDirectory(const char* name) const;

private:
    struct Filter {
        TextString patterns;
        ScriptVariable* list = nullptr;

        bool IsOff() const { return patterns.IsEmpty() && list == nullptr; }
        bool Matches(const char* name) const;
    };

    static bool Passes(const Filter& only, const Filter& skip, const char* name);

    Filter only;
    Filter skip;
    Filter onlyDirectory;
    Filter skipDirectory;
};

// A directory listing whose entries pass a FINDFILE's filters.
class FilteredFileSearch : public ExternalFile {
public:
    FilteredFileSearch(const char* path, const FileSearchFilter& filter)
        : ExternalFile(path), filter(filter) {}

protected:
    bool AcceptSubdirectory(const char* name) override { return filter.AcceptsDirectory(name); }
    bool AcceptEntry(const char* name) override { return filter.AcceptsFile(name); }

private:
    const FileSearchFilter& filter;
};
