#include "system/ExecProgram.h"

#include <cerrno>
#include <string>

#include "foundation/TextItem.h"
#include "language/ActionEnvironment.h"
#include "platform/SystemError.h"
#include "platform/process/ExecProcess.h"
#include "platform/services/CommandLine.h"

namespace {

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

// Takes the framed output lines of the launch program. Empty lines before the first line with
// text are dropped, and so is the one empty line that the end marker's own line feed makes
// after output that ended with a line end.
class FramedOutputReader {
public:
    FramedOutputReader(StringList* output, ActionEnvironment* log) : output(output), log(log) {}

    // False once the end marker was read.
    bool TakeLine(TextString& line) {
        if (line == ExecProgram::kEndMarker) {
            if (pendingEmptyLines > 0) {
                --pendingEmptyLines;
            }
            FlushEmptyLines();
            return false;
        }
        if (line == ExecProgram::kErrorMarker) {
            errorSeen = true;
            return true;
        }
        const bool rawEmpty = line.IsEmpty();
        line.TrimRight();
        if (line.IsEmpty()) {
            if (hasText) {
                // Only a line that was empty as written can be the end marker's.
                if (rawEmpty) {
                    ++pendingEmptyLines;
                } else {
                    FlushEmptyLines();
                    Emit(line);
                }
            }
            return true;
        }
        FlushEmptyLines();
        hasText = true;
        Emit(line);
        return true;
    }

    void Finish() { FlushEmptyLines(); }

    bool IsErrorSeen() const { return errorSeen; }
    const TextString& GetErrorText() const { return errorText; }

private:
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
        if (errorSeen) {
            errorText.Append(line);
        }
    }

    StringList* output;
    ActionEnvironment* log;
    int64_t pendingEmptyLines = 0;
    bool hasText = false;
    bool errorSeen = false;
    TextString errorText;
};

// Reads the program's output up to the end marker or the end of the pipe. Carriage returns
// are dropped and a line feed ends a line.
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
                if (!reader.TakeLine(line)) {
                    return;
                }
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
    reader.Finish();
}

}  // namespace

ExecProgram::~ExecProgram() {
    ReapEndedPrograms();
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
    platform::ExecProcess process;
    const int error = process.Start(SplitWords(commandLine), directory.GetText(), piped,
                                    noWait || (piped && newConsole));
    if (error != 0) {
        ThrowSystemFailure(error, commandLine);
    }
    if (noWait) {
        unwaitedPrograms.push_back(process.ProcessId());
        return 0;
    }
    FramedOutputReader reader(output, log);
    if (piped) {
        process.FeedInput(BuildInput(input));
        ReadFramedOutput(process, reader);
    }
    const int exitCode = process.Wait();
    if (exitCode < 0) {
        ThrowSystemFailure(errno, command);
    }
    if (reader.IsErrorSeen()) {
        ThrowFailure(reader.GetErrorText().GetText(), command);
    }
    return exitCode;
}

void ExecProgram::ReapEndedPrograms() {
    std::erase_if(unwaitedPrograms,
                  [](pid_t program) { return platform::ExecProcess::ReapIfEnded(program); });
}
