/*
 * Starts a program through two forks, so that it does not remain a child of the caller. Path,
 * arguments and environment are prepared before the first fork, since the forked processes must
 * not allocate memory. The intermediate process forks the program's process and exits at once;
 * both report through one pipe, which the caller reads to its end. A successful exec closes the
 * last write end without a word, so a process id with no error after it means success.
 */
#include "platform/services/DetachedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/SystemError.h"

extern char** environ;

namespace platform {

namespace {

// What the intermediate process and the program's process tell the caller through a pipe.
struct Report {
    char kind;  // 'p': the program's process id; 'e': errno of a failed exec
    int value;
};

// Directories can pass the X_OK test too, so the check for a regular file is needed beside it.
bool IsExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// execve does no search of its own, so the path is settled here. A name with a slash is not
// tested; if it cannot be run, the errno of the exec tells.
std::string ProgramPath(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        // The program starts in "/", so a relative name is taken from here.
        return std::filesystem::absolute(name).string();
    }
    const char* path = std::getenv("PATH");
    std::string_view directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!directories.empty()) {
        const size_t colon = directories.find(':');
        const std::string_view directory = directories.substr(0, colon);
        std::string candidate = std::string(directory.empty() ? "." : directory) + "/" + name;
        if (IsExecutable(candidate)) {
            return candidate;
        }
        // For "/usr/bin:/bin" the colon is at 8, so 9 characters go and "/bin" remains. Without a
        // colon the whole rest goes and the loop ends.
        directories.remove_prefix(colon == std::string_view::npos ? directories.size() : colon + 1);
    }
    throw SystemError(kErrorFileNotFound);
}

// Inherited entries that are to be replaced are left out first, since a name that appears twice
// would leave it open which value the program sees.
std::vector<std::string> Environment(
    const std::vector<std::pair<std::string, std::string>>& variables) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& variable : variables) {
            replaced = replaced || variable.first == name;
        }
        if (!replaced) {
            environment.emplace_back(text);
        }
    }
    for (const auto& [name, value] : variables) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

// The pointers lead into the strings of texts, which must therefore outlive the result and stay
// unchanged. The null at the end marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked program process, which may only make async-signal-safe calls.
[[noreturn]] void ExecProgram(const char* path, char* const* arguments, char* const* environment,
                              int reportFd) {
    // The program leads a session of its own, and so a process group: it can be ended with
    // every process it starts, also those it puts in process groups of their own.
    setsid();
    // The signal mask and ignored signals survive an exec, so a SIGTERM blocked in the caller
    // would stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        sigaction(signalNumber, &standard, nullptr);
    }
    const int nullFd = open("/dev/null", O_RDWR);
    if (nullFd >= 0) {
        // The copies made by dup2 do not close on exec, so the program keeps them.
        dup2(nullFd, STDIN_FILENO);
        dup2(nullFd, STDOUT_FILENO);
        dup2(nullFd, STDERR_FILENO);
    }
    if (chdir("/") == 0) {
        // Every other inherited descriptor closes on exec; the report pipe is one of them.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        execve(path, arguments, environment);
    }
    // Reached only when chdir or execve has failed, as a successful execve does not return.
    const Report failure{'e', errno};
    (void)!write(reportFd, &failure, sizeof failure);
    // Unlike exit, _exit runs no exit handlers and flushes no buffers, which here are copies of
    // the caller's.
    _exit(127);
}

}  // namespace

pid_t StartDetachedProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& variables) {
    if (arguments.empty()) {
        throw SystemError(kErrorInvalidParameter);
    }
    const std::string path = ProgramPath(arguments.front());
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = Environment(variables);
    const std::vector<char*> argumentPointers = Pointers(argumentTexts);
    const std::vector<char*> environmentPointers = Pointers(environmentTexts);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    const pid_t intermediate = fork();
    if (intermediate < 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw SystemError(SystemErrorFromErrno(error));
    }
    if (intermediate == 0) {
        close(pipeFds[0]);
        const pid_t program = fork();
        if (program == 0) {
            ExecProgram(path.c_str(), argumentPointers.data(), environmentPointers.data(),
                        pipeFds[1]);
        }
        const Report started = program > 0 ? Report{'p', program} : Report{'e', errno};
        (void)!write(pipeFds[1], &started, sizeof started);
        _exit(0);
    }
    // While the caller holds a write end of its own, the read below would never see the end of the
    // pipe.
    close(pipeFds[1]);
    while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_t program = 0;
    int execError = 0;
    Report report{};
    for (;;) {
        // A report is smaller than PIPE_BUF and written in one call, so reports of the two
        // processes do not mix. They may come in either order, which is why both are gathered
        // before the outcome is judged.
        const ssize_t got = read(pipeFds[0], &report, sizeof report);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != static_cast<ssize_t>(sizeof report)) {
            break;
        }
        if (report.kind == 'p') {
            program = report.value;
        } else {
            execError = report.value;
        }
    }
    close(pipeFds[0]);
    // A failed exec counts even when a process id has come as well. EAGAIN stands in when neither
    // report arrived.
    if (execError != 0 || program <= 0) {
        throw SystemError(SystemErrorFromErrno(execError != 0 ? execError : EAGAIN));
    }
    return program;
}

}  // namespace platform
