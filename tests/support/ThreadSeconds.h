#pragma once

#include <time.h>

// The processor time the calling thread has used, in seconds: unlike the clock on the wall, a
// loaded machine does not stretch it.
inline double ThreadSeconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}
