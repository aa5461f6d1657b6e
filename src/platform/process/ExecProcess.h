#pragma once

#include <sys/types.h>
#include <termios.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// A program started for a script, without a shell in between. It inherits only its standard
// descriptors: the caller's, or with pipes a new input pipe and one output pipe that takes both
// its standard output and its standard error.
class ExecProcess {
public:
    // Where the program stands among the process groups of the caller's session.
    enum class Grouping {
        // In the caller's process group.
        Shared,
        // Leads a process group of its own, which End ends with everything the program started
        // in it. While the caller's group is the foreground of the terminal that is its standard
        // input, a program that shares that input is the foreground instead until it ends, so
        // that it can read the terminal, and Wait gives the terminal back (see Wait).
        OwnGroup,
        // Leads a session of its own, without a terminal; but a program that a session leader
        // (a service) starts stays in its session, leading a process group of its own, so that
        // the end of the service's session ends it.
        OwnSession,
    };

    ExecProcess() = default;
    ExecProcess(const ExecProcess&) = delete;
    ExecProcess& operator=(const ExecProcess&) = delete;
    // Closes the pipes and waits for the input writer; an unwaited program keeps running.
    ~ExecProcess();

    // Starts words[0], looked up along PATH when it holds no '/', with words as its argument
    // vector, in the directory (the current one when empty). Returns 0, or the errno value that
    // tells why it could not start.
    int Start(const std::vector<std::string>& words, const std::string& directory, bool piped,
              Grouping grouping);

    // Writes the bytes to the program's input on a thread of its own, so that a program that
    // writes before it has read everything cannot block the caller, then closes the input.
    // Bytes the program no longer reads are dropped. Piped programs only, once.
    void FeedInput(std::string bytes);

    // Reads what the program wrote: the number of bytes, -1 with errno on failure, and 0 at
    // the end: when the pipe is closed, or once the program has ended and everything it wrote
    // is read (a program that it left running may hold the pipe open for ever).
    ssize_t ReadOutput(char* buffer, size_t size);

    // Waits without limit for the program to end: its exit code, or 128 plus the number of the
    // signal that ended it; -1 with errno when the wait fails. A program that holds the
    // terminal takes the terminal's signals in place of the caller's group: a Ctrl-C that ends
    // it is passed on to the caller's process, and a Ctrl-Z that stops it stops the caller's
    // group, which lets it go on when the group goes on. The terminal comes back to the
    // caller's group when the program ends, and, as a shell does, with the modes it had before
    // the program took it when a signal ended the program: a program ended before it could
    // set them back (no echo, raw input) leaves them as it found them.
    int Wait();

    // Ends the program at once (SIGKILL), with its process group when it leads one, unless it
    // has ended. Any thread, also while another waits.
    void End();

    pid_t ProcessId() const { return processId; }

    // A descriptor that becomes readable once the program has ended, for a caller that waits
    // for the end in a loop of its own (then Wait returns at once); -1 where the system has none.
    int EndDescriptor() const { return processDescriptor; }

    // Collects the exit status of an unwaited child that has ended; true when it has (or when
    // it is no child of this process any more).
    static bool ReapIfEnded(pid_t processId);

private:
    void CloseInput();
    void AwaitEnd(pid_t program);
    void SuspendWithProgram(pid_t program);

    std::mutex endMutex;  // guards processId against a wait that ends meanwhile
    pid_t processId = -1;
    bool leadsGroup = false;
    bool holdsTerminal = false;
    bool terminalModesSaved = false;
    termios terminalModes{};  // the terminal's modes before the program took it
    int inputDescriptor = -1;
    int outputDescriptor = -1;
    int processDescriptor = -1;  // becomes readable when the program ends
    bool programEnded = false;
    int stopEvent = -1;  // tells the input writer that the program has ended
    std::thread inputWriter;
};

}  // namespace platform
