#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "platform/process/ExecProcess.h"

class ActionEnvironment;

// A failed EXEC: the message text that the statement reports.
class ExecProgramException {
public:
    explicit ExecProgramException(const TextString& message) : message(message) {}

    const char* GetExceptionText() const { return message.GetText(); }

private:
    TextString message;
};

// Runs the programs that EXEC starts. Piped runs go through the launch program, which frames
// the command's output with marker lines; the runner feeds the input lines, reads the framed
// output lines and waits for the end. As a family state it keeps the programs started without
// waiting until they have ended, so that none stays behind as a zombie.
class ExecProgram : public FamilyState {
public:
    static constexpr const char* kEndMarker = "@@@EXECPROGRAM@EOF@MARKER";
    static constexpr const char* kErrorMarker = "@@@EXECPROGRAM@ERROR@MARKER";
    // Output lines longer than this are ended there; the rest follows as the next line.
    static constexpr int kMaxLineBytes = 1024 * 1024;

    ExecProgram() = default;
    ~ExecProgram() override;

    // Runs the command: without waiting (noWait), through the launcher when input or output is
    // given (piped), else directly. Returns the exit code (0 without waiting). The log, when
    // given, receives every output line. Throws ExecProgramException.
    int Run(const TextString& launcher, const TextString& command, const StringList* input,
            StringList* output, const TextString& directory, bool noWait, bool newConsole,
            ActionEnvironment* log);

    // Runs the command through the system's command interpreter (/bin/sh -c) and waits for it:
    // its exit code, 128 plus the number of the signal that ended it, or -1 when the
    // interpreter cannot be run. Unlike system(), the run goes on receiving console interrupts.
    int RunCommandInterpreter(const TextString& command);

    // A program the script waits for leads a process group of its own (the launch program's
    // command is in it too): a stop of the script ends that group at once, with everything the
    // program started in it, and so any such program it starts afterwards. A program started
    // without waiting stays.
    void StopBackgroundWork() override;

private:
    class WaitedProgram;

    void ReapEndedPrograms();
    void AwaitConsoleInterrupt(int exitCode);

    std::vector<pid_t> unwaitedPrograms;
    std::mutex waitedMutex;
    platform::ExecProcess* waitedProgram = nullptr;
    std::condition_variable stopSignalled;
    bool stopped = false;
};
