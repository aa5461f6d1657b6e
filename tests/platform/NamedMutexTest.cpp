#include "platform/locks/NamedMutex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace platform {
namespace {

// A timed wait for a name that another holder keeps gives up only when its whole time is over,
// never a fraction of a millisecond before.
TEST(NamedMutexTest, ATimedWaitNeverGivesUpEarly) {
    const std::string name = "timed-wait-" + std::to_string(getpid());
    EventObject wake(true, false);
    NamedMutex holder(name);
    ASSERT_EQ(holder.Acquire(0, wake), NamedMutex::WaitResult::kAcquired);
    NamedMutex contender(name);
    for (const uint32_t timeoutMs : {30u, 50u, 70u, 1000u}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(contender.Acquire(timeoutMs, wake), NamedMutex::WaitResult::kTimeout);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(timeoutMs))
            << timeoutMs;
    }
    holder.Release();
    EXPECT_EQ(contender.Acquire(0, wake), NamedMutex::WaitResult::kAcquired);
}

}  // namespace
}  // namespace platform
