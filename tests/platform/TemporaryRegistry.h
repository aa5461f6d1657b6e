/*
 * Gives a test its own registry directory through an environment variable; that variable belongs
 * to the whole process, so objects with overlapping lifetimes would replace and unset each other's
 * setting.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// Points FRELK_REGISTRY at a fresh directory for the life of the object and removes it after.
class TemporaryRegistry {
public:
    TemporaryRegistry() {
        const char* base = std::getenv("FRELK_TEST_TMP");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/registry-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the
        // real name only afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "mkdtemp", std::error_code(errno, std::generic_category()));
        }
        directory_ = pattern;
        setenv("FRELK_REGISTRY", directory_.c_str(), 1);
    }
    ~TemporaryRegistry() {
        unsetenv("FRELK_REGISTRY");
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    const std::string& Directory() const { return directory_; }

private:
    std::string directory_;
};
