#pragma once

#include <string>
#include <vector>

#include "foundation/ProfileStore.h"

// The most recently opened files, newest first, in the profile's section "Recent File List"
// under the entries "File1", "File2", ...; written only when the list changes.
class RecentFileList {
public:
    static constexpr size_t kMaxEntries = 10;
    static constexpr const char* kSection = "Recent File List";

    // Reads the list; the profile must outlive this object.
    void Load(ProfileStore& profile);
    // Puts the path first, dropping an older entry of it and the entries beyond the maximum.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& GetEntries() const { return entries; }

private:
    void Write(const std::vector<std::string>& before);

    ProfileStore* profile = nullptr;
    std::vector<std::string> entries;
};
