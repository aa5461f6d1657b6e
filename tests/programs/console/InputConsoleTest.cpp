// INPUT and the value prompt in a console run: the runner asks on standard input, from a file
// and from a pseudo-terminal, where a password's typing is not echoed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace {

using testing::HasSubstr;

const std::string kRunner = FRELK_PROGRAM;

class InputConsoleTest : public testing::Test {
protected:
    void SetUp() override { setenv("FRELK_REGISTRY", directory.Path("registry").c_str(), 1); }
    void TearDown() override { unsetenv("FRELK_REGISTRY"); }

    // Runs the script with the answers as standard input.
    ProgramRun Run(const std::string& script, const std::string& answers) const {
        Write("script.frk", script);
        Write("answers.txt", answers);
        return RunProgram(directory, kRunner, {"Frelk", "-q", "@" + directory.Path("script.frk")},
                          directory.Path("answers.txt"), std::chrono::seconds(60));
    }
    void Write(const char* name, const std::string& text) const {
        std::ofstream(directory.Path(name)) << text;
    }

    TempDirectory directory;
};

TEST_F(InputConsoleTest, EachItemIsAskedWithItsDefaultAndTheAnswersAreStored) {
    const ProgramRun run =
        Run("N = \"Smith\"; E = \"\"; F = \"no\"; K = \"x\";"
            "L = \"red\"; L(2) = \"green\"; L(3) = \"blue\"; P = \"green\"; Q = \"blue\";"
            "M = \"blue\"; M(2) = \"red\"; C = \"\";\n"
            "INPUT TITLE \"Settings\"; INPUT TEXT \"Answer\\nthe questions.\";"
            "INPUT TEXT \"Read this first.\\nThen answer every question below, one after "
            "another, each on its own line please.\";"
            "INPUT EDIT N \"Name:\"; INPUT EDIT E \"\"; INPUT FLAG F \"Verbose\";"
            "INPUT FLAG K \"Keep\"; INPUT SELECT P \"Colour:\" FROM L RADIO;"
            "INPUT SELECT Q \"Other\" FROM L; INPUT SELECT R \"Last\" FROM L;"
            "INPUT SELECT M \" Colours : \" FROM L LIST MANY;"
            "INPUT SELECT C \"Combo\" FROM L COMBO; INPUT NOW;\n"
            "LOG \"N=\" & N & \" E=\" & E & \" F=\" & F & \" K=\" & K & \" P=\" & P & \" Q=\" & Q &"
            "\" R=\" & R;"
            "LOG \"M=\" & M(1) & \",\" & M(2) & \",\" & M(3) & \",\" & M(4) & \" C=\" & C;\n",
            "\ntyped\nn\nyes\n0\n7\n3\n3, 1 ,3 0 2\n\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // A text is cut at its line ends, and a line longer than 72 characters at its last blank
    // before them.
    EXPECT_THAT(run.out, HasSubstr("Settings\nAnswer\nthe questions.\nRead this first.\n"
                                   "Then answer every question below, one after another, each "
                                   "on its own\nline please.\n"));
    EXPECT_THAT(run.out, HasSubstr("Name (Smith): Enter value: Verbose (TRUE): Keep (TRUE): "));
    EXPECT_THAT(run.out, HasSubstr("Colour value(s):\n   1=red\n   2=green\n   3=blue\n"
                                   "Colour (2): "));
    EXPECT_THAT(run.out, HasSubstr("Other (3): "));
    EXPECT_THAT(run.out, HasSubstr("Last (1): "));
    EXPECT_THAT(run.out, HasSubstr("Colours [multiple selections allowed] (1 3): "));
    EXPECT_THAT(run.out, HasSubstr("Combo (red): "));
    EXPECT_THAT(run.out, HasSubstr("N=Smith E=typed F=FALSE K=TRUE P=red Q=blue R=blue\n"));
    // A 0 ends the numbers of a multiple choice.
    EXPECT_THAT(run.out, HasSubstr("M=blue,red,blue, C=red\n"));
}

// A flag shows FALSE for an empty value, FALSE or 0, else TRUE; an empty answer keeps that, and
// an answer of blanks, FALSE, 0, N or F (in any case) makes it FALSE, any other TRUE.
TEST_F(InputConsoleTest, FlagsShowAndTakeTheirValues) {
    const ProgramRun run =
        Run("A = \"\"; B = \"false\"; C = \"0\"; D = \"1\"; E = \"\"; G = \"\"; H = \"\";"
            "K = \"yes\";"
            "INPUT FLAG A \"a\"; INPUT FLAG B \"b\"; INPUT FLAG C \"c\"; INPUT FLAG D \"d\";"
            "INPUT FLAG E \"e\"; INPUT FLAG G \"g\"; INPUT FLAG H \"h\"; INPUT FLAG K \"k\";"
            "INPUT NOW; LOG A & B & C & D & E & G & H & K;",
            "\n\n\nFalse\n0\nf\nt\n   \n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("a (FALSE): b (FALSE): c (FALSE): d (TRUE): e (FALSE): "
                                   "g (FALSE): h (FALSE): k (TRUE): "));
    EXPECT_THAT(run.out, HasSubstr("FALSEFALSEFALSEFALSEFALSEFALSETRUEFALSE\n"));
}

