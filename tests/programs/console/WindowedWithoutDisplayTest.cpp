// Every program that opens a window ends with a clear error where there is no display, rather
// than being ended by the window toolkit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

// The test's environment without the variables through which a display is found.
std::vector<char*> EnvironmentWithoutDisplay() {
    std::vector<char*> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            variable.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            kept.push_back(*entry);
        }
    }
    kept.push_back(nullptr);
    return kept;
}

}  // namespace

TEST(WindowedWithoutDisplay, EveryWindowedProgramEndsWithItsReason) {
    const TempDirectory directory;
    std::vector<char*> environment = EnvironmentWithoutDisplay();
    const struct {
        const char* name;
        const char* path;
    } programs[] = {{"FrelkWin", FRELK_WIN_PROGRAM},
                    {"FrelkApp", FRELK_APP_PROGRAM},
                    {"FrelkConsole", FRELK_CONSOLE_PROGRAM},
                    {"Mornik", MORNIK_PROGRAM}};
    for (const auto& program : programs) {
        const ProgramRun run = RunProgram(directory, program.path, {program.name}, "/dev/null",
                                          std::chrono::seconds(60), environment.data());
        EXPECT_EQ(run.exitCode, 1) << program.name << ": " << run.err;
        EXPECT_EQ(run.err, std::string(program.name) +
                               ": cannot open the window: no display (DISPLAY, WAYLAND_DISPLAY "
                               "and QT_QPA_PLATFORM are not set)\n")
            << program.name;
    }
}
