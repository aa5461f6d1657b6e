/*
 * Builds names from a fixed start time, the current time and a counter that is advanced under a
 * lock.
 */
#include "foundation/TempNameGenerator.h"

#include <ctime>

#include "platform/process/ProcessIdentity.h"

TempNameGenerator& TempNameGenerator::Process() {
    // Processes started in the same second share the start time; their counters start apart.
    static TempNameGenerator generator(std::time(nullptr), platform::CurrentProcessId());
    return generator;
}

// The remainder keeps any positive process id below the limit.
TempNameGenerator::TempNameGenerator(int64_t startTime, int32_t firstCounter)
    : startTime(startTime), counter(firstCounter > 0 ? firstCounter % kCounterLimit : 0) {}

void TempNameGenerator::NextName(TextString& out) {
    const int64_t now = std::time(nullptr);
    int32_t number;
    {
        const std::lock_guard<std::mutex> lock(counterMutex);
        // The test comes before the increment, so a counter equal to the limit still yields limit
        // + 1, and the call after that yields 1.
        if (counter > kCounterLimit) {
            counter = 0;
        }
        number = ++counter;
    }
    out.Assign("T");
    out.AppendInt64(startTime);
    out.AppendChar('_');
    out.AppendInt64(now);
    out.AppendChar('_');
    out.AppendNumber(number);
}
