#pragma once

// The end of a started program on a console event, or on the loss of its display: the windowed
// hosts end on one signal, their runs as on a cancel, asking nothing.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDirectory.h"
#include "support/VirtualScreen.h"

// The console events, each of which ends a windowed host.
struct ConsoleEvent {
    const char* name;
    int signal;
};

inline constexpr ConsoleEvent kConsoleEvents[] = {
    {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

// A host ends on one signal well within the 6 s that a cancel waits for a run that does not stop
// (and the 10 s after which a host ends a run that does not end); the margin is for a sanitizer
// program's leak check as it ends on a loaded machine.
inline constexpr std::chrono::seconds kSignalEndsAHostWithin{4};

inline void PrintTo(const ConsoleEvent& event, std::ostream* out) {
    *out << event.name;
}

// The name a parameterised test's case takes from its parameter's `name`.
struct ParamName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return std::string(info.param.name);
    }
};

// A script that writes its file `ready` and then waits in a message box; it logs "answered"
// only once the box has been answered.
inline std::string WriteScriptWaitingInABox(const TempDirectory& directory) {
    return directory.Write("box.frk", "LIST READY = \"ready\";\nEXPORT READY TO \"" +
                                          directory.Path("ready") +
                                          "\";\nLOG \"waiting in the box\" NOTE POPUP;\n"
                                          "LOG \"answered\";\n");
}

// The test's environment for a program on Qt's offscreen platform, whose leak check takes the
// suppressions of the file: the raster engine's pooled threads may still be ending as the
// program ends, their per-thread data then unseen by the leak check.
class OffscreenProgramEnvironment : public StartedProgramEnvironment {
public:
    explicit OffscreenProgramEnvironment(const std::string& leakSuppressions)
        : StartedProgramEnvironment(
              {"QT_QPA_PLATFORM=offscreen", "LSAN_OPTIONS=suppressions=" + leakSuppressions}) {}
};

// Waits until the file holds the text; false when it does not within the limit.
inline bool WaitForFileText(const std::string& path, const std::string& text,
                            std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ReadFileBytes(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Sends the program one signal: its exit code once it has ended within the limit (128 and the
// number of a signal that ended it), none when it has not.
inline std::optional<int> EndBySignal(StartedProgram& program, int signal,
                                      std::chrono::seconds limit) {
    if (!program.Signal(signal)) {
        return std::nullopt;
    }
    return program.WaitForExit(limit);
}

// Once the program's run waits in the box of WriteScriptWaitingInABox, one signal ends the
// program as a program that the signal ended, within the bound, and its run as on a cancel:
// the log has the cancel's and the end's lines, and the box was never answered.
inline void ExpectTheSignalEndsTheRunInItsBox(StartedProgram& program,
                                              const TempDirectory& directory,
                                              const std::string& log, int signal) {
    ASSERT_TRUE(program.IsStarted());
    ASSERT_TRUE(WaitForFileText(directory.Path("ready"), "ready", std::chrono::seconds(120)))
        << "running: " << program.IsRunning();

    const std::optional<int> exitCode = EndBySignal(program, signal, kSignalEndsAHostWithin);
    ASSERT_TRUE(exitCode.has_value()) << "the program stayed up";
    EXPECT_EQ(*exitCode, 128 + signal);
    const std::string written = ReadFileBytes(log);
    EXPECT_NE(written.find("PROGRAM INTERRUPTED: Cancelled by user"), std::string::npos) << written;
    EXPECT_NE(written.find("End of Frelk execution"), std::string::npos) << written;
    EXPECT_EQ(written.find("answered"), std::string::npos) << written;
}

// A script that writes its file `ready` and then loops without end, showing nothing.
inline std::string WriteScriptLooping(const TempDirectory& directory) {
    return directory.Write("loop.frk", "LIST READY = \"ready\";\nEXPORT READY TO \"" +
                                           directory.Path("ready") +
                                           "\";\nN = 0;\nWHILE TRUE;\n  N = N + 1;\nWEND;\n");
}

// A run that a host starts, named for the test's name, how its script is written, and the title
// of the window it waits in, if any.
struct RunUp {
    const char* name;
    std::string (*write)(const TempDirectory& directory);
    const char* shown;
};

// A run waiting in a message box, and one in a loop that shows nothing.
inline const RunUp kRunsUp[] = {{"box", &WriteScriptWaitingInABox, "Frelk message"},
                                {"loop", &WriteScriptLooping, nullptr}};

// Once the program's run is up (its file `ready` written, its window shown), the virtual X server
// ends, as one that dies does: the program ends as on a console event, its run cancelled with the
// cancel's and the end's lines in its log, with exit 1 and a line on its standard error that names
// the program and the lost display, within the bound of a signal's end.
inline void ExpectALostDisplayEndsTheRun(VirtualScreen& screen, StartedProgram& program,
                                         const RunUp& run, const TempDirectory& directory,
                                         const std::string& log, const std::string& errors,
                                         const std::string& name) {
    ASSERT_TRUE(program.IsStarted());
    ASSERT_TRUE(WaitForFileText(directory.Path("ready"), "ready", std::chrono::seconds(120)))
        << "running: " << program.IsRunning() << ReadFileBytes(errors);
    if (run.shown != nullptr) {
        ASSERT_FALSE(screen.WaitForWindow(run.shown).empty());
    }

    ASSERT_TRUE(screen.EndServer());
    const std::optional<int> exitCode = program.WaitForExit(kSignalEndsAHostWithin);
    ASSERT_TRUE(exitCode.has_value()) << "the program stayed up";
    EXPECT_EQ(*exitCode, 1);
    EXPECT_NE(ReadFileBytes(errors).find(name + ": the display is lost ("), std::string::npos)
        << ReadFileBytes(errors);
    const std::string written = ReadFileBytes(log);
    EXPECT_NE(written.find("PROGRAM INTERRUPTED: Cancelled by user"), std::string::npos) << written;
    EXPECT_NE(written.find("End of Frelk execution"), std::string::npos) << written;
    EXPECT_EQ(written.find("answered"), std::string::npos) << written;
}

// The virtual X server ends while the program's window is up: the program ends with exit 1 and
// a line on its standard error that names it and the lost display, within the bound of a
// signal's end.
inline void ExpectALostDisplayEndsTheProgram(VirtualScreen& screen, StartedProgram& program,
                                             const std::string& errors, const std::string& name) {
    ASSERT_TRUE(screen.EndServer());
    const std::optional<int> exitCode = program.WaitForExit(kSignalEndsAHostWithin);
    ASSERT_TRUE(exitCode.has_value()) << name << " stayed up";
    EXPECT_EQ(*exitCode, 1);
    EXPECT_NE(ReadFileBytes(errors).find(name + ": the display is lost ("), std::string::npos)
        << ReadFileBytes(errors);
}
