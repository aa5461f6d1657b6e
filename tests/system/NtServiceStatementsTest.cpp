#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "platform/services/ServiceManager.h"
#include "support/TemporaryRegistry.h"

namespace {

// Runs that define services without a name at the same time define every one: a generated name
// that another run takes first is passed over for the next free one.
TEST(NtServiceStatements, RunsThatDefineServicesAtOnceDefineThemAll) {
    constexpr int kRuns = 3;
    constexpr int kServicesEach = 30;
    TemporaryRegistry registry;
    std::vector<std::string> failures(kRuns);
    std::vector<std::thread> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.emplace_back([&, run] {
            InterpreterCoreScript script;
            const std::string statements = "F = \"\"; FOR I = 1 TO " +
                                           std::to_string(kServicesEach) +
                                           "; NTSERVICE DEFINE \"Run " + std::to_string(run) +
                                           " \" & I COMMAND \"/bin/true\" STATUS S; IF S <> \"OK\" "
                                           "THEN F = F & S & \"|\"; NEXT;";
            failures[run] = script.Evaluate(statements, "F");
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    for (const std::string& failed : failures) {
        EXPECT_EQ(failed, "");
    }
    EXPECT_EQ(platform::ServiceManager::List().size(), size_t{kRuns * kServicesEach});
}

}  // namespace
