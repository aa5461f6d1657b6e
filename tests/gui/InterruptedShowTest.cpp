// A console interrupt while a script's dialog is up under `Frelk -w`: the run ends with its
// lines, and the window toolkit, whose thread drew the dialog, says nothing as the program ends.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/TempDirectory.h"
#include "support/VirtualScreen.h"

namespace {

// Runs the real program on a virtual X server and sends it a signal once its dialog is up, then
// judges the run by its exit code, its log and its error output. Both files are read only after
// the exit, when their content is final.
TEST(InterruptedShow, AnInterruptedDialogEndsTheRunAndTheToolkitSaysNothing) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const TempDirectory directory;
    const std::string script = directory.Write(
        "edit.frk",
        "OBJ CREATE O POOL \"P\";\nOBJ SET O FIELD \"NAME\" TO \"x\";\n"
        "LIST D = \"FRAME TITLE=Edited NAME=MAIN\", \"TEXTFIELD FIELD=NAME\",\n"
        "  \"BUTTON LABEL=Done EXIT\";\nOBJ EDIT O DIALOG D STATUS S;\nLOG \"edited \" & S;\n");
    // Locals go in reverse order: the program first, then the screen, then the directory that
    // holds their files.
    const std::string log = directory.Path("run.log");
    const std::string errors = directory.Path("errors");
    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::unique_ptr<StartedProgram> program =
        screen.Start({FRELK_PROGRAM, "-w", "+" + log, "@" + script}, errors);
    // Without this wait the signal could arrive before the dialog exists and test some other
    // moment.
    ASSERT_FALSE(screen.WaitForWindow("Edited").empty());

    ASSERT_TRUE(program->Signal(SIGINT));
    const std::optional<int> exitCode = program->WaitForExit(std::chrono::seconds(20));
    // Must stop the test here, as an empty result is dereferenced next.
    ASSERT_TRUE(exitCode.has_value()) << "the run was held";
    EXPECT_EQ(*exitCode, 1);
    const std::string written = ReadFileBytes(log);
    EXPECT_NE(written.find("PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*"), std::string::npos)
        << written;
    // The script logs this word only after OBJ EDIT returns; the title's capital E does not match.
    EXPECT_EQ(written.find("edited"), std::string::npos) << written;
    const std::string said = ReadFileBytes(errors);
    // Qt's warnings about objects and timers used from the wrong thread start with this class
    // name.
    EXPECT_EQ(said.find("QObject"), std::string::npos) << said;
}

}  // namespace
