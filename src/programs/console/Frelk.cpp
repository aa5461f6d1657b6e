// Runs one script from a console: creates the engine object by its ProgID, hands it the
// program's own command line and ends with the run's return code (0 success, 1 failure, also
// after a console interrupt; 4 when an interrupted run did not end in time and the process was
// ended). Given -B it runs as the service "Frelk" instead, unless -H asks for its options.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "foundation/CommandLineOptions.h"
#include "foundation/ExecutionCancel.h"
#include "foundation/FrelkDllIdentifiers.h"
#include "foundation/NtServiceFrame.h"
#include "foundation/TextString.h"
#include "platform/dispatch/DispatchDriver.h"
#include "platform/dispatch/DispatchException.h"
#include "platform/dispatch/Variant.h"
#include "platform/process/ConsoleControl.h"

namespace {

constexpr const char* kEngineProgId = "FrelkDll.Frelk";
constexpr size_t kMaxErrorLength = 2048;
constexpr int kInterruptExitCode = 4;
constexpr std::string_view kInterruptText = "PROGRAM INTERRUPTED: *CONSOLE INTERRUPT*";

// A console interrupt may come at any moment, also before main: the signals wait from the
// program's first own instruction on until the runner's handler is in place.
[[gnu::constructor(101)]] void HoldConsoleSignals() {
    platform::ConsoleControl::HoldSignals();
}

void WriteLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The engine's options as its option table reads them: the characters that begin an option,
// the '-' options whose value may be the next word, and among them the key=value option.
constexpr std::string_view kOptionPrefixes = "-#@+";
constexpr std::string_view kValueOptions = "zmfguvZMFGUV";
constexpr std::string_view kKeyValueOptions = "vV";
constexpr std::string_view kQuietOptions = "qQ";
constexpr std::string_view kBackgroundOptions = "bB";
constexpr std::string_view kHelpOptions = "hH";

// A word as the option parser reads it back: quoted when it holds blanks or quotes.
std::string Quoted(const std::string& word) {
    const char* words[] = {word.c_str()};
    TextString quoted;
    CommandLineOptions::BuildCommandLine(1, words, quoted);
    return quoted.GetText();
}

std::string QuotedKeyValue(const char* word) {
    TextString quoted;
    CommandLineOptions::BuildKeyValueWord(word, quoted);
    return quoted.GetText();
}

void AppendPart(const std::string& part, TextString& commandLine) {
    if (commandLine.IsNotEmpty()) {
        commandLine.AppendChar(' ');
    }
    commandLine.Append(part.c_str());
}

bool IsOption(const std::string& word, std::string_view names) {
    return word.size() == 2 && word[0] == '-' && names.find(word[1]) != std::string_view::npos;
}

// The engine's command line, and what its options ask of the runner: quiet mode, in which the
// runner adds no line end of its own to the run's output either, and the service form (-B),
// unless -H asks for the options, which the engine then shows in place of any work.
struct EngineCommandLine {
    TextString text;
    bool quiet = false;
    bool background = false;
    bool help = false;

    bool ServiceForm() const { return background && !help; }
};

// The engine's command line from the program's words. The shell has split what the user typed,
// so the words are put together again as the engine's option parser expects them: an option
// word and its value stay words of their own (a prefix option keeps its value glued to it, so
// "@my dir/a.frk" names one file), and every word from the first that is no option on belongs
// to the program statements, joined by blanks as if typed in one string.
EngineCommandLine BuildEngineCommandLine(int count, char** words) {
    EngineCommandLine built;
    TextString& commandLine = built.text;
    int next = 0;
    for (; next < count; ++next) {
        const std::string word = words[next];
        if (word.empty() || kOptionPrefixes.find(word[0]) == std::string_view::npos) {
            break;
        }
        if (word[0] == '-') {
            AppendPart(Quoted(word), commandLine);
            built.quiet = built.quiet || IsOption(word, kQuietOptions);
            built.background = built.background || IsOption(word, kBackgroundOptions);
            built.help = built.help || IsOption(word, kHelpOptions);
            if (IsOption(word, kValueOptions) && next + 1 < count) {
                const char* value = words[++next];
                AppendPart(IsOption(word, kKeyValueOptions) ? QuotedKeyValue(value) : Quoted(value),
                           commandLine);
            }
            continue;
        }
        std::string value = word.substr(1);
        value.erase(0, value.find_first_not_of(' '));
        if (value.empty() && next + 1 < count) {
            value = words[++next];
        }
        AppendPart(word.front() + Quoted(value), commandLine);
    }
    std::string statements;
    for (; next < count; ++next) {
        if (!statements.empty()) {
            statements += ' ';
        }
        statements += words[next];
    }
    if (!statements.empty()) {
        AppendPart(Quoted(statements), commandLine);
    }
    return built;
}

class ConsoleRunner : public NtServiceFrame {
public:
    ConsoleRunner(bool serviceForm, const EngineCommandLine& engineCommandLine)
        : NtServiceFrame("Frelk"),
          serviceForm(serviceForm),
          quiet(engineCommandLine.quiet),
          engineCommandLine(engineCommandLine.text.GetText(),
                            static_cast<size_t>(engineCommandLine.text.GetLength())) {}

