// Feeds arbitrary files to the cache file reader: every operation must either work or refuse
// the file, never read outside it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "datastores/cache/CacheFile.h"
#include "datastores/cache/CacheFileException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/frelk-cachefuzz-" + std::to_string(::getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CacheFile cache{TextString(path.c_str())};
    TextString record;
    int32_t time = 0;
    int32_t second = 0;
    try {
        cache.Count();
        cache.ReadFirst(record, time, second);
        cache.RemoveMatching("*A*");
        cache.Accept();
        cache.Put("x", 1, 1, 0);
    } catch (const CacheFileException&) {
    }
    return 0;
}
