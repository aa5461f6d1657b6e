#include "system/ExecProgram.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "foundation/TextItem.h"
#include "language/ActionEnvironment.h"
#include "platform/SystemError.h"
#include "platform/process/ConsoleControl.h"
#include "platform/process/ExecProcess.h"
#include "platform/services/CommandLine.h"

namespace {

// How long a program's end by a signal waits for the console interrupt that came with it to
// stop the script, and how often it looks whether the interrupt was handled otherwise.
constexpr std::chrono::seconds kInterruptWait{5};
constexpr std::chrono::milliseconds kInterruptRecheck{10};

// Empty lines written after the input lines, for programs that ask for more than they get.
constexpr int kTrailingInputLines = 10;

[[noreturn]] void ThrowFailure(const std::string& reason, const TextString& command) {
    TextString message(reason.c_str());
    message.Append(" [");
    message.Append(command);
    message.Append("]");
    throw ExecProgramException(message);
}

[[noreturn]] void ThrowSystemFailure(int errnum, const TextString& command) {
    ThrowFailure(platform::SystemErrorText(platform::SystemErrorFromErrno(errnum)), command);
}

std::vector<std::string> SplitWords(const TextString& commandLine) {
    try {
        return platform::SplitCommandLine(
            std::string_view(commandLine.GetText(), static_cast<size_t>(commandLine.GetLength())));
    } catch (const platform::SystemError& error) {
        ThrowFailure(error.what(), commandLine);
    }
}

// The launch program's path in double quotes (its own double quotes doubled), a blank and the
// command.
void BuildLauncherLine(const TextString& launcher, const TextString& command, TextString& line) {
    line.Assign("\"");
    for (int i = 0; i < launcher.GetLength(); ++i) {
        const char c = launcher.GetAt(i);
        if (c == '"') {
            line.AppendChar('"');
        }
        line.AppendChar(c);
    }
    line.Append("\" ");
    line.Append(command);
}

std::string BuildInput(const StringList* input) {
    std::string bytes;
    if (input != nullptr) {
        for (const ListItem* item = input->GetFirst(); item != nullptr; item = item->GetNext()) {
            const TextString& text = static_cast<const TextItem*>(item)->text;
            bytes.append(text.GetText(), static_cast<size_t>(text.GetLength()));
            bytes.push_back('\n');
        }
    }
    bytes.append(kTrailingInputLines, '\n');
    return bytes;
}

// Takes the launch program's output lines. The launcher's own report comes last: the end
// marker after everything the command wrote, or, when the command could not be started, the
// error marker as the very first line, the reason and the end marker, with exit code 1. A marker
// line anywhere else is the command's output, so the report is judged only at the end.
// Empty lines before the first line with text are dropped, and so is the one empty line that
// the end marker's own line feed makes after output that ended with a line end.
class FramedOutputReader {
public:
    FramedOutputReader(StringList* output, ActionEnvironment* log) : output(output), log(log) {}

    // The line may be changed.
    void TakeLine(TextString& line) {
        const bool first = !anyLine;
        anyLine = true;
        if (first && line == ExecProgram::kErrorMarker) {
            reportOpen = true;
            return;
        }
        if (reportOpen) {
            if (report.size() < kMaxReportLines) {
                report.push_back(line);
                return;
            }
            ReleaseReport();
        }
        TakeCommandLine(line);
    }

    // At the end of the output, with the launcher's exit code.
    void Finish(int exitCode) {
        if (reportOpen) {
            if (exitCode == kStartFailureExitCode && IsStartFailureReport()) {
                report.pop_back();
                reportOpen = false;
                startFailed = true;
                for (TextString& line : report) {
                    TakeOutputLine(line);
                }
                return;
            }
            ReleaseReport();
        }
        if (endMarkerHeld && pendingEmptyLines > 0) {
            --pendingEmptyLines;
        }
        FlushEmptyLines();
    }

    bool IsStartFailure() const { return startFailed; }
    const TextString& GetFailureText() const { return failureText; }

private:
    // A start failure's report is a line or two; beyond this it is the command's output.
    static constexpr size_t kMaxReportLines = 16;
    static constexpr int kStartFailureExitCode = 1;

    // The reason's lines follow the error marker, and the end marker follows the last of them
    // at once: output of a command that ends with a line end has an empty line before it.
    bool IsStartFailureReport() const {
        return report.size() > 1 && report.back() == ExecProgram::kEndMarker &&
               std::none_of(report.begin(), report.end() - 1,
                            [](const TextString& line) { return line.IsEmpty(); });
    }

    // The lines held as a possible report turn out to be the command's output.
    void ReleaseReport() {
        reportOpen = false;
        TextString marker(ExecProgram::kErrorMarker);
        TakeCommandLine(marker);
        for (TextString& line : report) {
            TakeCommandLine(line);
        }
        report.clear();
    }

    // An end marker is held until a later line shows that it was the command's.
    void TakeCommandLine(TextString& line) {
        if (endMarkerHeld) {
            endMarkerHeld = false;
            TextString marker(ExecProgram::kEndMarker);
            TakeOutputLine(marker);
        }
        if (line == ExecProgram::kEndMarker) {
            endMarkerHeld = true;
        } else {
            TakeOutputLine(line);
        }
    }

    void TakeOutputLine(TextString& line) {
        const bool rawEmpty = line.IsEmpty();
        line.TrimRight();
        // Empty lines before the first text are dropped. After it, only a line that was empty
        // as written can be the end marker's and is held; one of blanks is emitted like text,
        // with the held empty lines before it, which it shows to be the command's.
        if (line.IsEmpty() && (rawEmpty || !hasText)) {
            if (hasText) {
                ++pendingEmptyLines;
            }
            return;
        }
        FlushEmptyLines();
        hasText = true;
        Emit(line);
    }

