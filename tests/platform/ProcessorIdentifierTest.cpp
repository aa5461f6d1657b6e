/*
 * Checks the processor's description and clock as read from text in the form of /proc/cpuinfo.
 * Both functions are given fixed texts, so the results do not depend on the machine; the clock is
 * also read without an argument and compared with what this machine's own file offers.
 */
#include "platform/registry/ProcessorIdentifier.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

// The first processor's entry ends at the blank line, so the AMD text gives stepping 0, not the 9
// of processor 1, and the ARM model name after the blank line is not used. Without family, model
// and stepping the model name serves, and without that the machine name. Intel on i686 is
// described as x86, not Intel64.
TEST(ProcessorIdentifierTest, DescribesTheFirstProcessor) {
    const char* const amd =
        "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 23\nmodel\t\t: 49\n"
        "model name\t: AMD EPYC\nstepping\t: 0\n\nprocessor\t: 1\nstepping\t: 9\n";
    const char* const intel =
        "vendor_id : GenuineIntel\ncpu family : 6\nmodel : 158\nstepping : 10\n";
    const char* const arm = "processor : 0\nBogoMIPS : 50.00\n\nmodel name : ARMv8 Processor\n";
    struct Case {
        const char* cpuinfo;
        const char* machine;
        const char* expected;
    } const cases[] = {
        {amd, "x86_64", "AMD64 Family 23 Model 49 Stepping 0"},
        {intel, "x86_64", "Intel64 Family 6 Model 158 Stepping 10"},
        {intel, "i686", "x86 Family 6 Model 158 Stepping 10"},
        {"model name : Some CPU\n", "riscv64", "Some CPU"},
        {arm, "aarch64", "aarch64"},
        {"", "aarch64", "aarch64"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ProcessorIdentifier(test.cpuinfo, test.machine), test.expected) << test.cpuinfo;
    }
}

// The clock is the first processor's "cpu MHz", rounded; 0 where the text gives none.
TEST(ProcessorIdentifierTest, ReadsTheFirstProcessorsClock) {
    // 2399.5 rounds up to 2400. A word, a negative number and 1e20, which is too large for
    // uint32_t, count as no clock.
    const struct Case {
        const char* cpuinfo;
        uint32_t expected;
    } cases[] = {
        {"processor\t: 0\nmodel name\t: AMD EPYC\ncpu MHz\t\t: 2096.020\n\n"
         "processor\t: 1\ncpu MHz\t\t: 3400.000\n",
         2096},
        {"cpu MHz : 2399.5\n", 2400},
        {"cpu MHz : 800\n", 800},
        {"processor : 0\nBogoMIPS : 50.00\n", 0},
        {"cpu MHz : unknown\n", 0},
        {"cpu MHz : -5\n", 0},
        {"cpu MHz : 1e20\n", 0},
        {"", 0},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ProcessorMegahertz(test.cpuinfo), test.expected) << test.cpuinfo;
    }
}

// On this machine: a clock wherever /proc/cpuinfo gives one.
TEST(ProcessorIdentifierTest, GivesThisMachinesClock) {
    // If the file cannot be opened the text stays empty, and the test then expects a clock of 0.
    std::ifstream file("/proc/cpuinfo");
    const std::string cpuinfo((std::istreambuf_iterator<char>(file)), {});
    if (cpuinfo.find("cpu MHz") == std::string::npos) {
        EXPECT_EQ(ProcessorMegahertz(), 0u);
    } else {
        EXPECT_GT(ProcessorMegahertz(), 0u);
    }
}

}  // namespace
}  // namespace platform
