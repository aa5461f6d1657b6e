#include "foundation/TempNameGenerator.h"

#include <ctime>

TempNameGenerator& TempNameGenerator::Process() {
    static TempNameGenerator generator(std::time(nullptr));
    return generator;
}

TempNameGenerator::TempNameGenerator(int64_t startTime) : startTime(startTime) {}

void TempNameGenerator::NextName(TextString& out) {
    const int64_t now = std::time(nullptr);
    int32_t number;
    {
        const std::lock_guard<std::mutex> lock(counterMutex);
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
