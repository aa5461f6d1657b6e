#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/DecimalNumber.h"

namespace {

// A count or an option's number is read whole in every form a script writes numbers in, then
// cut toward zero and held within 32 bits.
TEST(DecimalNumberTest, ReadsTheNumberWholeWithinThirtyTwoBits) {
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {{"2E3", 2000},
                 {" 12abc", 12},
                 {"-7.9", -7},
                 {"1.e+036", INT32_MAX},
                 {"-5000000000", INT32_MIN},
                 {"abc", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalNumber(c.text), c.number) << c.text;
    }
}

}  // namespace
