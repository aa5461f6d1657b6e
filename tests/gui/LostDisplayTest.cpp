// A script's windows under `Frelk -w` on an X server that ends while one is shown: the statement
// under way fails, and so does every later window statement, while the run goes on where it can
// (LOG POPUP writes its line alone) and ends with its lines; the toolkit never holds the run.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/TempDirectory.h"
#include "support/VirtualScreen.h"

namespace {

struct LostCase {
    const char* name;
    const char* script;
    // The title of the window up when the server ends.
    const char* shown;
    // Written before the run stops, and never.
    const char* written;
    const char* notWritten;
};

class LostDisplay : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostDisplay, TheWindowStatementFailsAndTheRunEndsWithItsLines) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const TempDirectory directory;
    const std::string script = directory.Write("lost.frk", GetParam().script);
    const std::string log = directory.Path("run.log");
    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::unique_ptr<StartedProgram> program =
        screen.Start({FRELK_PROGRAM, "-w", "+" + log, "@" + script});
    ASSERT_FALSE(screen.WaitForWindow(GetParam().shown).empty());

    ASSERT_TRUE(screen.EndServer());
    // A run ends within a second of its stop; the margin is a sanitizer program's end.
    const std::optional<int> exitCode = program->WaitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(exitCode.has_value()) << "the run was held";
    EXPECT_EQ(*exitCode, 1);
    const std::string written = ReadFileBytes(log);
    EXPECT_NE(written.find(GetParam().written), std::string::npos) << written;
    EXPECT_NE(written.find("PROGRAM INTERRUPTED: Cannot show windows: the display is lost ("),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("End of Frelk execution"), std::string::npos) << written;
    EXPECT_EQ(written.find(GetParam().notWritten), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(
    Shows, LostDisplay,
    ::testing::Values(LostCase{"tree",
                               "TREE \"t\" TITLE \"Places\";\nTREE \"t\" ADD \"World\";\n"
                               "TREE \"t\" SHOW;\nLOG \"after the tree\";\n",
                               "Places", "Start of Frelk execution", "after the tree"},
                      LostCase{"popup",
                               "LOG \"in the box\" POPUP;\nLOG \"after the box\";\n"
                               "CLIPBOARD READ R;\nLOG \"after the clipboard\";\n",
                               "Frelk message", "after the box", "after the clipboard"}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

}  // namespace
