#pragma once

#include <cstdint>
#include <vector>

// Reads a picture file whole, at most BitmapBlock::kMaxFileSize bytes of it.
class PictureFile {
public:
    enum class Result { kNotOpened, kRead, kUnreadable };

    // '\' counts as a separator of the name's folders.
    static Result Read(const char* name, std::vector<uint8_t>& bytes);
    static bool Exists(const char* name);
};
