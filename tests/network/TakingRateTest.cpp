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

// A client as its partner's system sees it: the bytes it has acknowledged at a time since its
// reply began.
using Acknowledged = std::function<std::uint64_t(double seconds)>;

// What a client's system does with the bytes sent to it: the room it offers as the reply
// begins, what it takes without a reader (it widens the room while bytes come in) and the
// steps in which it tells that its reader took more (it reopens its window only once enough is
// free). As measured on loopback.
struct ClientSystem {
    std::uint64_t window;
    std::uint64_t fill;
    std::uint64_t step;
};
const ClientSystem kSmallBuffer{4096, 4096, 2048};
const ClientSystem kSmallBufferAndSegments{2896, 4332, 1448};
const ClientSystem kEightKilobytes{8192, 12288, 4096};
const ClientSystem kDefaultBufferAndSegments{65536, 127168, 1448};
const ClientSystem kDefaultBuffer{65536, 128000, 64000};

// A reader that takes blocks of the size at the rate, the first as the reply begins, or once
// the rate allows it.
Acknowledged BlockReader(std::uint64_t block, double rate, const ClientSystem& system,
                         bool firstAtOnce = true) {
    return [=](double seconds) {
        const auto blocks = static_cast<std::uint64_t>(seconds * rate / block) + firstAtOnce;
        return system.fill + blocks * block / system.step * system.step;
    };
}

// Looks at the client every tenth of a second for the seconds; the first failing verdict and
// when it came, or none.
struct Failure {
    TakingRate::Verdict verdict;
    double at;
};
std::optional<Failure> Watch(const Acknowledged& client, std::uint64_t window, double seconds,
                             milliseconds waitedBefore = milliseconds(0)) {
    const Clock::time_point start{};
    TakingRate taking;
    taking.Start(start, 0, window, start - waitedBefore);
    for (int look = 1; look <= static_cast<int>(seconds * 10); ++look) {
        const double at = look / 10.0;
        taking.Note(start + milliseconds(look * 100), client(at));
        if (const TakingRate::Verdict verdict = taking.Judge(kRule);
            verdict != TakingRate::Verdict::kKeepsUp) {
            return Failure{verdict, at};
        }
    }
    return std::nullopt;
}

// A reader above the least rate on average keeps up, whatever blocks it reads and however small
// its buffer: judged over its whole reply, not over the stretches between its blocks.
TEST(TakingRate, ReadersAboveTheLeastRateKeepUp) {
    for (const std::uint64_t block : {16 * 1024, 32 * 1024, 64 * 1024}) {
        for (const double times : {1.0, 1.1, 2.0}) {
            for (const ClientSystem& system : {kSmallBuffer, kSmallBufferAndSegments,
                                               kEightKilobytes, kDefaultBufferAndSegments}) {
                SCOPED_TRACE(testing::Message()
                             << block << " bytes at " << times << "x, window " << system.window);
                const auto failure =
                    Watch(BlockReader(block, times * kLeastRate, system), system.window, 120);
                EXPECT_FALSE(failure) << "failed at " << failure->at << " s";
            }
        }
    }
    // A system that tells in steps of half its buffer shows a reader once it has read a step.
    EXPECT_FALSE(Watch(BlockReader(64 * 1024, 1.1 * kLeastRate, kDefaultBuffer),
                       kDefaultBuffer.window, 120));
    // A reader that waits for its first block until the rate allows it is a block behind from
    // the start; the window step allows for it, as long as that block comes within the second.
    for (const std::uint64_t block : {16 * 1024, 32 * 1024}) {
        for (const double times : {1.1, 2.0}) {
            SCOPED_TRACE(testing::Message() << block << " bytes at " << times << "x, later");
            EXPECT_FALSE(Watch(BlockReader(block, times * kLeastRate, kSmallBuffer, false),
                               kSmallBuffer.window, 120));
        }
    }
}

// A reader below the least rate is judged too slow once its taking, the window step allowed,
// falls behind the rate: sooner the slower it reads.
TEST(TakingRate, ReadersBelowTheLeastRateAreTooSlow) {
    struct Case {
        double times;
        double within;
    };
    for (const Case& reader : {Case{0.5, 6}, Case{0.9, 25}, Case{0.0625, 3}}) {
        SCOPED_TRACE(reader.times);
        const auto failure =
            Watch(BlockReader(16 * 1024, reader.times * kLeastRate, kEightKilobytes),
                  kEightKilobytes.window, 60);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->verdict, TakingRate::Verdict::kTooSlow);
        EXPECT_LE(failure->at, reader.within);
    }
}

// A client that reads nothing acknowledges what its system takes without a reader, twice the
// room it offered at first at most: that is no taking. It is judged a second after it asked,
// and at least a moment after its reply began; without the room it offered being known, its
// system's bytes count as taken and only its rate tells.
TEST(TakingRate, ClientsThatReadNothingAreJudgedAfterTheirFirstSecond) {
    const auto filled = [](std::uint64_t bytes) { return [=](double) { return bytes; }; };
    struct Case {
        std::uint64_t window;
        std::uint64_t fill;
        milliseconds waitedBefore;
        TakingRate::Verdict verdict;
        double at;
    };
    for (const Case& client : {
             Case{64 * 1024, 128000, milliseconds(0), TakingRate::Verdict::kReadsNothing, 1.0},
             Case{4096, 4096, milliseconds(0), TakingRate::Verdict::kReadsNothing, 1.0},
             Case{0, 0, milliseconds(0), TakingRate::Verdict::kReadsNothing, 1.0},
             // It asked long before its reply began: judged as soon as a reader would show.
             Case{64 * 1024, 128000, milliseconds(5000), TakingRate::Verdict::kReadsNothing, 0.1},
             Case{0, 128000, milliseconds(0), TakingRate::Verdict::kTooSlow, 6.0},
         }) {
        SCOPED_TRACE(testing::Message()
                     << client.window << " offered, " << client.fill << " taken");
        const auto failure = Watch(filled(client.fill), client.window, 60, client.waitedBefore);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->verdict, client.verdict);
        EXPECT_NEAR(failure->at, client.at, 0.05);
    }
}

}  // namespace
