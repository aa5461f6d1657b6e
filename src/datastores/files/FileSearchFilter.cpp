/*
 * Decides whether a name passes a pair of filters: an only filter that is on must match, and a
 * skip filter that is on must not. The constructor settles which texts and lists take part, and
 * both Accepts methods run the same test on their own pair. Lists are read through pointers at
 * match time, so each variable must outlive the filter.
 */
#include "datastores/files/FileSearchFilter.h"

#include "language/ScriptVariable.h"
#include "language/TextLine.h"

// With neither text nor list the file filter becomes "*" and so is on, while an empty directory
// filter stays off and lets names through.
FileSearchFilter::FileSearchFilter(const TextString& only, ScriptVariable* onlyList,
                                   const TextString& skip, ScriptVariable* skipList,
                                   const TextString& onlyDirectory,
                                   ScriptVariable* onlyDirectoryList,
                                   const TextString& skipDirectory,
                                   ScriptVariable* skipDirectoryList)
    : only{onlyList != nullptr ? TextString()
           : only.IsEmpty()    ? TextString("*")
                               : only,
           onlyList},
      skip{skip, skipList},
      onlyDirectory{onlyDirectory, onlyDirectoryList},
      skipDirectory{skipDirectory, skipDirectoryList} {}

bool FileSearchFilter::Filter::Matches(const char* name) const {
    if (patterns.IsNotEmpty() && MatchesPatternList(name, patterns.GetText()) > 0) {
        return true;
    }
    if (list == nullptr) {
        return false;
    }
    for (auto* line = list->GetFirstLine(); line != nullptr;
         line = static_cast<const TextLine*>(line->GetNext())) {
        if (MatchesPatternList(name, line->GetText().GetText()) > 0) {
            return true;
        }
    }
    return false;
}

bool FileSearchFilter::Passes(const Filter& only, const Filter& skip, const char* name) {
    if (!only.IsOff() && !only.Matches(name)) {
        return false;
    }
    return skip.IsOff() || !skip.Matches(name);
}

bool FileSearchFilter::AcceptsFile(const char* name) const {
    return Passes(only, skip, name);
}

bool FileSearchFilter::AcceptsDirectory(const char* name) const {
    return Passes(onlyDirectory, skipDirectory, name);
}