    int32_t Run() {
        platform::ConsoleControl::Registration interruptHandler;
        if (!serviceForm) {
            interruptHandler = platform::ConsoleControl::Install([this](int) {
                OnConsoleControl();
                return true;
            });
        }
        platform::ConsoleControl::ReleaseSignals();
        const int32_t result = Start(serviceForm);
        interruptHandler.Remove();
        if (canceller.joinable()) {
            canceller.join();
        }
        // A service that never got to run its script has failed, not succeeded.
        return serviceForm && !mainStarted ? 1 : result;
    }

protected:
    int32_t Main() override;
    void WriteToLog(const char* text) override { WriteLine(text); }
    // The frame's stop of the service: its text, then the cancel of the run (EndRun).
    void WriteInfo(const char* text) override { WriteLine(text); }
    void EndRun() override { CancelRun(); }

private:
    bool CreateEngine(std::string& errorText);
    int32_t ExecuteScript(std::string& errorText);
    // False when the run was still going as the cancel's delivery time ran out.
    bool CancelRun();
    void OnConsoleControl();
    void CancelInterruptedRun();
    void EndOutput();

    const bool serviceForm;
    const bool quiet;
    const std::string engineCommandLine;
    bool mainStarted = false;
    // A console event reached the runner's handler; the engine's own handler takes those that
    // come while it is installed, and says so itself.
    std::atomic<bool> interrupted{false};
    // Cancels the run for the first console event. The signal thread must not wait for the run
    // itself: the engine's own handler is installed and removed through it.
    std::thread canceller;
    // The run was cancelled before it began, so the engine said nothing.
    bool runSkipped = false;
    // A console event or a service stop cancels the run from another thread while Main runs the
    // script; the engine driver is only used for that while Execute runs.
    ExecutionCancel executionCancel;
    platform::DispatchDriver engine;
};

int32_t ConsoleRunner::Main() {
    mainStarted = true;
    std::string errorText;
    int32_t result = CreateEngine(errorText) ? ExecuteScript(errorText) : 1;
    engine.ReleaseDispatch();
    if (!errorText.empty()) {
        WriteLine(errorText.substr(0, kMaxErrorLength));
    }
    // An interrupt that came before the run, or as it ended, fails it like one during the run.
    if (interrupted.load() && (runSkipped || result == 0)) {
        WriteLine(kInterruptText);
        result = 1;
    }
    EndOutput();
    return result;
}

// The line end after the run's output, unless it is quiet.
void ConsoleRunner::EndOutput() {
    if (!quiet) {
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

bool ConsoleRunner::CreateEngine(std::string& errorText) {
    try {
        // The engine built with this program lies beside it: no registry lookup is needed.
        engine.CreateDispatchBesideProgram(kEngineProgId);
        return true;
    } catch (const platform::DispatchException& error) {
        errorText =
            std::string("ERROR: Cannot open the FrelkDll.dll ActiveX component - ") + error.what();
        return false;
    }
}

int32_t ConsoleRunner::ExecuteScript(std::string& errorText) {
    try {
        if (!serviceForm) {
            engine.InvokeMethod(FrelkDispatchIds::kConsoleIoMode);
        }
        platform::Variant arguments[] = {platform::Variant(engineCommandLine),
                                         platform::Variant(int32_t{0})};
        if (!executionCancel.Execute(
                [&] { engine.InvokeMethod(FrelkDispatchIds::kExecute, arguments); })) {
            runSkipped = true;
            return 1;
        }
        if (platform::Failed(arguments[1].ChangeType(platform::VarType::I4))) {
            return 1;
        }
        return arguments[1].AsI4();
    } catch (const platform::DispatchException& error) {
        errorText = std::string("ERROR: ") + error.what();
        return 1;
    }
}

bool ConsoleRunner::CancelRun() {
    try {
        return executionCancel.Cancel(
            [this] { engine.InvokeMethod(FrelkDispatchIds::kCancelExecution); });
    } catch (const platform::DispatchException& error) {
        WriteLine(std::string("ERROR: ") + error.what());
        return false;
    }
}

// A console event that the engine's own handler did not take (it takes those during the run
// itself): a run not yet begun is skipped, one under way is cancelled, which a console host's
// engine takes as the interrupt; Main then says so unless the engine did. Only a run that does
// not end within the cancel's delivery time ends the process.
void ConsoleRunner::OnConsoleControl() {
    if (interrupted.exchange(true)) {
        return;
    }
    try {
        canceller = std::thread([this] { CancelInterruptedRun(); });
    } catch (const std::system_error&) {
        // No thread to spare: the cancel waits here instead.
        CancelInterruptedRun();
    }
}

void ConsoleRunner::CancelInterruptedRun() {
    if (!CancelRun()) {
        WriteLine(kInterruptText);
        EndOutput();
        std::_Exit(kInterruptExitCode);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const EngineCommandLine engineCommandLine = BuildEngineCommandLine(argc - 1, argv + 1);
    ConsoleRunner runner(engineCommandLine.ServiceForm(), engineCommandLine);
    return runner.Run();
}
