#include "platform/services/ProcessStartTime.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr size_t kMaxStatBytes = 4096;
// Fields of /proc/<pid>/stat after the command name: 1 is the state, 3 the process group, 4 the
// session, 20 the start time.
constexpr int kStateField = 1;
constexpr int kGroupField = 3;
constexpr int kSessionField = 4;
constexpr int kStartTimeField = 20;
// Passes over the processes when ending a group with its sessions.
constexpr int kKillRounds = 3;

struct ProcessStat {
    pid_t group = 0;
    pid_t session = 0;
    uint64_t startTime = 0;
};

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// The fields of a live process; nothing for one that does not exist or has exited.
std::optional<ProcessStat> ReadProcessStat(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat", std::ios::binary);
    std::string stat(kMaxStatBytes, '\0');
    file.read(stat.data(), static_cast<std::streamsize>(stat.size()));
    stat.resize(static_cast<size_t>(file.gcount()));
    // The command name in parentheses may itself hold blanks and parentheses.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    ProcessStat read;
    std::string_view fields = std::string_view(stat).substr(nameEnd + 1);
    for (int field = 1; field <= kStartTimeField; ++field) {
        fields.remove_prefix(std::min(fields.find_first_not_of(' '), fields.size()));
        const std::string_view value = fields.substr(0, fields.find(' '));
        fields.remove_prefix(value.size());
        const bool parsed = field == kGroupField       ? ParseNumber(value, read.group)
                            : field == kSessionField   ? ParseNumber(value, read.session)
                            : field == kStartTimeField ? ParseNumber(value, read.startTime)
                                                       : true;
        if (!parsed || (field == kStateField && (value == "Z" || value == "X"))) {
            return std::nullopt;
        }
    }
    return read;
}

// Kills the process unless it has ended: the handle taken first keeps its id from passing to
// another process meanwhile.
void KillIfStill(pid_t pid, uint64_t startTime) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) {
        return;
    }
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    if (stat && stat->startTime == startTime) {
        syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
    }
    close(handle);
}

std::vector<std::pair<pid_t, ProcessStat>> LiveProcesses() {
    std::vector<std::pair<pid_t, ProcessStat>> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        pid_t pid = 0;
        if (ParseNumber(entry.path().filename().native(), pid)) {
            if (const std::optional<ProcessStat> stat = ReadProcessStat(pid)) {
                processes.emplace_back(pid, *stat);
            }
        }
    }
    return processes;
}

}  // namespace

std::optional<uint64_t> ProcessStartTime(pid_t pid) {
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    return stat ? std::optional<uint64_t>(stat->startTime) : std::nullopt;
}

std::vector<pid_t> GroupSessions(pid_t group) {
    std::vector<pid_t> sessions;
    for (const auto& [pid, stat] : LiveProcesses()) {
        if (stat.group == group && stat.session != getsid(0) &&
            std::ranges::find(sessions, stat.session) == sessions.end()) {
            sessions.push_back(stat.session);
        }
    }
    return sessions;
}

void KillGroupAndSessions(pid_t group, const std::vector<pid_t>& sessions) {
    kill(-group, SIGKILL);
    // Again while a process started one meanwhile.
    for (int round = 0; round < kKillRounds; ++round) {
        bool found = false;
        for (const auto& [pid, stat] : LiveProcesses()) {
            if (pid != getpid() && stat.session != getsid(0) &&
                (stat.group == group ||
                 std::ranges::find(sessions, stat.session) != sessions.end())) {
                KillIfStill(pid, stat.startTime);
                found = true;
            }
        }
        if (!found) {
            return;
        }
    }
}

}  // namespace platform
