#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/TextString.h"

// The source of temporary file names of the process: "T<start>_<now>_<counter>", where start is
// the time the generator was created, now the current time and the counter runs up to
// 134,217,713 and then starts again at 1. The process's generator starts its counter after its
// process id, so that processes started in the same second draw different names.
class TempNameGenerator {
public:
    static constexpr int32_t kCounterLimit = 134217712;

    // The generator of the process, created on first use.
    static TempNameGenerator& Process();

    // The first name takes the number after firstCounter.
    explicit TempNameGenerator(int64_t startTime, int32_t firstCounter = 0);

    // Safe to call from several threads.
    void NextName(TextString& out);

private:
    int64_t startTime;
    int32_t counter = 0;
    std::mutex counterMutex;
};
