#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A private directory for one test, under $FRELK_TEST_TMP (or the system's temporary
// directory), removed with everything in it when the test ends.
class TempTree {
public:
    TempTree() {
        const char* parent = std::getenv("FRELK_TEST_TMP");
        std::string pattern =
            std::string(parent != nullptr && *parent != 0 ? parent : "/tmp") + "/frelk-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary directory from " << pattern;
        }
        root = pattern;
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree() {
        std::error_code ignored;
        // Read-only files inside must not keep the tree alive.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    // The absolute path of a relative one ("" gives the root, with a trailing '/').
    std::string Path(const std::string& relative = "") const { return root + "/" + relative; }

    // Writes a file, creating its directories.
    std::string Write(const std::string& relative, const std::string& contents) const {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    std::string Read(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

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
