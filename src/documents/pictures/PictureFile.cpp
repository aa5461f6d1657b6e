/*
 * Reads a named file into memory in chunks, so its length need not be known beforehand. Failure to
 * open is reported apart from failure to read, and either one leaves the buffer empty.
 */
#include "documents/pictures/PictureFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "documents/pictures/BitmapBlock.h"
#include "platform/files/NamedFileOpen.h"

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
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        platform::OpenNamedStream(PathOf(name).c_str(), "rb"), &std::fclose);
    if (!file) {
        return Result::kNotOpened;
    }
    constexpr std::size_t kChunk = 65536;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kChunk);
        const std::size_t got = std::fread(bytes.data() + had, 1, kChunk, file.get());
        bytes.resize(had + got);
        // Checked after each chunk, so an oversized file is given up at most one chunk past the
        // limit.
        if (bytes.size() > BitmapBlock::kMaxFileSize) {
            bytes.clear();
            return Result::kUnreadable;
        }
        if (got < kChunk) {
            break;
        }
    }
    // A short read means either the end of the file or an error; only this tells them apart.
    if (std::ferror(file.get())) {
        bytes.clear();
        return Result::kUnreadable;
    }
    return Result::kRead;
}

bool PictureFile::Exists(const char* name) {
    std::error_code error;
    // With the error code, a failed query gives false instead of throwing.
    return std::filesystem::exists(PathOf(name), error);
}
