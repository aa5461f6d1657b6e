#include "documents/pictures/PictureFile.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "documents/pictures/BitmapBlock.h"

namespace {

std::filesystem::path PathOf(const char* name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

}  // namespace

PictureFile::Result PictureFile::Read(const char* name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::ifstream file(PathOf(name), std::ios::binary);
    if (!file) {
        return Result::kNotOpened;
    }
    constexpr std::size_t kChunk = 65536;
    while (file) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kChunk);
        file.read(reinterpret_cast<char*>(bytes.data() + had), kChunk);
        bytes.resize(had + static_cast<std::size_t>(file.gcount()));
        if (bytes.size() > BitmapBlock::kMaxFileSize) {
            bytes.clear();
            return Result::kUnreadable;
        }
    }
    if (file.bad()) {
        bytes.clear();
        return Result::kUnreadable;
    }
    return Result::kRead;
}

bool PictureFile::Exists(const char* name) {
    std::error_code error;
    return std::filesystem::exists(PathOf(name), error);
}
