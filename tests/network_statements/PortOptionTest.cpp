#include <gtest/gtest.h>

#include "network/statements/PortOption.h"

namespace {

// A port is read whole; an empty text leaves the caller's default, while a text that is not
// one whole number, or one beyond the 32-bit range, is a port every connection refuses, never
// one cut from it or read from its start.
TEST(PortOptionTest, APortIsReadWholeOrRefused) {
    const struct {
        const char* text;
        int32_t port;
    } cases[] = {
        {"2E3", 2000},
        {" 21", 21},
        {"", 0},
        {" ", 0},
        {"none", PortOption::kRefusedPort},
        {"21abc", PortOption::kRefusedPort},
        {"0x15", PortOption::kRefusedPort},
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
