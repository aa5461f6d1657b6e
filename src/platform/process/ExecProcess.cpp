#include "platform/process/ExecProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace platform {

namespace {

void CloseDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}

// The spawn settings every program gets: default signal actions and an empty signal mask, so
// that nothing this process ignores or blocks reaches the program.
class SpawnAttributes {
public:
    explicit SpawnAttributes(ExecProcess::Grouping grouping) {
        posix_spawnattr_init(&attributes);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (grouping == ExecProcess::Grouping::OwnGroup) {
            posix_spawnattr_setpgroup(&attributes, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        } else if (grouping == ExecProcess::Grouping::OwnSession) {
            if (getsid(0) == getpid()) {
                posix_spawnattr_setpgroup(&attributes, 0);
                flags |= POSIX_SPAWN_SETPGROUP;
            } else {
                flags |= POSIX_SPAWN_SETSID;
            }
        }
        posix_spawnattr_setflags(&attributes, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    posix_spawnattr_t attributes;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t actions;
};

// True when standard input is this process's terminal and its group is the terminal's
// foreground.
bool HoldsTerminal() {
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Makes the group the foreground of the terminal on standard input. A process outside the
// foreground may do so only while it does not take SIGTTOU.
void GiveTerminalTo(pid_t group) {
    sigset_t terminalOutput;
    sigemptyset(&terminalOutput);
    sigaddset(&terminalOutput, SIGTTOU);
    sigset_t former;
    pthread_sigmask(SIG_BLOCK, &terminalOutput, &former);
    tcsetpgrp(STDIN_FILENO, group);
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
}

// Writes the bytes to the non-blocking descriptor until all are written, the reader is gone or
// the stop event is signalled; then closes the descriptor.
void WriteInput(int descriptor, int stopEvent, std::string bytes) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    size_t written = 0;
    while (written < bytes.size()) {
        pollfd waits[2] = {{descriptor, POLLOUT, 0}, {stopEvent, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (waits[1].revents != 0) {
            break;
        }
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count > 0) {
            written += static_cast<size_t>(count);
        } else if (count < 0 && errno != EINTR && errno != EAGAIN) {
            if (errno == EPIPE) {
                // The write raised SIGPIPE for this thread, where it is blocked: take it back.
                const timespec noTime{};
                sigtimedwait(&pipeSignal, nullptr, &noTime);
            }
            break;
        }
    }
    close(descriptor);
}

}  // namespace

ExecProcess::~ExecProcess() {
    CloseInput();
    CloseDescriptor(outputDescriptor);
    CloseDescriptor(processDescriptor);
}

int ExecProcess::Start(const std::vector<std::string>& words, const std::string& directory,
                       bool piped, Grouping grouping) {
    if (words.empty()) {
        return EINVAL;
    }
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (piped && (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)) {
        const int error = errno;
        CloseDescriptor(input[0]);
        CloseDescriptor(input[1]);
        return error;
    }
    SpawnActions actions;
    if (piped) {
        posix_spawn_file_actions_adddup2(&actions.actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions.actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions.actions, output[1], STDERR_FILENO);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions.actions, STDERR_FILENO + 1);
    if (!directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions.actions, directory.c_str());
    }
    // The program takes the terminal before it runs, so that it never meets the terminal
    // outside the foreground.
    const bool lendTerminal = grouping == Grouping::OwnGroup && !piped && HoldsTerminal();
    if (lendTerminal) {
        posix_spawn_file_actions_addtcsetpgrp_np(&actions.actions, STDIN_FILENO);
        terminalModesSaved = tcgetattr(STDIN_FILENO, &terminalModes) == 0;
    }
    SpawnAttributes attributes(grouping);
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (const std::string& word : words) {
        arguments.push_back(const_cast<char*>(word.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = -1;
    const int error = posix_spawnp(&child, arguments[0], &actions.actions, &attributes.attributes,
                                   arguments.data(), environ);
    CloseDescriptor(input[0]);
    CloseDescriptor(output[1]);
    if (error != 0) {
        if (lendTerminal) {
            // The program may have taken the terminal before it failed to run.
            GiveTerminalTo(getpgrp());
        }
        CloseDescriptor(input[1]);
        CloseDescriptor(output[0]);
        return error;
    }
    processId = child;
    leadsGroup = grouping != Grouping::Shared;
    holdsTerminal = lendTerminal;
    inputDescriptor = input[1];
    outputDescriptor = output[0];
    // Without it (an old kernel) the output is read until the pipe closes.
    processDescriptor = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    return 0;
}

void ExecProcess::FeedInput(std::string bytes) {
    if (inputDescriptor < 0 || inputWriter.joinable()) {
        return;
    }
    stopEvent = eventfd(0, EFD_CLOEXEC);
    if (stopEvent < 0 || fcntl(inputDescriptor, F_SETFL, O_NONBLOCK) != 0) {
        CloseInput();
        return;
    }
    const int descriptor = inputDescriptor;
    inputDescriptor = -1;
    inputWriter = std::thread(WriteInput, descriptor, stopEvent, std::move(bytes));
}

ssize_t ExecProcess::ReadOutput(char* buffer, size_t size) {
    if (outputDescriptor < 0) {
        return 0;
    }
    for (;;) {
        if (!programEnded && processDescriptor >= 0) {
            pollfd waits[2] = {{outputDescriptor, POLLIN, 0}, {processDescriptor, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return -1;
            }
            if (waits[0].revents == 0) {
                // Everything the program wrote is in the pipe now: read it without waiting.
                programEnded = true;
                fcntl(outputDescriptor, F_SETFL, O_NONBLOCK);
            }
        }
        const ssize_t count = read(outputDescriptor, buffer, size);
        if (count >= 0) {
            return count;
        }
        if (errno == EAGAIN && programEnded) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

int ExecProcess::Wait() {
    const pid_t program = processId;
    if (program < 0) {
        errno = ECHILD;
        return -1;
    }
    // The ended program stays unreaped until nothing can be sent to it or its group any more,
    // so that neither number can pass to another process meanwhile.
    AwaitEnd(program);
    {
        std::lock_guard lock(endMutex);
        processId = -1;
    }
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(program, &status, 0);
    } while (ended < 0 && errno == EINTR);
    const int error = errno;
    CloseInput();
    if (holdsTerminal) {
        holdsTerminal = false;
        GiveTerminalTo(getpgrp());
        if (ended == program && WIFSIGNALED(status) && terminalModesSaved) {
            tcsetattr(STDIN_FILENO, TCSADRAIN, &terminalModes);
        }
        // The terminal would have sent the interrupt to this process too, had the program not
        // held it.
        if (ended == program && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) {
            kill(getpid(), SIGINT);
        }
    }
    if (ended < 0) {
        errno = error;
        return -1;
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

void ExecProcess::AwaitEnd(pid_t program) {
    const int events = WEXITED | WNOWAIT | (holdsTerminal ? WSTOPPED : 0);
    for (;;) {
        siginfo_t state{};
        if (waitid(P_PID, static_cast<id_t>(program), &state, events) != 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (state.si_code != CLD_STOPPED) {
            return;
        }
        SuspendWithProgram(program);
    }
}

// A Ctrl-Z of the terminal stopped the program's group alone: the terminal comes back to this
// process's group, which stops as the terminal would have stopped it (unless it is orphaned,
// when the system lets it go on), and once it goes on in the foreground the program has the
// terminal again and goes on too.
void ExecProcess::SuspendWithProgram(pid_t program) {
    siginfo_t stop{};
    while (waitid(P_PID, static_cast<id_t>(program), &stop, WSTOPPED) != 0 && errno == EINTR) {
    }
    GiveTerminalTo(getpgrp());
    // Held in this thread while it is sent, so that letting it through again stops this thread
    // before its next step: it takes the signal itself, or another thread has begun the stop.
    sigset_t terminalStop;
    sigemptyset(&terminalStop);
    sigaddset(&terminalStop, SIGTSTP);
    sigset_t former;
    pthread_sigmask(SIG_BLOCK, &terminalStop, &former);
    kill(0, SIGTSTP);
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
    if (HoldsTerminal()) {
        GiveTerminalTo(program);
    }
    kill(-program, SIGCONT);
}

void ExecProcess::End() {
    std::lock_guard lock(endMutex);
    if (processId > 0) {
        kill(leadsGroup ? -processId : processId, SIGKILL);
    }
}

bool ExecProcess::ReapIfEnded(pid_t processId) {
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(processId, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    return ended != 0;
}

void ExecProcess::CloseInput() {
    if (inputWriter.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t signalled = write(stopEvent, &one, sizeof one);
        inputWriter.join();
    }
    CloseDescriptor(stopEvent);
    CloseDescriptor(inputDescriptor);
}

}  // namespace platform
