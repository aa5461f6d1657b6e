#include "platform/services/ServiceInstance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/SystemError.h"
#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

constexpr size_t kTokenBytes = 16;
constexpr size_t kMaxEnvironmentBytes = 8 << 20;
constexpr std::string_view kHexDigits = "0123456789abcdef";
// Passes over the processes while one kills any: a process of the service may start another
// while a pass is made, which the next pass finds.
constexpr int kKillRounds = 10;
// How long passes go on for processes whose environment could not be seen (see MarkOf), and
// the pause between them.
constexpr auto kUnseenPatience = std::chrono::seconds(1);
constexpr auto kUnseenPause = std::chrono::milliseconds(10);

bool ParsePid(const std::string& text, pid_t& pid) {
    return ReadIntegerDigits(text, pid) && pid > 0;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd; }

private:
    int fd;
};

// The environment a process was started with: its entries, each ended by a zero byte. Nothing
// when it cannot be read, or is longer than 8 MiB (a program started within the system's
// default limits has at most 2 MiB of arguments and environment).
std::optional<std::string> ReadEnvironment(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        return std::nullopt;
    }
    std::string environment;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = read(file.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || environment.size() + static_cast<size_t>(got) > kMaxEnvironmentBytes) {
            return std::nullopt;
        }
        if (got == 0) {
            return environment;
        }
        environment.append(buffer.data(), static_cast<size_t>(got));
    }
}

// True when the entry is one of the environment's, asked in two ways that share no line, so
// that no single slip here can take another program's process for a service's.
bool HoldsEntry(const std::string& environment, const std::string& entry) {
    bool listed = false;
    for (size_t start = 0; start < environment.size();) {
        const size_t end = std::min(environment.find('\0', start), environment.size());
        listed = listed || environment.compare(start, end - start, entry) == 0;
        start = end + 1;
    }
    using namespace std::string_literals;
    const bool framed =
        ("\0"s + environment + "\0"s).find("\0"s + entry + "\0"s) != std::string::npos;
    return listed && framed;
}

// What one look at a process's environment tells of a token.
enum class Mark { kAbsent, kCarried, kUnseen };

// True while the process runs a program (its file is known): not a kernel thread, not ended.
bool RunsAProgram(pid_t pid) {
    std::error_code error;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && !program.empty();
}

// A process in the middle of an exec shows an empty environment until its new program's is
// laid out, and so does one whose environment was opened before an exec and read after it:
// an empty environment of a process that runs a program is unseen, not absent.
Mark MarkOf(pid_t pid, std::string_view token) {
    if (!IsServiceInstanceToken(token)) {
        return Mark::kAbsent;
    }
    const std::optional<std::string> environment = ReadEnvironment(pid);
    if (!environment) {
        return Mark::kAbsent;
    }
    if (environment->empty()) {
        return RunsAProgram(pid) ? Mark::kUnseen : Mark::kAbsent;
    }
    return HoldsEntry(*environment,
                      std::string(kServiceInstanceVariable) + "=" + std::string(token))
               ? Mark::kCarried
               : Mark::kAbsent;
}

struct KillPass {
    bool killed = false;
    bool unseen = false;
};

// Kills the processes that carry the token now, and tells whether one was unseen.
KillPass KillRound(std::string_view token) {
    KillPass pass;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        pid_t pid = 0;
        if (!ParsePid(entry.path().filename().native(), pid) || pid == getpid()) {
            continue;
        }
        const bool killed = SignalProcessIf(pid, SIGKILL, [&] {
            const Mark mark = MarkOf(pid, token);
            pass.unseen = pass.unseen || mark == Mark::kUnseen;
            return mark == Mark::kCarried;
        });
        pass.killed = pass.killed || killed;
    }
    return pass;
}

}  // namespace

std::string NewServiceInstanceToken() {
    std::array<unsigned char, kTokenBytes> bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno != EINTR) {
            throw SystemError(SystemErrorFromErrno(errno));
        }
        filled += got > 0 ? static_cast<size_t>(got) : 0;
    }
    std::string token;
    for (const unsigned char byte : bytes) {
        token.push_back(kHexDigits[byte >> 4]);
        token.push_back(kHexDigits[byte & 0x0F]);
    }
    return token;
}

bool IsServiceInstanceToken(std::string_view text) {
    return text.size() == 2 * kTokenBytes &&
           text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

std::string OwnServiceInstanceToken() {
    const char* token = std::getenv(kServiceInstanceVariable);
    return token != nullptr && IsServiceInstanceToken(token) ? token : "";
}

bool CarriesServiceInstance(pid_t pid, std::string_view token) {
    return MarkOf(pid, token) == Mark::kCarried;
}

bool SignalProcessIf(pid_t pid, int signal, const std::function<bool()>& isTheProcess) {
    if (pid <= 1) {
        errno = ESRCH;
        return false;
    }
    const FileDescriptor handle(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (handle.Get() < 0) {
        return false;
    }
    if (!isTheProcess()) {
        errno = ESRCH;
        return false;
    }
    return syscall(SYS_pidfd_send_signal, handle.Get(), signal, nullptr, 0) == 0;
}

void KillServiceInstanceProcesses(std::string_view token) {
    if (!IsServiceInstanceToken(token)) {
        return;
    }
    // A process whose environment was unseen is looked at again until its exec is through;
    // one that truly has no environment costs the patience once.
    const auto patience = std::chrono::steady_clock::now() + kUnseenPatience;
    for (int round = 0; round < kKillRounds;) {
        const KillPass pass = KillRound(token);
        if (pass.killed) {
            ++round;
        } else if (pass.unseen && std::chrono::steady_clock::now() < patience) {
            std::this_thread::sleep_for(kUnseenPause);
        } else {
            return;
        }
    }
}

}  // namespace platform