// A line of text is cut when it passes 72 characters: at its last blank within them, else after
// the 72nd; a line of exactly 72 stays whole.
TEST_F(InputConsoleTest, TextLinesAreCutWithinTheirFirst72Characters) {
    const std::string whole = std::string(35, 'a') + " " + std::string(36, 'b');
    const std::string blankAfter72 = std::string(60, 'c') + " " + std::string(11, 'd') + " e";
    const std::string word = std::string(80, 'f');
    const ProgramRun run = Run("INPUT TEXT \"" + whole + "\\n" + blankAfter72 + "\\n" + word +
                                   "\\n" + whole + "\"; INPUT NOW;",
                               "");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr(whole + "\n" + std::string(60, 'c') + "\n" +
                                   std::string(11, 'd') + " e\n" + std::string(72, 'f') + "\n" +
                                   std::string(8, 'f') + "\n" + whole + "\n"));
}

// The variables of the items count as set once INPUT asked for them, even when the answer left
// them empty: reading them later asks nothing.
TEST_F(InputConsoleTest, VariablesThatInputAskedForAreNotAskedForAgain) {
    const ProgramRun run =
        Run("L = \"x\"; INPUT EDIT U \"Name\"; INPUT SELECT W \"Pick\" FROM L;"
            "INPUT SELECT X \"Other\" FROM S; INPUT NOW; LOG \"[\" & U & \"|\" & W & \"|\" & X & S "
            "& \"]\";",
            "\n9\n\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("Other (1): [||]\n"));
    EXPECT_EQ(run.out.find("Frelk Input"), run.out.rfind("Frelk Input")) << run.out;
}

TEST_F(InputConsoleTest, AVariableReadBeforeItWasSetIsAskedFor) {
    const ProgramRun run =
        Run("LOG \"got \" & NEVER; LOG \"again \" & NEVER; INPUT NOW;"
            "K(2) = \"b\"; LOG K(2) & LINES(K); LOG \"done\";",
            "answer\n\nunused\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // An empty answer keeps every line of a variable that element assignments filled.
    EXPECT_THAT(run.out, HasSubstr("Frelk Input\nNEVER: got answer\nagain answer\n"
                                   "Frelk Input\nK: b2\ndone\n"));
}

// Starts the runner on a pseudo-terminal, types the lines once it asks, and returns all it
// showed on the terminal.
std::string RunOnTerminal(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& lines) {
    int terminal = -1;
    int device = -1;
    if (openpty(&terminal, &device, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_adddup2(&actions, device, target);
    }
    posix_spawn_file_actions_addclose(&actions, terminal);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error = posix_spawn(&child, kRunner.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(device);
    if (error != 0) {
        close(terminal);
        throw std::runtime_error("cannot start the runner");
    }
    std::string shown;
    size_t typed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            char buffer[512];
            const ssize_t count = read(terminal, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            shown.append(buffer, static_cast<size_t>(count));
        }
        // Each line is typed once the question before it is on the terminal.
        if (typed < lines.size() && shown.rfind(": ") != std::string::npos && shown.size() >= 2 &&
            shown.compare(shown.size() - 2, 2, ": ") == 0) {
            const std::string line = lines[typed++] + "\n";
            if (write(terminal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                break;
            }
        }
    }
    close(terminal);
    ExitCodeOf(WaitForChild(child, std::chrono::seconds(10)));
    return shown;
}

// A FILE field is never a password field.
TEST_F(InputConsoleTest, APasswordTypedOnATerminalIsNotEchoed) {
    Write("script.frk",
          "P = \"\"; N = \"\"; F = \"\"; INPUT EDIT N \"Name\"; INPUT EDIT P \"Password\" PASSWORD;"
          "INPUT EDIT F \"File\" FILE PASSWORD; INPUT NOW; LOG \"[\" & N & \"/\" & P & \"]\";");
    const std::string shown = RunOnTerminal({"Frelk", "-q", "@" + directory.Path("script.frk")},
                                            {"visible", "s3cret", "run.log"});
    EXPECT_THAT(shown, HasSubstr("Name: visible"));
    EXPECT_THAT(shown, HasSubstr("File: run.log"));
    EXPECT_THAT(shown, HasSubstr("[visible/s3cret]"));
    EXPECT_EQ(shown.find("s3cret"), shown.find("[visible/s3cret]") + 9) << shown;
}

}  // namespace
