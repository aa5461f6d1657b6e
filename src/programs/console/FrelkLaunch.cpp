// Runs the command that follows the launcher's own name on its command line, with the
// launcher's standard handles, and frames its output for a reader on the other end of a pipe:
// the end marker follows everything the command wrote, and a command that cannot be started
// gives the error marker and the reason instead.

#include <cstring>
#include <string_view>

#include "foundation/CommandLineOptions.h"
#include "foundation/TextString.h"
#include "platform/SystemError.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/StandardOutput.h"
#include "platform/services/CommandLine.h"

namespace {

constexpr std::string_view kEndMarker = "\n@@@EXECPROGRAM@EOF@MARKER\n";
constexpr std::string_view kErrorMarker = "@@@EXECPROGRAM@ERROR@MARKER\n";

bool IsBlank(char c) {
    return c == ' ';
}

// The command line without the launcher's name: a name in double quotes is removed up to and
// including the closing quote, any other name up to the first blank.
std::string_view RemoveProgramName(std::string_view line) {
    size_t position = 0;
    while (position < line.size() && IsBlank(line[position])) {
        ++position;
    }
    if (position < line.size() && line[position] == '"') {
        const size_t closing = line.find('"', position + 1);
        position = closing == std::string_view::npos ? line.size() : closing + 1;
    } else {
        while (position < line.size() && !IsBlank(line[position])) {
            ++position;
        }
    }
    while (position < line.size() && IsBlank(line[position])) {
        ++position;
    }
    return line.substr(position);
}

void WriteStartFailure(const char* reason) {
    platform::WriteStandardOutput(kErrorMarker);
    platform::WriteStandardOutput(reason);
    platform::WriteStandardOutput(kEndMarker);
}

}  // namespace

int main(int argc, char** argv) {
    TextString commandLine;
    CommandLineOptions::BuildCommandLine(argc, argv, commandLine);
    const std::string_view line(commandLine.GetText(),
                                static_cast<size_t>(commandLine.GetLength()));

    platform::ChildProcess command;
    try {
        const int error = command.Start(platform::SplitCommandLine(RemoveProgramName(line)));
        if (error != 0) {
            WriteStartFailure(std::strerror(error));
            return 1;
        }
    } catch (const platform::SystemError& tooManyWords) {
        WriteStartFailure(tooManyWords.what());
        return 1;
    }
    const int exitCode = command.Wait();
    platform::WriteStandardOutput(kEndMarker);
    return exitCode;
}
