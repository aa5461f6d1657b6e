#include <gtest/gtest.h>

#include "network/statements/PortOption.h"

namespace {

// A port is read whole; a text without a number leaves the caller's default, while a number
// that is not whole, or lies beyond the 32-bit range, is a port every connection refuses,
// never one cut from it.
TEST(PortOptionTest, APortIsReadWholeOrRefused) {
    const struct {
        const char* text;
        int32_t port;
    } cases[] = {
        {"2E3", 2000},
        {" 21", 21},
        {"", 0},
        {"none", 0},
        {"-5", -5},
        {"1.5", PortOption::kRefusedPort},
        {"7.9", PortOption::kRefusedPort},
        {"1e12", PortOption::kRefusedPort},
        {"1E400", PortOption::kRefusedPort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortOption::Read(TextString(c.text)), c.port) << c.text;
    }
}

}  // namespace
