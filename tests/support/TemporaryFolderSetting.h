/*
 * Replaces TMPDIR for the whole process and puts the earlier state back on destruction, so
 * overlapping objects must end in reverse order.
 */
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

// The temporary folder ($TMPDIR) is the given one while the object lives.
class TemporaryFolderSetting {
public:
    explicit TemporaryFolderSetting(const std::string& folder) {
        const char* previous = std::getenv("TMPDIR");
        // Copied before the setenv below, which may invalidate the pointer getenv returned.
        saved = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderSetting() {
        if (saved) {
            setenv("TMPDIR", saved->c_str(), 1);
        } else {
            // A variable that was unset becomes unset again, not empty.
            unsetenv("TMPDIR");
        }
    }
    TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
    TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

private:
    std::optional<std::string> saved;
};
