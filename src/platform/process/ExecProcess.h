#pragma once

#include <sys/types.h>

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
    ExecProcess() = default;
    ExecProcess(const ExecProcess&) = delete;
    ExecProcess& operator=(const ExecProcess&) = delete;
    // Closes the pipes and waits for the input writer; an unwaited program keeps running.
    ~ExecProcess();

    // Starts words[0], looked up along PATH when it holds no '/', with words as its argument
    // vector, in the directory (the current one when empty), in a session of its own when
    // newSession is set. Returns 0, or the errno value that tells why it could not start.
    int Start(const std::vector<std::string>& words, const std::string& directory, bool piped,
              bool newSession);

    // Writes the bytes to the program's input on a thread of its own, so that a program that
    // writes before it has read everything cannot block the caller, then closes the input.
    // Bytes the program no longer reads are dropped. Piped programs only, once.
    void FeedInput(std::string bytes);

    // Reads what the program wrote: the number of bytes, -1 with errno on failure, and 0 at
    // the end: when the pipe is closed, or once the program has ended and everything it wrote
    // is read (a program that it left running may hold the pipe open for ever).
    ssize_t ReadOutput(char* buffer, size_t size);

    // Waits without limit for the program to end: its exit code, or 128 plus the number of the
    // signal that ended it; -1 with errno when the wait fails.
    int Wait();

    // Sends the program an interrupt (SIGINT), as a Ctrl-C of the console would, unless it has
    // ended. Any thread, also while another waits.
    void Interrupt();

    pid_t ProcessId() const { return processId; }

    // Collects the exit status of an unwaited child that has ended; true when it has (or when
    // it is no child of this process any more).
    static bool ReapIfEnded(pid_t processId);

private:
    void CloseInput();

    std::mutex interruptMutex;  // guards processId against a wait that ends meanwhile
    pid_t processId = -1;
    int inputDescriptor = -1;
    int outputDescriptor = -1;
    int processDescriptor = -1;  // becomes readable when the piped program ends
    bool programEnded = false;
    int stopEvent = -1;  // tells the input writer that the program has ended
    std::thread inputWriter;
};

}  // namespace platform
