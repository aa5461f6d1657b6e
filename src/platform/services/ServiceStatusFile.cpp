/*
 * Turns a service name into the paths of its status and lock files, and moves status records
 * between memory and the status file. Write lays a record out with Format in a temporary file and
 * renames that into place, and Read takes the text apart again line by line through ParseField.
 * Neither takes the lock itself: a caller whose record must not cross another writer's holds a
 * Lock around its calls. Failures in Lock and Write surface as SystemError, while Read answers
 * missing or malformed content with an empty optional.
 */
#include "platform/services/ServiceStatusFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/SystemError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/WriteAll.h"
#include "platform/registry/RegistryStore.h"
#include "platform/services/ServiceInstance.h"
#include "platform/text/DecimalReading.h"

namespace platform {

namespace {

constexpr size_t kMaxStatusFileBytes = 4096;

// Validates before anything else, so no path is built from a refused name. Only ASCII letters are
// folded, independent of the locale: "MySvc" gives "mysvc", and names that differ only in that way
// share one status file and one lock.
std::string FileName(std::string_view serviceName) {
    ServiceStatusFile::ValidateServiceName(serviceName);
    std::string name(serviceName);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    return ReadIntegerDigits(text, number);
}

bool ParseMark(std::string_view text, bool& mark) {
    if (text != "0" && text != "1") {
        return false;
    }
    mark = text == "1";
    return true;
}

// Stores one value in the record and says whether it was well formed; a false makes Read drop the
// whole record. Each name here must match the one Format writes.
bool ParseField(std::string_view name, std::string_view value, ServiceStatusRecord& record) {
    ServiceStatus& status = record.status;
    if (name == "type")
        return ParseNumber(value, status.serviceType);
    if (name == "state")
        return ParseNumber(value, status.currentState);
    if (name == "controls")
        return ParseNumber(value, status.controlsAccepted);
    if (name == "exitcode")
        return ParseNumber(value, status.win32ExitCode);
    if (name == "specificexitcode")
        return ParseNumber(value, status.serviceSpecificExitCode);
    if (name == "checkpoint")
        return ParseNumber(value, status.checkPoint);
    if (name == "waithint")
        return ParseNumber(value, status.waitHint);
    if (name == "pid")
        return ParseNumber(value, record.pid);
    if (name == "start")
        return ParseNumber(value, record.startTime);
    if (name == "connected")
        return ParseMark(value, record.connected);
    if (name == "reachedrunning")
        return ParseMark(value, record.reachedRunning);
    if (name == "instance") {
        record.instance = value;
        return IsServiceInstanceToken(value);
    }
    // A line with an unknown name is passed over, so a file with additional fields still reads.
    return true;
}

std::string Format(const ServiceStatusRecord& record) {
    const ServiceStatus& status = record.status;
    std::string text;
    const auto line = [&text](const char* name, auto value) {
        text.append(name).append(" ").append(std::to_string(value)).append("\n");
    };
    line("type", status.serviceType);
    line("state", status.currentState);
    line("controls", status.controlsAccepted);
    line("exitcode", status.win32ExitCode);
    line("specificexitcode", status.serviceSpecificExitCode);
    line("checkpoint", status.checkPoint);
    line("waithint", status.waitHint);
    line("pid", record.pid);
    line("start", record.startTime);
    line("connected", record.connected ? 1 : 0);
    line("reachedrunning", record.reachedRunning ? 1 : 0);
    // An empty instance gets no line at all; on reading, the missing line leaves the member at its
    // empty default.
    if (!record.instance.empty()) {
        text.append("instance ").append(record.instance).append("\n");
    }
    return text;
}

// Must be called directly after the failed call, before anything else can change errno.
[[noreturn]] void FailWithErrno() {
    throw SystemError(SystemErrorFromErrno(errno));
}

}  // namespace

void ServiceStatusFile::ValidateServiceName(std::string_view serviceName) {
    if (serviceName.size() > kMaxServiceNameBytes || !IsPlainFileName(serviceName)) {
        throw SystemError(kErrorInvalidName);
    }
}

// Only the paths are settled here; the directory is made when Lock or Write needs it, so a mere
// Read does not create it.
ServiceStatusFile::ServiceStatusFile(std::string_view serviceName)
    : directory(RegistryStore::Directory() + "/services") {
    const std::string name = FileName(serviceName);
    statusPath = directory + "/" + name + ".status";
    lockPath = directory + "/" + name + ".lock";
}

void ServiceStatusFile::MakeDirectory() const {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        throw SystemError(SystemErrorFromErrno(error.value()));
    }
}

// Waits until no one else holds the service's lock. Each Lock opens the file anew, and flock ties
// the lock to that opening, so a second Lock for the same service blocks even within one process.
// Close-on-exec keeps a program started meanwhile from inheriting the descriptor and holding the
// lock on.
ServiceStatusFile::Lock::Lock(const ServiceStatusFile& file) {
    file.MakeDirectory();
    fd = open(file.lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        FailWithErrno();
    }
    // A signal may interrupt the wait, which is then taken up again. On any other error the
    // descriptor is closed by hand, because the destructor does not run for an object whose
    // constructor throws.
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            close(fd);
            throw SystemError(SystemErrorFromErrno(error));
        }
    }
}

ServiceStatusFile::Lock::~Lock() {
    // Closing the descriptor gives up the lock; no separate unlock is needed.
    close(fd);
}

std::optional<ServiceStatusRecord> ServiceStatusFile::Read() const {
    std::ifstream file(statusPath, std::ios::binary);
    std::string text(kMaxStatusFileBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that could not be opened yields a count of zero, so it ends up in the same branch as
    // an empty one.
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.empty()) {
        return std::nullopt;
    }
    ServiceStatusRecord record;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        // The newline goes with its line; the minimum covers a last line without one, where size +
        // 1 would reach past the end.
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
        // The line "state 4" splits at index 5 into "state" and "4". A line without a blank, also
        // an empty one, makes the record malformed. Fields without a line keep their defaults, and
        // of repeated lines the last one counts.
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos ||
            !ParseField(line.substr(0, blank), line.substr(blank + 1), record)) {
            return std::nullopt;
        }
    }
    return record;
}

void ServiceStatusFile::Write(const ServiceStatusRecord& record) const {
    MakeDirectory();
    // The process id keeps writers in different processes off each other's temporary file. It lies
    // beside the status file because rename replaces a file in one step only within one file
    // system.
    const std::string temporary = statusPath + "." + std::to_string(getpid()) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        FailWithErrno();
    }
    if (!WriteAll(fd, Format(record))) {
        // Saved first, since close and unlink may overwrite errno.
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        throw SystemError(SystemErrorFromErrno(error));
    }
    close(fd);
    if (rename(temporary.c_str(), statusPath.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw SystemError(SystemErrorFromErrno(error));
    }
}

void ServiceStatusFile::Remove() const {
    // The lock file stays: removing it could let two writers lock different files.
    unlink(statusPath.c_str());
}

}  // namespace platform
