#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDirectory.h"

// What a program run left behind.
struct ProgramRun {
    int exitCode = -1;  // 128 + signal number when a signal ended the program
    std::string out;
    std::string err;
};

// Waits for the child to end and returns its wait status. A child still running when the limit
// passes is killed, and the wait fails, so that a hung program fails the test in bounded time.
inline int WaitForChild(pid_t child, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            return status;
        }
        if (ended < 0 && errno != EINTR) {
            throw std::runtime_error("cannot wait for process " + std::to_string(child));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            throw std::runtime_error("process " + std::to_string(child) + " did not end within " +
                                     std::to_string(limit.count()) + " ms; killed");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The exit code of a wait status: 128 + the signal number when a signal ended the program.
inline int ExitCodeOf(int status) {
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Runs the program at path with the argument vector (argument 0 included, so a test can
// choose the name the program sees), its standard input read from inputFile, and collects
// its exit code and what it wrote to standard output and error, which pass through files in
// the directory. A program that runs longer than the limit is killed and the call throws.
inline ProgramRun RunProgram(const TempDirectory& directory, const std::string& program,
                             const std::vector<std::string>& arguments,
                             const std::string& inputFile = "/dev/null",
                             std::chrono::milliseconds limit = std::chrono::seconds(120),
                             char* const* environment = environ) {
    const std::string outFile = directory.Path(".stdout");
    const std::string errFile = directory.Path(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int error =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const int status = WaitForChild(child, limit);
    ProgramRun run;
    run.exitCode = ExitCodeOf(status);
    run.out = ReadFileBytes(outFile);
    run.err = ReadFileBytes(errFile);
    return run;
}
