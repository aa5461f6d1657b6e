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

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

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
        directories.remove_prefix(colon == std::string_view::npos ? directories.size() : colon + 1);
    }
    throw SystemError(kErrorFileNotFound);
}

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
                              int report_fd) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        sigaction(signal_number, &standard, nullptr);
    }
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
    }
    if (chdir("/") == 0) {
        // Every other inherited descriptor closes on exec; the report pipe is one of them.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        execve(path, arguments, environment);
    }
    const Report failure{'e', errno};
    (void)!write(report_fd, &failure, sizeof failure);
    _exit(127);
}

}  // namespace

pid_t StartDetachedProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& variables) {
    if (arguments.empty()) {
        throw SystemError(kErrorInvalidParameter);
    }
    const std::string path = ProgramPath(arguments.front());
    std::vector<std::string> argument_texts = arguments;
    std::vector<std::string> environment_texts = Environment(variables);
    const std::vector<char*> argument_pointers = Pointers(argument_texts);
    const std::vector<char*> environment_pointers = Pointers(environment_texts);

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw SystemError(SystemErrorFromErrno(errno));
    }
    const pid_t intermediate = fork();
    if (intermediate < 0) {
        const int error = errno;
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        throw SystemError(SystemErrorFromErrno(error));
    }
    if (intermediate == 0) {
        close(pipe_fds[0]);
        setsid();
        const pid_t program = fork();
        if (program == 0) {
            ExecProgram(path.c_str(), argument_pointers.data(), environment_pointers.data(),
                        pipe_fds[1]);
        }
        const Report started = program > 0 ? Report{'p', program} : Report{'e', errno};
        (void)!write(pipe_fds[1], &started, sizeof started);
        _exit(0);
    }
    close(pipe_fds[1]);
    while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_t program = 0;
    int exec_error = 0;
    Report report{};
    for (;;) {
        const ssize_t got = read(pipe_fds[0], &report, sizeof report);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != static_cast<ssize_t>(sizeof report)) {
            break;
        }
        if (report.kind == 'p') {
            program = report.value;
        } else {
            exec_error = report.value;
        }
    }
    close(pipe_fds[0]);
    if (exec_error != 0 || program <= 0) {
        throw SystemError(SystemErrorFromErrno(exec_error != 0 ? exec_error : EAGAIN));
    }
    return program;
}

}  // namespace platform
