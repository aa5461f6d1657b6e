#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// The lines of a text file without their line feeds; none when it cannot be read.
inline std::vector<std::string> ReadFileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A private directory for one test, under $FRELK_TEST_TMP (or /tmp), removed with everything in
// it when the object goes.
class TempDirectory {
public:
    TempDirectory() {
        const char* parent = std::getenv("FRELK_TEST_TMP");
        std::string pattern =
            std::string(parent != nullptr && *parent != 0 ? parent : "/tmp") + "/frelk-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory from " + pattern);
        }
        root = pattern;
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory() {
        std::error_code ignored;
        // A read-only root must not keep the tree alive.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    // The directory itself, without a trailing '/'.
    const std::string& Root() const { return root; }

    // The absolute path of a relative one ("" gives the root with a trailing '/'); nothing is
    // created.
    std::string Path(const std::string& relative = "") const { return root + "/" + relative; }

    // Writes a file, creating its directories; its absolute path.
    std::string Write(const std::string& relative, const std::string& contents) const {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    std::string Read(const std::string& relative) const { return ReadFileBytes(Path(relative)); }

    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::symlink_status(Path(relative)));
    }

    std::string MakeDirectory(const std::string& relative) const {
        std::filesystem::create_directories(Path(relative));
        return Path(relative);
    }

private:
    std::string root;
};
