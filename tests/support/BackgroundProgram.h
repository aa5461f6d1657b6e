#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDirectory.h"

// Starts a program in the background with its output going to a file of the directory.
class BackgroundProgram {
public:
    // Standard input is a pipe that stays open, without input, while the object lives. With
    // ownGroup the program leads a process group of its own, as a shell's foreground job does.
    // Standard output goes to a file of its own, or to outputDescriptor when one is given.
    BackgroundProgram(const std::string& program, const TempDirectory& directory,
                      const std::vector<std::string>& arguments, bool ownGroup = false,
                      int outputDescriptor = -1)
        : outFile(directory.Path(".background-stdout-" + std::to_string(NextNumber()))) {
        int input[2];
        if (pipe2(input, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        inputEnd = input[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        if (outputDescriptor >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outputDescriptor, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // The program starts with the signals' default actions and none blocked, whatever the
        // test was started with (a background job of a shell ignores interrupts).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (ownGroup) {
            posix_spawnattr_setpgroup(&attributes, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        posix_spawnattr_setflags(&attributes, flags);
        const int error =
            posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        if (error != 0) {
            close(inputEnd);
            throw std::runtime_error("cannot start " + program);
        }
    }

    ~BackgroundProgram() {
        close(inputEnd);
        Wait(std::chrono::seconds(10));
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    std::string Output() const { return ReadFileBytes(outFile); }

    // Polls until the output holds the text; false when it did not come in time.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void Signal(int signal) const { kill(child, signal); }
    // As a console's Ctrl-C does: to the runner and every program it started.
    void SignalGroup(int signal) const { kill(-child, signal); }

    pid_t Pid() const { return child; }

    // The exit code; -1 when the program had not ended within the limit (it is killed then).
    int Wait(std::chrono::milliseconds limit) {
        if (exitCode >= 0) {
            return exitCode;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                exitCode = 128 + SIGKILL;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode;
    }

private:
    static int NextNumber() {
        static std::atomic<int> number{0};
        return ++number;
    }

    std::string outFile;
    pid_t child = -1;
    int inputEnd = -1;
    int exitCode = -1;
};

// The line of /proc that names the system call a thread of the process waits in ("running"
// while it runs).
inline std::string SystemCallOf(pid_t process, pid_t thread) {
    return ReadFileBytes("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) +
                         "/syscall");
}

// Whether the line of SystemCallOf names that system call.
inline bool WaitsIn(const std::string& systemCall, long number) {
    return !systemCall.empty() && std::isdigit(static_cast<unsigned char>(systemCall[0])) &&
           std::stol(systemCall) == number;
}

// Polls until the condition holds; false when the limit passes first.
inline bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
