// Every program that opens a window ends with a clear error where there is no display, or where
// the display it is given cannot be reached, rather than being ended by the window toolkit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

// A display number that no X server serves.
constexpr const char* kUnservedDisplay = ":64999";

// The test's environment without the variables through which a display is found, with the
// settings ("NAME=value") added.
class EnvironmentWithout {
public:
    // Builds the null-terminated array that a started program takes as its environment. The
    // settings are copied into the object first, because the array holds bare pointers into their
    // text.
    explicit EnvironmentWithout(const std::vector<std::string>& settings) : settings(settings) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view variable(*entry);
            // Searching backwards from position 0 matches only at the start of the entry, so
            // "DISPLAY=" does not catch "WAYLAND_DISPLAY=:0", which needs its own test. The equals
            // sign keeps longer names that merely begin alike.
            if (variable.rfind("DISPLAY=", 0) != 0 && variable.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                variable.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
                variable.rfind("XDG_SESSION_TYPE=", 0) != 0) {
                // The entry still belongs to the process environment; only its pointer is stored.
                kept.push_back(*entry);
            }
        }
        // The parameter hides the member of the same name. Pointing into the member, not the
        // caller's vector, keeps the text alive as long as this object.
        for (std::string& setting : this->settings) {
            kept.push_back(setting.data());
        }
        kept.push_back(nullptr);
    }

    // The array is valid only while this object lives.
    char* const* Get() const { return kept.data(); }

private:
    std::vector<std::string> settings;
    std::vector<char*> kept;
};

struct DisplayCase {
    const char* name;
    std::vector<std::string> settings;
    // The text expected between the parentheses of the error message.
    std::string reason;
};

}  // namespace

TEST(WindowedWithoutDisplay, EveryWindowedProgramEndsWithItsReason) {
    const TempDirectory directory;
    // Nothing is created at this path, hence the "No such file or directory" expected below.
    const std::string missingSocket = directory.Path("wayland-nobody");
    const DisplayCase cases[] = {
        {"no variable", {}, "DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set"},
        {"unserved X display",
         {std::string("DISPLAY=") + kUnservedDisplay},
         std::string("cannot connect to the X display \"") + kUnservedDisplay + "\""},
        {"X platform chosen",
         {std::string("DISPLAY=") + kUnservedDisplay, "QT_QPA_PLATFORM=xcb"},
         std::string("cannot connect to the X display \"") + kUnservedDisplay + "\""},
        {"unreadable DISPLAY", {"DISPLAY=nowhere"}, "DISPLAY \"nowhere\" names no X display"},
        {"unserved Wayland display",
         {"WAYLAND_DISPLAY=" + missingSocket},
         "cannot connect to the Wayland display \"" + missingSocket +
             "\": No such file or directory"},
    };
    const struct {
        const char* name;
        const char* path;
    } programs[] = {{"FrelkWin", FRELK_WIN_PROGRAM},
                    {"FrelkApp", FRELK_APP_PROGRAM},
                    {"FrelkConsole", FRELK_CONSOLE_PROGRAM},
                    {"Mornik", MORNIK_PROGRAM}};
    for (const DisplayCase& display : cases) {
        // Built once for each case and kept alive through the runs of all four programs.
        const EnvironmentWithout environment(display.settings);
        for (const auto& program : programs) {
            const ProgramRun run = RunProgram(directory, program.path, {program.name}, "/dev/null",
                                              std::chrono::seconds(60), environment.Get());
            EXPECT_EQ(run.exitCode, 1) << display.name << ", " << program.name << ": " << run.err;
            // The whole error output is compared, so an extra line from the window toolkit would
            // fail too. With DISPLAY=nowhere, Mornik must print just: Mornik: cannot open the
            // window: no display (DISPLAY "nowhere" names no X display).
            EXPECT_EQ(run.err, std::string(program.name) +
                                   ": cannot open the window: no display (" + display.reason +
                                   ")\n")
                << display.name;
        }
    }
}
