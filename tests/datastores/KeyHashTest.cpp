#include "datastores/KeyHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// With this many slots the bucket is nearly the whole hash value.
constexpr uint32_t kWideTable = 0x7FFFFFFF;

uint32_t BucketOf(const std::string& key, uint32_t slots) {
    KeyHash hash;
    hash.Start(slots);
    hash.Add(key.data(), static_cast<int>(key.size()));
    return hash.GetBucket();
}

TEST(KeyHashTest, DerivesTheWidthFromTheHighestSlotBit) {
    const struct {
        uint32_t slots;
        int width;
    } cases[] = {{1000, 9},  {10, 3}, {512, 9}, {1023, 9},
                 {1024, 10}, {1, 0},  {0, 24},  {0xFFFFFFFF, 31}};
    KeyHash hash;
    for (const auto& c : cases) {
        hash.Start(c.slots);
        EXPECT_EQ(hash.GetWidth(), c.width) << c.slots;
    }
}

TEST(KeyHashTest, HashesNumericTextsByTheirValue) {
    const uint32_t twelve = BucketOf("12", kWideTable);
    for (const char* same : {" 12", "12.0", "+12", "12 ", "012", " +12.00 "}) {
        EXPECT_EQ(BucketOf(same, kWideTable), twelve) << same;
    }
    // Texts that fail the numeric test hash by their bytes.
    for (const char* other : {"12a", "1-2", "--12", "1.2.", "12e0"}) {
        EXPECT_NE(BucketOf(other, kWideTable), twelve) << other;
    }
    // Read as the C library reads them: a blank after the sign ends the number.
    EXPECT_EQ(BucketOf("- 12", kWideTable), BucketOf("0", kWideTable));
    EXPECT_EQ(BucketOf(".", kWideTable), BucketOf("0", kWideTable));
    EXPECT_NE(BucketOf("-0", kWideTable), BucketOf("0", kWideTable));
    // A number of up to 249 characters is read whole, a longer one only to its 248th.
    const std::string long1 = "1" + std::string(299, '0');
    const uint32_t first248 = BucketOf(long1.substr(0, 248), kWideTable);
    EXPECT_EQ(BucketOf(long1, kWideTable), first248);
    EXPECT_EQ(BucketOf(long1.substr(0, 250), kWideTable), first248);
    EXPECT_NE(BucketOf(long1.substr(0, 249), kWideTable), first248);
}

TEST(KeyHashTest, KnownBuckets) {
    EXPECT_EQ(BucketOf("a", 1000), 97u);  // a single byte is its own value
    EXPECT_EQ(BucketOf("abcdef", 1000), 204u);
    EXPECT_EQ(BucketOf("abcdef", 10), 9u);
    EXPECT_EQ(BucketOf("5", 1000), 384u);  // the bytes of the double 5.0
    // Blanks are skipped, except as the byte that completes the seed.
    EXPECT_EQ(BucketOf("ab cd", kWideTable), BucketOf("abcd", kWideTable));
    EXPECT_NE(BucketOf("a bcd", kWideTable), BucketOf("abcd", kWideTable));

    KeyHash hash;
    hash.Start(1000);
    hash.Add("ab cd", -1);
    hash.Add("x", -1);
    EXPECT_EQ(hash.GetBucket(), 942u);
    // Each part is shifted by its ordinal before it is folded in.
    hash.Start(1000);
    hash.Add("a", 1);
    hash.Add("a", 1);
    EXPECT_EQ(hash.GetBucket(), (97u ^ (97u << 1)) % 1000);
}

TEST(KeyHashTest, EmptyKeysAndTablesGiveBucketZero) {
    KeyHash hash;
    hash.Start(1000);
    EXPECT_EQ(hash.GetBucket(), 0u);
    hash.Add(nullptr, 5);
    hash.Add("abc", 0);
    hash.Add("   ", 3);
    EXPECT_EQ(hash.GetBucket(), 0u);
    hash.Start(0);
    hash.Add("abc", -1);
    EXPECT_EQ(hash.GetBucket(), 0u);
}

}  // namespace
