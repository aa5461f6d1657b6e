/*
 * Keeps a list of paths in memory and mirrors it to numbered profile entries. Load comes first,
 * since it sets the profile that Write needs; without one, changes stay in memory. Add and Remove
 * copy the list, change it and pass the copy to Write, which stores only the slots that differ.
 */
#include "programs/windowed/frelkwin/core/RecentFileList.h"

#include <algorithm>

#include "foundation/TextString.h"

namespace {

std::string EntryName(size_t index) {
    return "File" + std::to_string(index + 1);
}

}  // namespace

void RecentFileList::Load(ProfileStore& store) {
    profile = &store;
    entries.clear();
    for (size_t i = 0; i < kMaxEntries; ++i) {
        TextString path;
        if (profile->GetString(kSection, EntryName(i).c_str(), path) && path.IsNotEmpty()) {
            entries.emplace_back(path.GetText());
        }
    }
}

void RecentFileList::Add(const std::string& path) {
    const std::vector<std::string> before = entries;
    std::erase(entries, path);
    entries.insert(entries.begin(), path);
    if (entries.size() > kMaxEntries) {
        entries.resize(kMaxEntries);
    }
    Write(before);
}

void RecentFileList::Remove(const std::string& path) {
    const std::vector<std::string> before = entries;
    std::erase(entries, path);
    Write(before);
}

void RecentFileList::Write(const std::vector<std::string>& before) {
    if (profile == nullptr) {
        return;
    }
    // Runs to the longer of the two lists, so that slots past a shortened list are overwritten
    // with empty text, which Load skips. Removing B from A, B, C sets File2 to C and File3 to
    // empty.
    for (size_t i = 0; i < std::max(before.size(), entries.size()); ++i) {
        const std::string now = i < entries.size() ? entries[i] : std::string();
        const std::string was = i < before.size() ? before[i] : std::string();
        if (now != was) {
            profile->SetString(kSection, EntryName(i).c_str(), now.c_str());
        }
    }
}
