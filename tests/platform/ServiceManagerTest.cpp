#include "platform/services/ServiceManager.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/SystemError.h"
#include "platform/registry/RegistryKey.h"
#include "platform/services/ProcessStartTime.h"
#include "platform/services/ServiceInstance.h"
#include "platform/services/ServiceStatusFile.h"
#include "platform/tasking/EventObject.h"
#include "support/SystemErrorOf.h"
#include "support/TemporaryRegistry.h"

namespace platform {
namespace {

using testing::ElementsAre;

ServiceConfig Config(const std::string& name, const std::string& display,
                     const std::string& image = "/bin/true") {
    ServiceConfig config;
    config.serviceName = name;
    config.displayName = display;
    config.imagePath = image;
    return config;
}

std::vector<std::string> ServiceNames() {
    std::vector<std::string> names;
    for (const ServiceConfig& config : ServiceManager::List()) {
        names.push_back(config.serviceName + "=" + config.displayName);
    }
    return names;
}

// The process id that a shell wrote to the file, once it is there (waiting 10 s at most).
pid_t PidWrittenTo(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        pid_t pid = 0;
        std::ifstream(path) >> pid;
        if (pid > 0 || std::chrono::steady_clock::now() > deadline) {
            return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A process of a service as the test saw it: its id with its start time, so that a later
// process with the id is never taken for it, and the mark of the service's start.
struct SeenProcess {
    pid_t pid = 0;
    uint64_t startTime = 0;
    std::string instance;

    bool Runs() const { return pid > 0 && ProcessStartTime(pid) == startTime; }
};

SeenProcess Seen(pid_t pid, const std::string& instance) {
    return {pid, ProcessStartTime(pid).value_or(0), instance};
}

SeenProcess Seen(const ServiceStatusRecord& record) {
    return {record.pid, record.startTime, record.instance};
}

// Fails the test unless the process ends within 10 s (a zombie has ended), and kills it then,
// unless it has become another process meanwhile.
void ExpectEnds(const SeenProcess& process) {
    ASSERT_GT(process.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process.Runs()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "process " << process.pid << " still runs";
            SignalProcessIf(process.pid, SIGKILL, [&] {
                return process.Runs() && CarriesServiceInstance(process.pid, process.instance);
            });
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::ptrdiff_t OpenDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

class ServiceManagerTest : public testing::Test {
protected:
    std::string PidFile(const std::string& name) const {
        return registry.Directory() + "/" + name + ".pid";
    }

    TemporaryRegistry registry;
};

TEST_F(ServiceManagerTest, KeepsServicesInTheRegistry) {
    ServiceConfig config = Config("FrelkService_#2", "Nightly job", "\"/opt/x\" -b @job.frk");
    config.startType = kServiceAutoStart;
    config.account = "host\\user";
    ServiceManager::Create(config);
    ServiceManager::Create(Config("FrelkService_#1", ""));
    // A key without an image path, such as the event log's, is no service.
    bool created = false;
    RegistryKey::Create(RegistryHive::kLocalMachine,
                        std::string(ServiceManager::kServicesKey) + "\\EventLog", {}, created);

    EXPECT_THAT(ServiceNames(),
                ElementsAre("FrelkService_#1=FrelkService_#1", "FrelkService_#2=Nightly job"));
    const ServiceConfig read = ServiceManager::QueryConfig("frelkservice_#2");
    EXPECT_EQ(read.serviceName, "FrelkService_#2");
    EXPECT_EQ(read.imagePath, config.imagePath);
    EXPECT_EQ(read.startType, kServiceAutoStart);
    EXPECT_EQ(read.account, "host\\user");
    EXPECT_EQ(ServiceManager::QueryStatus("FrelkService_#2").currentState, kServiceStopped);

    ServiceManager::Delete("FRELKSERVICE_#2");
    EXPECT_THAT(ServiceNames(), ElementsAre("FrelkService_#1=FrelkService_#1"));
}

TEST_F(ServiceManagerTest, RefusesWithTheWindowsCodes) {
    ServiceManager::Create(Config("One", "First"));
    ServiceConfig disabled = Config("Off", "Disabled one");
    disabled.startType = kServiceDisabled;
    ServiceManager::Create(disabled);
    struct Case {
        const char* what;
        std::function<void()> operation;
        int32_t code;
    };
    const std::vector<Case> cases{
        {"same service name", [] { ServiceManager::Create(Config("ONE", "Other")); },
         kErrorServiceExists},
        {"same display name", [] { ServiceManager::Create(Config("Two", "first")); },
         kErrorDuplicateServiceName},
        {"display name is a service name", [] { ServiceManager::Create(Config("Two", "one")); },
         kErrorDuplicateServiceName},
        {"service name is a display name", [] { ServiceManager::Create(Config("First", "x")); },
         kErrorDuplicateServiceName},
        {"slash in name", [] { ServiceManager::Create(Config("a/b", "x")); }, kErrorInvalidName},
        {"empty name", [] { ServiceManager::Create(Config("", "x")); }, kErrorInvalidName},
        {"query missing", [] { ServiceManager::QueryConfig("None"); }, kErrorServiceDoesNotExist},
        {"delete missing", [] { ServiceManager::Delete("None"); }, kErrorServiceDoesNotExist},
        {"start missing", [] { ServiceManager::Start("None"); }, kErrorServiceDoesNotExist},
        {"start disabled", [] { ServiceManager::Start("Off"); }, kErrorServiceDisabled},
        {"stop stopped", [] { ServiceManager::Stop("One"); }, kErrorServiceNotActive},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ErrorOf(test.operation), test.code) << test.what;
    }
    EXPECT_EQ(ServiceManager::List().size(), 2u);
}

TEST_F(ServiceManagerTest, StartFailsForProgramsThatCannotServe) {
    ServiceManager::Create(Config("Missing", "Missing", "/nonexistent/program -b"));
    ServiceManager::Create(Config("Quitter", "Quitter", "/bin/true"));
    EXPECT_EQ(ErrorOf([] { ServiceManager::Start("Missing"); }), kErrorFileNotFound);
    // A program that ends without connecting is noticed at once, not after the timeout.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([] { ServiceManager::Start("Quitter"); }), kErrorProcessAborted);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(ServiceManager::QueryStatus("Quitter").currentState, kServiceStopped);
}

// A start that fails ends the program it launched with what that program started: one that
// never reports after the response time (this case takes that long), one that ends at once.
TEST_F(ServiceManagerTest, AFailedStartLeavesNoProcessBehind) {
    const struct {
        std::string name;
        std::string script;
        int32_t error;
    } cases[] = {
        {"Silent", "sleep 271 & echo $! >" + PidFile("Silent") + "; exec sleep 272",
         kErrorServiceRequestTimeout},
        {"Quitter", "sleep 273 & echo $! >" + PidFile("Quitter"), kErrorProcessAborted},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ServiceManager::Create(Config(test.name, test.name, "/bin/sh -c \"" + test.script + "\""));
        EXPECT_EQ(ErrorOf([&] { ServiceManager::Start(test.name); }), test.error);
        const ServiceStatusRecord record = ServiceStatusFile(test.name).Read().value();
        ExpectEnds(Seen(record));
        ExpectEnds(Seen(PidWrittenTo(PidFile(test.name)), record.instance));
        EXPECT_EQ(ServiceManager::QueryStatus(test.name).currentState, kServiceStopped);
    }
}

// The environment of this process with the variables set, for a child to exec with.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::string>& variables) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            texts.emplace_back(*entry);
        }
        texts.insert(texts.end(), variables.begin(), variables.end());
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
    }
    char* const* Get() const { return pointers.data(); }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

// Stands for a service of that name in the state (running by default): a process leading its
// own session, as a launched service does, that carries the mark of its start and runs the
// shell script, recorded in the state. The script writes the id of a process it started to the
// name's pid file.
ServiceStatusRecord StartRecordedService(const std::string& name, const std::string& script,
                                         uint32_t state = kServiceRunning) {
    ServiceManager::Create(Config(name, name));
    ServiceStatusRecord record;
    record.instance = NewServiceInstanceToken();
    const ChildEnvironment environment(
        {std::string(kServiceInstanceVariable) + "=" + record.instance});
    const pid_t service = fork();
    if (service == 0) {
        setsid();
        execle("/bin/sh", "sh", "-c", script.c_str(), nullptr, environment.Get());
        _exit(127);
    }
    record.status.currentState = state;
    record.pid = service;
    record.startTime = ProcessStartTime(service).value_or(0);
    ServiceStatusFile(name).Write(record);
    return record;
}

// Removing a running service ends it, and what it started.
TEST_F(ServiceManagerTest, RemovingARunningServiceEndsItsProcesses) {
    const ServiceStatusRecord service = StartRecordedService(
        "Running", "sleep 274 & echo $! >" + PidFile("Running") + "; exec sleep 275");
    const SeenProcess started = Seen(PidWrittenTo(PidFile("Running")), service.instance);

    ServiceManager::Delete("Running");
    ExpectEnds(Seen(service));
    ExpectEnds(started);
    waitpid(service.pid, nullptr, 0);
    EXPECT_TRUE(ServiceManager::List().empty());
}

// A shell command that runs sleep for the seconds in a process group (or a session) of its own
// and writes the id to the file.
std::string DetachedSleep(const std::string& call, int seconds, const std::string& pidFile) {
    return "/usr/bin/python3 -c 'import os; os." + call + "; os.execvp(\"sleep\", [\"sleep\", \"" +
           std::to_string(seconds) + "\"])' & echo $! >" + pidFile + "; ";
}

// Waits (30 s at most) until the process has done what makes it lead its group or session.
bool Leads(pid_t pid, pid_t (*leader)(pid_t)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (leader(pid) != pid && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return leader(pid) == pid;
}

// Removing a service ends also what it started in process groups of its own, as a script's
// commands run, and in sessions of their own, as daemons run; and nothing that is not its own.
TEST_F(ServiceManagerTest, RemovingAServiceEndsWhatItStartedWhereverItWent) {
    const ServiceStatusRecord service = StartRecordedService(
        "Grouping", DetachedSleep("setpgid(0, 0)", 285, PidFile("group")) +
                        DetachedSleep("setsid()", 288, PidFile("session")) + "exec sleep 286");
    const SeenProcess inGroup = Seen(PidWrittenTo(PidFile("group")), service.instance);
    const SeenProcess inSession = Seen(PidWrittenTo(PidFile("session")), service.instance);
    ASSERT_TRUE(Leads(inGroup.pid, getpgid));
    ASSERT_TRUE(Leads(inSession.pid, getsid));
    const pid_t outsider = fork();
    if (outsider == 0) {
        setpgid(0, 0);
        execl("/bin/sleep", "sleep", "287", nullptr);
        _exit(127);
    }

    ServiceManager::Delete("Grouping");
    ExpectEnds(Seen(service));
    ExpectEnds(inGroup);
    ExpectEnds(inSession);
    waitpid(service.pid, nullptr, 0);
    EXPECT_EQ(kill(outsider, 0), 0) << "a process that is not the service's was ended";
    kill(outsider, SIGKILL);
    waitpid(outsider, nullptr, 0);
}

// A worker left in a session whose leader has gone, as a daemon leaves one; held through a
// process handle, so that the test can signal nothing else.
class OrphanedSessionWorker {
public:
    OrphanedSessionWorker() {
        int report[2];
        int go[2];
        if (pipe2(report, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
            return;
        }
        const pid_t leader = fork();
        if (leader == 0) {
            setsid();
            const pid_t worker = fork();
            if (worker == 0) {
                // Runs only once the test holds its handle.
                close(go[1]);
                char byte;
                (void)!read(go[0], &byte, 1);
                execl("/bin/sleep", "sleep", "289", nullptr);
                _exit(127);
            }
            (void)!write(report[1], &worker, sizeof worker);
            _exit(0);
        }
        close(report[1]);
        close(go[0]);
        pid_t worker = 0;
        if (read(report[0], &worker, sizeof worker) == sizeof worker) {
            handle = static_cast<int>(syscall(SYS_pidfd_open, worker, 0));
        }
        close(report[0]);
        close(go[1]);
        waitpid(leader, nullptr, 0);
        session = leader;
    }
    ~OrphanedSessionWorker() {
        if (handle >= 0) {
            syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
            close(handle);
        }
    }
    OrphanedSessionWorker(const OrphanedSessionWorker&) = delete;
    OrphanedSessionWorker& operator=(const OrphanedSessionWorker&) = delete;

    pid_t Session() const { return session; }
    bool Runs() const {
        pollfd ended{handle, POLLIN, 0};
        return handle >= 0 && poll(&ended, 1, 0) == 0;
    }

private:
    pid_t session = 0;
    int handle = -1;
};

// A service's process id passes to another program once everything of the service has gone,
// and that program may lead a session that outlives it: what ends the service never reaches
// that session, whatever state the service's last record names.
TEST_F(ServiceManagerTest, WhatEndsAServiceSparesTheSessionOfALaterProcessWithItsId) {
    const struct {
        const char* what;
        uint32_t state;
        std::function<void()> operation;
    } cases[] = {
        {"remove a service that died", kServiceRunning, [] { ServiceManager::Delete("Gone"); }},
        {"remove a service that stopped", kServiceStopped, [] { ServiceManager::Delete("Gone"); }},
        {"stop", kServiceRunning,
         [] { EXPECT_EQ(ErrorOf([] { ServiceManager::Stop("Gone"); }), kErrorServiceNotActive); }},
        {"end a start", kServiceStartPending, [] { ServiceManager::EndStart("Gone"); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const OrphanedSessionWorker stranger;
        ASSERT_TRUE(stranger.Runs());
        ServiceManager::Create(Config("Gone", "Gone"));
        ServiceStatusRecord record;
        record.status.currentState = test.state;
        record.pid = stranger.Session();
        record.startTime = 1;
        record.instance = NewServiceInstanceToken();
        record.connected = true;
        ServiceStatusFile("Gone").Write(record);

        test.operation();
        EXPECT_TRUE(stranger.Runs()) << "a process of a later session with the id was ended";
        if (!ServiceManager::List().empty()) {
            ServiceManager::Delete("Gone");
        }
    }
}

// A signalled stop object ends each wait for a service at once: a start of a program that never
// reports ends what it launched, a stop control that the service ignores is left with it, and
// a removal ends the service's processes without the time for its work.
TEST_F(ServiceManagerTest, AStopEndsTheWaitsForAServiceAtOnce) {
    EventObject stop(true, true);
    const auto within = [](const std::function<void()>& operation) {
        const auto began = std::chrono::steady_clock::now();
        operation();
        return std::chrono::steady_clock::now() - began < std::chrono::seconds(5);
    };

    ServiceManager::Create(Config("Silent", "Silent", "sleep 271"));
    EXPECT_TRUE(within([&] {
        EXPECT_EQ(ErrorOf([&] { ServiceManager::Start("Silent", &stop); }), kErrorCancelled);
    }));
    ExpectEnds(Seen(ServiceStatusFile("Silent").Read().value()));

    const ServiceStatusRecord service = StartRecordedService(
        "Deaf", "trap '' TERM; sleep 276 & echo $! >" + PidFile("Deaf") + "; exec sleep 277");
    const SeenProcess started = Seen(PidWrittenTo(PidFile("Deaf")), service.instance);
    EXPECT_TRUE(within([&] {
        EXPECT_EQ(ErrorOf([&] { ServiceManager::Stop("Deaf", &stop); }), kErrorCancelled);
    }));
    EXPECT_TRUE(Seen(service).Runs());
    EXPECT_TRUE(within([&] { ServiceManager::Delete("Deaf", &stop); }));
    ExpectEnds(Seen(service));
    ExpectEnds(started);
    waitpid(service.pid, nullptr, 0);
}

// A start given up while the service still starts ends it with what it started; a service
// that runs already is left running.
TEST_F(ServiceManagerTest, EndingAStartEndsOnlyAServiceStillStarting) {
    const ServiceStatusRecord starting = StartRecordedService(
        "Starting", "sleep 278 & echo $! >" + PidFile("Starting") + "; exec sleep 279",
        kServiceStartPending);
    const SeenProcess started = Seen(PidWrittenTo(PidFile("Starting")), starting.instance);
    const ServiceStatusRecord running = StartRecordedService("Running", "exec sleep 280");
    ServiceManager::EndStart("Starting");
    ServiceManager::EndStart("Running");
    ExpectEnds(Seen(starting));
    ExpectEnds(started);
    waitpid(starting.pid, nullptr, 0);
    EXPECT_EQ(ServiceManager::QueryStatus("Running").currentState, kServiceRunning);
    kill(running.pid, SIGKILL);
    waitpid(running.pid, nullptr, 0);
}

TEST_F(ServiceManagerTest, StatusOfAGoneProcessReadsStopped) {
    ServiceManager::Create(Config("Gone", "Gone"));
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    const uint64_t startTime = ProcessStartTime(child).value_or(0);
    ServiceStatusRecord record;
    record.status.currentState = kServiceRunning;
    record.pid = child;
    record.startTime = startTime;
    ServiceStatusFile file("Gone");
    file.Write(record);
    // Exited but not yet reaped: a zombie is no running service.
    siginfo_t exited{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &exited, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").currentState, kServiceStopped);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").win32ExitCode,
              static_cast<uint32_t>(kErrorProcessAborted));

    // A live process with another start time is a later process that reuses the id.
    record.pid = getpid();
    record.startTime = ProcessStartTime(getpid()).value() + 1;
    file.Write(record);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").currentState, kServiceStopped);
    record.startTime -= 1;
    file.Write(record);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").currentState, kServiceRunning);
}

// A start is judged by what the service reported since it was started, whatever state it is
// in when it is asked: one that ran and ended between two looks has started.
TEST_F(ServiceManagerTest, AStartIsJudgedByWhatTheServiceReportedSinceIt) {
    using Outcome = ServiceManager::StartOutcome;
    ServiceManager::Create(Config("Judged", "Judged"));
    ServiceStatusFile file("Judged");
    EXPECT_EQ(ServiceManager::QueryStartOutcome("Judged"), Outcome::kFailed) << "never started";
    const struct {
        const char* what;
        uint32_t state;
        uint32_t exitCode;
        bool connected;
        bool reachedRunning;
        bool processRuns;
        Outcome outcome;
    } cases[] = {
        {"launched, not connected yet", kServiceStartPending, 0, false, false, true,
         Outcome::kStarting},
        {"ended without connecting", kServiceStartPending, 0, false, false, false,
         Outcome::kFailed},
        {"connected, still starting", kServiceStartPending, 0, true, false, true,
         Outcome::kStarting},
        {"died while starting", kServiceStartPending, 0, true, false, false, Outcome::kFailed},
        {"running", kServiceRunning, 0, true, true, true, Outcome::kStarted},
        {"ran and ended at once", kServiceStopped, 0, true, true, false, Outcome::kStarted},
        {"ran and ended with an error", kServiceStopped, 5, true, true, false, Outcome::kStarted},
        {"ran and died", kServiceRunning, 0, true, true, false, Outcome::kStarted},
        {"ended well before running", kServiceStopped, 0, true, false, false, Outcome::kStarted},
        {"ended with an error before running", kServiceStopped, 5, true, false, false,
         Outcome::kFailed},
        {"stopping before it ran", kServiceStopPending, 0, true, false, true, Outcome::kStarting},
    };
    const uint64_t startTime = ProcessStartTime(getpid()).value();
    for (const auto& test : cases) {
        ServiceStatusRecord record;
        record.status.currentState = test.state;
        record.status.win32ExitCode = test.exitCode;
        record.connected = test.connected;
        record.reachedRunning = test.reachedRunning;
        record.pid = getpid();
        // Another start time is a later process with the id: the recorded one has gone.
        record.startTime = test.processRuns ? startTime : startTime + 1;
        file.Write(record);
        EXPECT_EQ(ServiceManager::QueryStartOutcome("judged"), test.outcome) << test.what;
    }
}

TEST(ServiceStatusFileTest, RoundTripsAndRejectsMalformedFiles) {
    TemporaryRegistry registry;
    ServiceStatusFile file("Mixed_Case");
    EXPECT_EQ(file.Read(), std::nullopt);
    ServiceStatusRecord record;
    record.status = ServiceStatus{0x30, kServiceStopPending, 3, 7, 8, 9, 4294967295u};
    record.pid = 12345;
    record.startTime = 18446744073709551615u;
    record.reachedRunning = true;
    record.instance = NewServiceInstanceToken();
    // A service reports its status again and again while it runs: no write keeps a descriptor.
    const auto before = OpenDescriptors();
    for (int write = 0; write < 10; ++write) {
        file.Write(record);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    const std::optional<ServiceStatusRecord> read = ServiceStatusFile("MIXED_CASE").Read();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status.serviceType, 0x30u);
    EXPECT_EQ(read->status.currentState, kServiceStopPending);
    EXPECT_EQ(read->status.win32ExitCode, 7u);
    EXPECT_EQ(read->status.serviceSpecificExitCode, 8u);
    EXPECT_EQ(read->status.checkPoint, 9u);
    EXPECT_EQ(read->status.waitHint, 4294967295u);
    EXPECT_EQ(read->pid, 12345);
    EXPECT_EQ(read->startTime, 18446744073709551615u);
    EXPECT_FALSE(read->connected);
    EXPECT_TRUE(read->reachedRunning);
    EXPECT_EQ(read->instance, record.instance);

    const std::string path = registry.Directory() + "/services/mixed_case.status";
    for (const char* bad : {"state x\n", "state\n", "pid 99999999999999999999\n",
                            "reachedrunning 2\n", "instance 0123\n"}) {
        FILE* out = std::fopen(path.c_str(), "w");
        std::fputs(bad, out);
        std::fclose(out);
        EXPECT_EQ(file.Read(), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace platform
