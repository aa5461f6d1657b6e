#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/TextString.h"

// The source of temporary file names of the process: "T<start>_<now>_<counter>", where start is
// the time the generator was created, now the current time and the counter runs from 1 to
// 134,217,713 and then starts again at 1.
class TempNameGenerator {
public:
    static constexpr int32_t kCounterLimit = 134217712;

    // The generator of the process, created on first use.
    static TempNameGenerator& Process();

    explicit TempNameGenerator(int64_t startTime);

    // Safe to call from several threads.
    void NextName(TextString& out);

private:
    int64_t startTime;
    int32_t counter = 0;
    std::mutex counterMutex;
};
