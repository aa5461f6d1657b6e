/*
 * Starts a program with posix_spawnp and collects its end with waitpid. processId joins the two
 * steps: a successful Start sets it and Wait clears it, so another Wait returns -1 at once.
 */
#include "platform/process/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace platform {

int ChildProcess::Start(const std::vector<std::string>& words) {
    if (words.empty()) {
        return EINVAL;
    }
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (const std::string& word : words) {
        // The pointers refer to the strings in words, which must stay unchanged until the spawn
        // call returns.
        arguments.push_back(const_cast<char*>(word.c_str()));
    }
    arguments.push_back(nullptr);
    // The command gets SIGPIPE's default action back, which this process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    // An ignored signal stays ignored across exec, unlike a handled one, so the reset must be
    // asked for.
    posix_spawnattr_setsigdefault(&attributes, &brokenPipe);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int error =
        posix_spawnp(&child, arguments[0], nullptr, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return error;
    }
    processId = child;
    return 0;
}

int ChildProcess::Wait() {
    if (processId < 0) {
        return -1;
    }
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(processId, &status, 0);
    } while (ended < 0 && errno == EINTR);
    // Cleared even on failure, because the system may reuse the number of a collected process.
    processId = -1;
    if (ended < 0) {
        return -1;
    }
    if (WIFSIGNALED(status)) {
        // A program ended by SIGKILL (9) gives 137.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

}  // namespace platform
