#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDirectory.h"

// What a program run left behind.
struct ProgramRun {
    int exitCode = -1;  // 128 + signal number when a signal ended the program
    std::string out;
    std::string err;
};

// Runs the program at path with the argument vector (argument 0 included, so a test can
// choose the name the program sees), its standard input read from inputFile, and collects
// its exit code and what it wrote to standard output and error, which pass through files in
// the directory.
inline ProgramRun RunProgram(const TempDirectory& directory, const std::string& program,
                             const std::vector<std::string>& arguments,
                             const std::string& inputFile = "/dev/null") {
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
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended < 0) {
        throw std::runtime_error("cannot wait for " + program);
    }
    ProgramRun run;
    run.exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    run.out = ReadFileBytes(outFile);
    run.err = ReadFileBytes(errFile);
    return run;
}
