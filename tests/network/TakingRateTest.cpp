#include "network/TakingRate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace {

using std::chrono::milliseconds;
using Clock = TakingRate::Clock;

constexpr std::int64_t kLeastRate = 32 * 1024;
const TakingRate::Rule kRule{kLeastRate};

// What a client's system does with the bytes sent to it, as measured on loopback: what it takes
// at once without a reader (its buffer, which it fills in moments), and the steps in which it
// tells that its reader took more (it reopens its window only once enough is free).
struct ClientSystem {
    const char* name;
    std::uint64_t fill;
    std::uint64_t step;
};
const ClientSystem kSystems[] = {
    {"4 KB buffer, 1448-byte segments", 4332, 1448},
    {"default buffer", 128000, 65483},
    {"default buffer, 1448-byte segments", 127168, 1448},
    {"64 KB buffer", 127574, 8192},
    {"1 MB buffer", 2076831, 131072},
    {"4 MB buffer", 8300000, 524288},
};

// A client as its partner's system sees it: the bytes it has acknowledged at a time since its
// reply began.
using Acknowledged = std::function<std::uint64_t(double seconds)>;

// A reader that starts after the delay and then takes blocks of the size at the rate, each as
// soon as the rate allows it, the first at once.
Acknowledged BlockReader(std::uint64_t block, double rate, const ClientSystem& system,
                         double delay = 0) {
    return [=](double seconds) -> std::uint64_t {
        if (seconds < delay) {
            return system.fill;
        }
        const auto blocks = static_cast<std::uint64_t>((seconds - delay) * rate / block) + 1;
        return system.fill + blocks * block / system.step * system.step;
    };
}

// Looks at the client every tenth of a second for the seconds, as its partner does: when it was
// first judged too slow, or none.
std::optional<double> FirstTooSlow(const Acknowledged& client, double seconds,
                                   std::uint64_t window = 0) {
    const Clock::time_point start{};
    TakingRate taking;
    taking.Start(start, 0);
    for (int look = 1; look <= static_cast<int>(seconds * 10); ++look) {
        const double at = look / 10.0;
        taking.Note(start + milliseconds(look * 100), client(at), look == 1 ? window : 0);
        if (taking.IsTooSlow(kRule)) {
            return at;
        }
    }
    return std::nullopt;
}

// A reader at or above the least rate on average keeps up, whatever blocks it reads, however
// small or large its buffer, and when it starts late and then reads at the rate: judged over
// its whole reply, not over the stretches between its blocks.
TEST(TakingRate, ReadersAtTheLeastRateOrAboveKeepUp) {
    for (const ClientSystem& system : kSystems) {
        for (const std::uint64_t block : {16 * 1024, 64 * 1024}) {
            for (const double times : {1.0, 1.1, 1.5, 2.0, 3.0}) {
                for (const double delay : {0.0, 0.5, 1.5}) {
                    SCOPED_TRACE(testing::Message() << system.name << ", " << block << " bytes at "
                                                    << times << "x, " << delay << " s late");
                    const auto failed =
                        FirstTooSlow(BlockReader(block, times * kLeastRate, system, delay), 300);
                    EXPECT_FALSE(failed) << "at " << *failed << " s";
                }
            }
        }
    }
}

// A reader below the least rate, and one that reads nothing, is judged once its taking, with
// what its system holds, falls behind the rate: a non-reader once the rate has caught up with
// what its system took and a window step, or the largest window it offered since its reply
// began.
TEST(TakingRate, ReadersBelowTheLeastRateAndNonReadersAreTooSlow) {
    const auto nothing = [](const ClientSystem& system) {
        return [fill = system.fill](double) { return fill; };
    };
    for (const ClientSystem& system : kSystems) {
        SCOPED_TRACE(system.name);
        const double expected =
            static_cast<double>(system.fill + TakingRate::kWindowStep) / kLeastRate;
        const auto nonReader = FirstTooSlow(nothing(system), 600);
        ASSERT_TRUE(nonReader);
        EXPECT_NEAR(*nonReader, expected, 0.15);

        const auto halfRate = FirstTooSlow(BlockReader(16 * 1024, kLeastRate / 2, system), 600);
        ASSERT_TRUE(halfRate);
        EXPECT_LE(*halfRate, 2 * expected + 1);
    }
    const std::uint64_t window = 1024 * 1024;
    const auto offered = FirstTooSlow(nothing(kSystems[0]), 600, window);
    ASSERT_TRUE(offered);
    EXPECT_NEAR(*offered, static_cast<double>(kSystems[0].fill + window) / kLeastRate, 0.15);
}

}  // namespace
