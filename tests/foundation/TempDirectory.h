/*
 * Ties a directory on disk to the lifetime of an object and gives tests helpers to name, write and
 * read files in it as raw bytes. The parent directory comes from FRELK_TEST_TMP, or is /tmp when
 * that is not set.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// A fresh directory for one test's files, removed with everything in it afterwards.
class TempDirectory {
public:
    TempDirectory() {
        const char* base = getenv("FRELK_TEST_TMP");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/f2-XXXXXX";
        // mkdtemp writes the unique name over the six X in place, so it needs a writable buffer,
        // and pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        path = pattern;
    }
    ~TempDirectory() {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    std::string File(const char* name) const { return path + "/" + name; }

    std::string Write(const char* name, const std::string& content) const {
        const std::string file = File(name);
        // The stream is a temporary, closed at the end of this statement, so the content is
        // written out before the caller gets the name.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path;
};