    void FlushEmptyLines() {
        const TextString empty;
        for (; pendingEmptyLines > 0; --pendingEmptyLines) {
            Emit(empty);
        }
    }

    void Emit(const TextString& line) {
        if (output != nullptr) {
            output->AddString(line.GetText());
        }
        if (log != nullptr) {
            log->WriteOutputLine(ActionEnvironment::kPlainLine, line);
        }
        if (startFailed) {
            failureText.Append(line);
        }
    }

    StringList* output;
    ActionEnvironment* log;
    int64_t pendingEmptyLines = 0;
    bool hasText = false;
    bool anyLine = false;
    bool reportOpen = false;
    std::vector<TextString> report;
    bool endMarkerHeld = false;
    bool startFailed = false;
    TextString failureText;
};

// Reads the program's output to the end of the pipe. Carriage returns are dropped and a line
// feed ends a line.
void ReadFramedOutput(platform::ExecProcess& process, FramedOutputReader& reader) {
    char buffer[4096];
    TextString line;
    for (;;) {
        const ssize_t count = process.ReadOutput(buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            if (c == '\r') {
                continue;
            }
            if (c == '\n' || line.GetLength() >= ExecProgram::kMaxLineBytes) {
                reader.TakeLine(line);
                line.Clear();
                if (c == '\n') {
                    continue;
                }
            }
            line.AppendChar(c);
        }
    }
    if (line.IsNotEmpty()) {
        reader.TakeLine(line);
    }
}

}  // namespace

// Makes the program the one that a stop of the script ends, while the object lives.
class ExecProgram::WaitedProgram {
public:
    WaitedProgram(ExecProgram& owner, platform::ExecProcess& program) : owner(owner) {
        std::lock_guard lock(owner.waitedMutex);
        owner.waitedProgram = &program;
        if (owner.stopped) {
            program.End();
        }
    }
    ~WaitedProgram() {
        std::lock_guard lock(owner.waitedMutex);
        owner.waitedProgram = nullptr;
    }
    WaitedProgram(const WaitedProgram&) = delete;
    WaitedProgram& operator=(const WaitedProgram&) = delete;

private:
    ExecProgram& owner;
};

ExecProgram::~ExecProgram() {
    ReapEndedPrograms();
}

void ExecProgram::StopBackgroundWork() {
    {
        std::lock_guard lock(waitedMutex);
        stopped = true;
        if (waitedProgram != nullptr) {
            waitedProgram->End();
        }
    }
    stopSignalled.notify_all();
}

// A Ctrl-C of the console that ended the program reaches this process as well (from the
// terminal, or passed on by the program's wait), but its handler runs on a thread of its own:
// the script goes on only once the interrupt has stopped it or has been handled otherwise, so
// that it starts nothing more meanwhile.
void ExecProgram::AwaitConsoleInterrupt(int exitCode) {
    if (exitCode <= 128) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kInterruptWait;
    std::unique_lock lock(waitedMutex);
    while (!stopped && platform::ConsoleControl::SignalPending() &&
           std::chrono::steady_clock::now() < deadline) {
        stopSignalled.wait_for(lock, kInterruptRecheck);
    }
}

int ExecProgram::RunCommandInterpreter(const TextString& command) {
    platform::ExecProcess interpreter;
    if (interpreter.Start({"/bin/sh", "-c", command.GetText()}, "", false,
                          platform::ExecProcess::Grouping::OwnGroup) != 0) {
        return -1;
    }
    const WaitedProgram waited(*this, interpreter);
    const int exitCode = interpreter.Wait();
    AwaitConsoleInterrupt(exitCode);
    return exitCode;
}

int ExecProgram::Run(const TextString& launcher, const TextString& command, const StringList* input,
                     StringList* output, const TextString& directory, bool noWait, bool newConsole,
                     ActionEnvironment* log) {
    ReapEndedPrograms();
    const bool piped = !noWait && (input != nullptr || output != nullptr);
    TextString commandLine;
    if (piped) {
        BuildLauncherLine(launcher, command, commandLine);
    } else {
        commandLine = command;
    }
    using Grouping = platform::ExecProcess::Grouping;
    platform::ExecProcess process;
    const int error =
        process.Start(SplitWords(commandLine), directory.GetText(), piped,
                      noWait || (piped && newConsole) ? Grouping::OwnSession : Grouping::OwnGroup);
    if (error != 0) {
        ThrowSystemFailure(error, commandLine);
    }
    if (noWait) {
        unwaitedPrograms.push_back(process.ProcessId());
        return 0;
    }
    const WaitedProgram waited(*this, process);
    FramedOutputReader reader(output, log);
    if (piped) {
        process.FeedInput(BuildInput(input));
        ReadFramedOutput(process, reader);
    }
    const int exitCode = process.Wait();
    if (exitCode < 0) {
        ThrowSystemFailure(errno, command);
    }
    AwaitConsoleInterrupt(exitCode);
    reader.Finish(exitCode);
    if (reader.IsStartFailure()) {
        ThrowFailure(reader.GetFailureText().GetText(), command);
    }
    return exitCode;
}

void ExecProgram::ReapEndedPrograms() {
    std::erase_if(unwaitedPrograms,
                  [](pid_t program) { return platform::ExecProcess::ReapIfEnded(program); });
}
