#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "platform/SystemError.h"
#include "platform/registry/RegistryKey.h"
#include "support/TempDirectory.h"

namespace {

// Every test works on a registry of its own.
class SystemStatements : public ::testing::Test {
protected:
    SystemStatements() { setenv("FRELK_REGISTRY", (registry.Root() + "/registry").c_str(), 1); }
    ~SystemStatements() override { unsetenv("FRELK_REGISTRY"); }

    // Runs statements written on several lines, as the command line takes them: on one.
    int32_t Run(std::string statements) {
        std::replace(statements.begin(), statements.end(), '\n', ' ');
        return script.Run(statements.c_str());
    }

    TempDirectory registry;
    InterpreterCoreScript script;
};

TEST_F(SystemStatements, MultiStringValuesGiveOneLinePerString) {
    ASSERT_EQ(Run(R"(
        K = "HKEY_CURRENT_USER\Software\Test";
        L = "one"; L(2) = "two"; L(3) = "three";
        REGISTRY SET K VALUE "m" FORMAT "MULTI_SZ" FROM LIST(L);
        REGISTRY GET K VALUE "m" INTO M FORMAT F;
        REGISTRY SET K VALUE "s" FORMAT "multi_sz" FROM "single";
        REGISTRY GET K VALUE "s" INTO S;
        REGISTRY SET K & "\x" FROM "";
        REGISTRY SET K & "\Y" FROM "";
        REGISTRY GET K KEYS INTO N STATUS T;
        REGISTRY GET K & "\x" KEYS INTO E STATUS T2;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("M"), "one|two|three");
    EXPECT_EQ(script.Lines("F"), "MULTI_SZ");
    EXPECT_EQ(script.Lines("S"), "single");
    EXPECT_EQ(script.Lines("N"), "x|Y");
    EXPECT_EQ(script.Lines("E"), "");
    EXPECT_EQ(script.Lines("T2"), "OK");
}

// A MULTI_SZ value ends at its first empty string, so a list with an empty line anywhere is
// refused, with or without STATUS, and the value keeps what it held. An empty list is no empty
// string: it is written and read back empty.
TEST_F(SystemStatements, MultiStringValuesRefuseListsWithEmptyLines) {
    const std::pair<const char*, const char*> lists[] = {
        {R"(LIST L = "", "b";)", "Line 1 of L is empty, which a MULTI_SZ value cannot hold"},
        {R"(LIST L = "a", "", "b";)", "Line 2 of L is empty, which a MULTI_SZ value cannot hold"},
        {R"(LIST L = "a", "b", "";)", "Line 3 of L is empty, which a MULTI_SZ value cannot hold"},
        {R"(LIST L = "";)", "Line 1 of L is empty, which a MULTI_SZ value cannot hold"},
        {R"(L = "";)", "OK"},
    };
    for (const auto& [list, status] : lists) {
        ASSERT_EQ(Run(std::string(R"(
            K = "HKEY_CURRENT_USER\Software\Test";
            LIST KEPT = "kept", "before";
            REGISTRY SET K VALUE "m" FORMAT "MULTI_SZ" FROM LIST(KEPT);
            REGISTRY SET K VALUE "q" FORMAT "MULTI_SZ" FROM LIST(KEPT);
        )") + list + R"(
            REGISTRY SET K VALUE "m" FORMAT "MULTI_SZ" FROM LIST(L) STATUS S;
            REGISTRY SET K VALUE "q" FORMAT "MULTI_SZ" FROM LIST(L);
            REGISTRY GET K VALUE "m" INTO M;
            REGISTRY GET K VALUE "q" INTO Q;
        )"),
                  0)
            << script.message.GetText();
        const bool written = std::string(status) == "OK";
        EXPECT_EQ(script.Lines("S"), status) << list;
        EXPECT_EQ(script.Lines("M"), written ? "" : "kept|before") << list;
        EXPECT_EQ(script.Lines("Q"), written ? "" : "kept|before") << list;
    }
}

// GET gives a DWORD back as a signed 32-bit number, so SET writes only what comes back the same:
// the ends of that range round-trip, while a number beyond it, a fraction, an exponent form and a
// text without a number are refused, never written changed, and the value keeps what it held.
TEST_F(SystemStatements, DwordValuesRoundTripOrAreRefused) {
    ASSERT_EQ(Run(R"(
        K = "HKEY_CURRENT_USER\Software\Test";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "2147483647" STATUS S;
        REGISTRY GET K VALUE "d" INTO HIGH;
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "-2147483648" STATUS S;
        REGISTRY GET K VALUE "d" INTO LOW;
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "7" STATUS S;
        R = "";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "4294967295" STATUS T; R = R & T & "|";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "3000000000" STATUS T; R = R & T & "|";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "2147483648" STATUS T; R = R & T & "|";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "1.5" STATUS T; R = R & T & "|";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "2E3" STATUS T; R = R & T & "|";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "1E400" STATUS T; R = R & T & "|";
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "abc" STATUS T; R = R & T & "|";
        FOR V IN "0x10", "12abc", "1,000", "", " ";
          REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM V STATUS T; R = R & T & "|";
        NEXT;
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM " -0 " STATUS Z;
        REGISTRY GET K VALUE "d" INTO ZERO;
        REGISTRY SET K VALUE "d" FORMAT "DWORD" FROM "7" STATUS S;
        REGISTRY GET K VALUE "d" INTO D;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("S"), "OK");
    EXPECT_EQ(script.Lines("HIGH"), "2147483647");
    EXPECT_EQ(script.Lines("LOW"), "-2147483648");
    std::string refusals;
    for (int i = 0; i < 12; ++i) {
        refusals += "Value does not fit a DWORD|";
    }
    EXPECT_EQ(script.Lines("R"), refusals);
    EXPECT_EQ(script.Lines("Z"), "OK");
    EXPECT_EQ(script.Lines("ZERO"), "0");
    EXPECT_EQ(script.Lines("D"), "7");
}

// Values of types that no statement writes, as other programs leave them, are named by type.
TEST_F(SystemStatements, RegistryGetNamesTheTypesOfValuesOthersWrote) {
    bool created = false;
    platform::RegistryKey key = platform::RegistryKey::Create(platform::RegistryHive::kCurrentUser,
                                                              "Software\\Types", "", created);
    const std::pair<const char*, uint32_t> values[] = {
        {"big", 5}, {"link", 6}, {"resources", 8}, {"none", 0}, {"quad", 11}};
    for (const auto& [name, type] : values) {
        key.SetValue(name, type, std::string(4, '\1'));
    }
    ASSERT_EQ(Run(R"(
        FOR N IN "big", "link", "resources", "none", "quad";
            REGISTRY GET "HKEY_CURRENT_USER\Software\Types" VALUE N FORMAT F;
            T = T & F & "|";
        NEXT;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("T"), "DWORD|LINK|RESOURCE_LIST|NONE|NONE|");
}

// REGSAVE keeps each named variable in the profile section: the variable takes the value kept
// there (none is kept for A) and its later values are written back.
TEST_F(SystemStatements, RegsaveKeepsTheNamedVariablesInTheProfile) {
    ASSERT_EQ(Run(R"(
        K = "HKEY_CURRENT_USER\Software\Kelvaro\Frelk\Kept";
        REGISTRY SET K VALUE "B" FROM "stored";
        A = "own";
        REGSAVE A, B KEY " Kept ";
        A1 = A; B1 = B;
        A = "first"; B = "second"; B(2) = "not kept";
        REGISTRY GET K VALUE "A" INTO RA;
        REGISTRY GET K VALUE "B" INTO RB;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("A1"), "");
    EXPECT_EQ(script.Lines("B1"), "stored");
    EXPECT_EQ(script.Lines("RA"), "first");
    EXPECT_EQ(script.Lines("RB"), "second");
}

TEST_F(SystemStatements, ExecOutputLinesAreExact) {
    ASSERT_EQ(Run(R"(
        Q = CHR(34);
        EXEC "printf " & Q & "\n\nA\nB\n" & Q OUTPUT O1;
        EXEC "printf " & Q & "A\n\n\nB  \n\n" & Q OUTPUT O2;
        EXEC "printf " & Q & "A\r\nB" & Q OUTPUT O3;
        EXEC "true" OUTPUT O4 STATUS S4;
        I = "first"; I(2) = "second";
        EXEC "sh -c " & Q & "read a; read b; read c; echo $b-$a-$c." & Q INPUT I OUTPUT O5;
        EXEC "printf " & Q & " \nA\n \n\t\nB\n" & Q OUTPUT O6;
        EXEC "printf " & Q & "A\n \n\t" & Q OUTPUT O7;
        EXEC "printf " & Q & "A\n\n \t" & Q OUTPUT O8;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("O1"), "A|B");
    EXPECT_EQ(script.Lines("O2"), "A|||B|");
    EXPECT_EQ(script.Lines("O3"), "A|B");
    EXPECT_EQ(script.Lines("O4"), "");
    EXPECT_EQ(script.Lines("S4"), "0");
    EXPECT_EQ(script.Lines("O5"), "second-first-.");
    // Lines of blanks count as empty lines.
    EXPECT_EQ(script.Lines("O6"), "A|||B");
    // Last lines of blanks, with no line end after them, are kept as empty lines, and so is an
    // empty line before them: only the line that the launcher's end marker begins is dropped.
    EXPECT_EQ(script.Lines("O7"), "A||");
    EXPECT_EQ(script.Lines("O8"), "A||");
}

// A line of a megabyte is ended there and what follows comes as the next line; a line ending
// at the limit leaves no empty line behind.
TEST_F(SystemStatements, ExecEndsOutputLinesAtAMegabyte) {
    ASSERT_EQ(Run(R"(
        Q = CHR(34);
        EXEC "sh -c " & Q & "head -c 1048579 /dev/zero | tr -c x x" & Q OUTPUT O1;
        EXEC "sh -c " & Q & "head -c 1048576 /dev/zero | tr -c x x; echo; echo y" & Q OUTPUT O2;
    )"),
              0)
        << script.message.GetText();
    const auto lineLengths = [this](const char* name) {
        std::vector<size_t> lengths;
        std::istringstream lines(script.Lines(name));
        for (std::string line; std::getline(lines, line, '|');) {
            lengths.push_back(line.size());
        }
        return lengths;
    };
    constexpr size_t kMegabyte = 1024 * 1024;
    EXPECT_EQ(lineLengths("O1"), std::vector<size_t>({kMegabyte, 3}));
    EXPECT_EQ(lineLengths("O2"), std::vector<size_t>({kMegabyte, 1}));
}

// The input is larger than any pipe holds, and the program reads it to its end.
TEST_F(SystemStatements, ExecFeedsLargeInputWithoutHanging) {
    ASSERT_EQ(Run(R"(
        EXEC "seq 100000" OUTPUT L;
        EXEC "wc -l" INPUT L OUTPUT N STATUS S;
        EXEC "head -n 1" INPUT L OUTPUT H STATUS S2;
    )"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Variable("L").GetLineCount(), 100000);
    EXPECT_EQ(script.Lines("N"), "100010");
    EXPECT_EQ(script.Lines("S"), "0");
    EXPECT_EQ(script.Lines("H"), "1");
    EXPECT_EQ(script.Lines("S2"), "0");
}

// The launcher's report is only what it writes last: the end marker, or a first line with the
// error marker, the reason and the end marker with exit code 1. Anything else is the command's
// output. The launcher stands in as a shell script of the install directory.
TEST_F(SystemStatements, ExecTakesOnlyTheLaunchersFinalReport) {
    const std::string stub = registry.Root() + "/stub/";
    mkdir(stub.c_str(), 0700);
    const std::string frame =
        "@@@EXECPROGRAM@ERROR@MARKER\\nX\\nY  \\n@@@EXECPROGRAM@EOF@MARKER\\n";
    // A report is a line or two: sixteen lines after the error marker are the command's output.
    std::string longFrame = "@@@EXECPROGRAM@ERROR@MARKER\\n";
    std::string longLines = "@@@EXECPROGRAM@ERROR@MARKER";
    for (int line = 1; line <= 16; ++line) {
        longFrame += "L\\n";
        longLines += "|L";
    }
    longFrame += "@@@EXECPROGRAM@EOF@MARKER\\n";
    const struct {
        std::string output;
        int exitCode;
        std::string status;
        std::string lines;
    } cases[] = {
        {frame, 1, "XY [any thing]", "X|Y"},
        {frame, 0, "0", "@@@EXECPROGRAM@ERROR@MARKER|X|Y"},
        {"out\\n" + frame, 1, "1", "out|@@@EXECPROGRAM@ERROR@MARKER|X|Y"},
        {frame + "after\\n", 1, "1",
         "@@@EXECPROGRAM@ERROR@MARKER|X|Y|@@@EXECPROGRAM@EOF@MARKER|after"},
        {longFrame, 1, "1", longLines},
        // A launcher that ends without its report keeps the last line it wrote.
        {"out\\nlast", 0, "0", "out|last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::ofstream(stub + "FrelkLaunch", std::ios::trunc)
            << "#!/bin/sh\nprintf '" << c.output << "'\nexit " << c.exitCode << "\n";
        chmod((stub + "FrelkLaunch").c_str(), 0700);
        ASSERT_EQ(script.Run(("K = \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvaro\\Frelk\";"
                              "REGISTRY SET K VALUE \"Installdir\" FORMAT \"EXPAND_SZ\" FROM \"" +
                              registry.Root() +
                              "/%FRELK_TEST_STUB%\";"
                              "ENV SET \"FRELK_TEST_STUB\" TO \"stub\";"
                              "EXEC \"any thing\" OUTPUT O STATUS S;")
                                 .c_str()),
                  0)
            << script.message.GetText();
        EXPECT_EQ(script.Lines("S"), c.status);
        EXPECT_EQ(script.Lines("O"), c.lines);
    }
    // Only an expandable install directory is expanded: a plain one is the directory's own name,
    // and a double quote in it is doubled on the launcher's command line.
    const struct {
        std::string directory;
        std::string installDir;  // the script's expression
        std::string line;
    } plainCases[] = {
        {registry.Root() + "/%FRELK_TEST_STUB%/", "\"" + registry.Root() + "/%FRELK_TEST_STUB%/\"",
         "literal"},
        {registry.Root() + "/quo\"ted/", "\"" + registry.Root() + "/quo\" & CHR(34) & \"ted\"",
         "quoted"},
    };
    for (const auto& c : plainCases) {
        SCOPED_TRACE(c.directory);
        mkdir(c.directory.c_str(), 0700);
        std::ofstream(c.directory + "FrelkLaunch")
            << "#!/bin/sh\nprintf '" << c.line << "\\n@@@EXECPROGRAM@EOF@MARKER\\n'\n";
        chmod((c.directory + "FrelkLaunch").c_str(), 0700);
        ASSERT_EQ(script.Run(("REGISTRY SET \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvaro\\Frelk\" "
                              "VALUE \"Installdir\" FROM " +
                              c.installDir +
                              "; ENV SET \"FRELK_TEST_STUB\" TO \"stub\";"
                              "EXEC \"any thing\" OUTPUT O STATUS S;")
                                 .c_str()),
                  0)
            << script.message.GetText();
        EXPECT_EQ(script.Lines("S"), "0");
        EXPECT_EQ(script.Lines("O"), c.line);
    }
    // An empty install directory leaves the bare launcher name, which the search path finds.
    std::ofstream(stub + "FrelkLaunch", std::ios::trunc)
        << "#!/bin/sh\nprintf 'found\\n@@@EXECPROGRAM@EOF@MARKER\\n'\n";
    const std::string searchPath = std::getenv("PATH");
    setenv("PATH", (stub + ":" + searchPath).c_str(), 1);
    const int ran = script.Run(
        "REGISTRY SET \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvaro\\Frelk\" VALUE \"Installdir\" "
        "FROM \"\";"
        "EXEC \"any thing\" OUTPUT O STATUS S;");
    setenv("PATH", searchPath.c_str(), 1);
    ASSERT_EQ(ran, 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S"), "0");
    EXPECT_EQ(script.Lines("O"), "found");
}

// Whether the process exists and has not ended (an ended one may wait as a zombie for a parent
// that does not collect it).
bool IsRunning(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z';
}

// Marker lines that the program writes are its output, however much follows them; a program
// that it leaves running in the background does not hold EXEC.
TEST_F(SystemStatements, ExecPassesMarkerLinesOfTheProgramOn) {
    ASSERT_EQ(Run(R"(
        Q = CHR(34);
        EXEC "sh -c " & Q & "echo a; echo @@@EXECPROGRAM@EOF@MARKER; echo b" & Q OUTPUT O1;
        EXEC "sh -c " & Q & "echo @@@EXECPROGRAM@ERROR@MARKER; echo b; exit 1" & Q OUTPUT O2 STATUS S2;
        EXEC "sh -c " & Q & "echo @@@EXECPROGRAM@EOF@MARKER; seq 100000" & Q OUTPUT O3;
        EXEC "sh -c " & Q & "echo a; sleep 100 & echo $!" & Q OUTPUT O4 STATUS S4;
    )"),
              0)
        << script.message.GetText();
    // The run ended while the background program still ran: EXEC did not wait for it.
    const pid_t background = std::stoi(script.Variable("O4").GetLineText(2).GetText());
    EXPECT_TRUE(IsRunning(background));
    kill(background, SIGKILL);
    EXPECT_EQ(script.Lines("O1"), "a|@@@EXECPROGRAM@EOF@MARKER|b");
    EXPECT_EQ(script.Lines("O2"), "@@@EXECPROGRAM@ERROR@MARKER|b");
    EXPECT_EQ(script.Lines("S2"), "1");
    EXPECT_EQ(script.Variable("O3").GetLineCount(), 100001);
    EXPECT_STREQ(script.Variable("O3").GetLineText(100001).GetText(), "100000");
    EXPECT_EQ(script.Lines("S4"), "0");
}

// Polls until the file exists; false when the limit passes first.
bool WaitForFile(const std::string& path, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A program started without waiting runs on in a session of its own, out of reach of the
// console's interrupts: the statement returns while the program still waits for the test.
TEST_F(SystemStatements, ExecWithoutWaitingLeavesTheProgramRunningInItsOwnSession) {
    const std::string stat = registry.Path("stat");
    const std::string go = registry.Path("go");
    const std::string done = registry.Path("done");
    const std::string program =
        registry.Write("program.sh", "cat /proc/$$/stat > " + stat + ".tmp && mv " + stat +
                                         ".tmp " + stat + "\nfor i in $(seq 400); do [ -e " + go +
                                         " ] && break; sleep 0.05; done\n"
                                         "[ -e " +
                                         go + " ] && touch " + done + "\n");
    ASSERT_EQ(Run("EXEC \"sh " + program + "\" NOWAIT STATUS S;"), 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S"), "0");
    ASSERT_TRUE(WaitForFile(stat, std::chrono::seconds(20)));
    EXPECT_FALSE(std::filesystem::exists(done));
    // The fields after the name in parentheses: state, parent, process group, session.
    const std::string line = ReadFileBytes(stat);
    const pid_t pid = std::stoi(line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string state;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    fields >> state >> parent >> group >> session;
    EXPECT_EQ(session, pid);
    EXPECT_NE(session, getsid(0));
    std::ofstream(go).close();
    EXPECT_TRUE(WaitForFile(done, std::chrono::seconds(20)));
}

// A command line of more words than a program takes is refused, with the command.
TEST_F(SystemStatements, ExecRefusesACommandOfTooManyWords) {
    std::string command = "true";
    for (int word = 1; word <= 4096; ++word) {
        command += " x";
    }
    ASSERT_EQ(script.Run(("EXEC \"" + command + "\" STATUS S;").c_str()), 0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("S"), "The parameter is incorrect. [" + command + "]");
    // One word fewer is a command line like any other.
    command.resize(command.size() - 2);
    ASSERT_EQ(script.Run(("EXEC \"" + command + "\" STATUS S;").c_str()), 0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("S"), "0");
}

// A program whose end cannot be collected (a host that lets the system reap its children) fails
// the statement with the reason instead of passing for an exit code.
TEST_F(SystemStatements, ExecFailsWhenTheProgramsEndCannotBeCollected) {
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignored, &previous), 0);
    const int result = Run("EXEC \"true\" STATUS S;");
    sigaction(SIGCHLD, &previous, nullptr);
    ASSERT_EQ(result, 0) << script.message.GetText();
    EXPECT_EQ(script.Lines("S"),
              platform::SystemErrorText(platform::SystemErrorFromErrno(ECHILD)) + " [true]");
}

// A stop that comes as EXEC starts its program ends the program at once: the run does not wait
// for it.
TEST_F(SystemStatements, AStopJustBeforeExecEndsItsProgram) {
    script.Before(ActionClassId::ExecAction, [this](ActionEnvironment&) {
        script.RunLanguage().StopProgram(1, "Cancelled by user");
    });
    const auto start = std::chrono::steady_clock::now();
    std::promise<int32_t> result;
    std::thread run([&] { result.set_value(script.Run("EXEC \"sleep 20\" STATUS S;")); });
    std::future<int32_t> ended = result.get_future();
    const bool endedInTime = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    run.join();
    EXPECT_TRUE(endedInTime);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ended.get(), 1);
}

TEST_F(SystemStatements, CurrentdirWithoutStatusStopsTheProgram) {
    EXPECT_EQ(script.Run(R"(CURRENTDIR "/no/such/dir"; R = "not reached";)"), 1);
    EXPECT_STREQ(script.message.GetText(), "No such file or directory: '/no/such/dir'");
}

// The domain of the signed-on user is the computer: its host name, cut to 15 bytes.
TEST_F(SystemStatements, NtDomainIsTheComputerName) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    ASSERT_EQ(script.Run("D = NTDOMAIN; U = NTUSERID;"), 0);
    const std::string user = script.Variable("U").GetText().GetText();
    const std::string expected = user.empty() ? "" : std::string(host).substr(0, 15);
    EXPECT_EQ(script.Variable("D").GetText().GetText(), expected);
}

// FRELK names the console runner as installed, else the one beside the running program.
TEST_F(SystemStatements, FrelkNamesTheConsoleRunner) {
    ASSERT_EQ(Run(R"(
        BESIDE = FRELK;
        REGISTRY SET "HKEY_LOCAL_MACHINE\Software\KELVARO\Services" VALUE "FrelkLocation"
            FROM "/opt/frelk/bin/Frelk";
        INSTALLED = FRELK;
    )"),
              0)
        << script.message.GetText();
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(script.Lines("BESIDE"), (program.parent_path() / "Frelk").string());
    EXPECT_EQ(script.Lines("INSTALLED"), "/opt/frelk/bin/Frelk");
}

// CPU and CPUSPEED are the processor's description and clock in the registry, "Undefined" and
// 0 when the registry holds none.
TEST_F(SystemStatements, CpuIsTheRegistrysProcessorDescription) {
    ASSERT_EQ(Run(R"(
        K = "HKEY_LOCAL_MACHINE\HARDWARE\DESCRIPTION\System\CentralProcessor\0";
        REGISTRY GET K VALUE "Identifier" INTO I;
        C1 = CPU;
        REGISTRY SET K VALUE "~Mhz" FORMAT "DWORD" FROM "2400";
        M1 = CPUSPEED;
        REGISTRY DELETE K VALUE "Identifier" STATUS S;
        REGISTRY DELETE K VALUE "~Mhz";
        C2 = CPU;
        M2 = CPUSPEED;
    )"),
              0)
        << script.message.GetText();
    EXPECT_NE(script.Lines("I"), "");
    EXPECT_EQ(script.Lines("C1"), script.Lines("I"));
    EXPECT_EQ(script.Lines("M1"), "2400");
    EXPECT_EQ(script.Lines("S"), "OK");
    EXPECT_EQ(script.Lines("C2"), "Undefined");
    EXPECT_EQ(script.Lines("M2"), "0");
}

// IPADDR gives each local address from 1 to IPCOUNT.
TEST_F(SystemStatements, IpAddressesAreGivenFromOneToTheCount) {
    ASSERT_EQ(script.Run("C = IPCOUNT;"), 0);
    const int count = std::stoi(script.Lines("C"));
    for (int number = 1; number <= count; ++number) {
        SCOPED_TRACE(number);
        ASSERT_EQ(script.Run(("A = IPADDR(" + std::to_string(number) + ");").c_str()), 0);
        EXPECT_NE(script.Lines("A"), "");
    }
}

TEST_F(SystemStatements, SleepWaitsTheSeconds) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(script.Run("SLEEP 1; SLEEP 0; SLEEP -3;"), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
}

}  // namespace
