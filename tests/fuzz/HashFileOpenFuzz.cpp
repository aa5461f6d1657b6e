// Opens arbitrary bytes as a hash file, read-only and for writing, then reads every row, looks a
// key up, takes the statistics and, when writable, saves and deletes a row. Every failure must
// be a reported error: no crash, no hang, no unbounded allocation.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "datastores/hashfile/HashFile.h"
#include "datastores/hashfile/HashFileException.h"
#include "datastores/hashfile/RowCursor.h"

namespace {

void Exercise(const std::string& path, int mode) {
    try {
        HashFile file(32768, path.c_str(), mode, 10);
        RowCursor cursor(file);
        while (cursor.Next()) {
        }
        HashFileStatistics statistics;
        file.GetStatistics(statistics);
        if (HashField* first = file.GetField(1)) {
            first->SetText("key");
            file.Find();
            if (mode == kOldMode) {
                file.SaveInsert(false);
                file.Delete();
            }
        }
        file.Close();
    } catch (const HashFileException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/frelk-hashfuzz-" + std::to_string(::getpid()) + ".hsh";
    for (const int mode : {kReadOnlyMode, kOldMode}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            return 0;
        }
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        Exercise(path, mode);
    }
    return 0;
}
