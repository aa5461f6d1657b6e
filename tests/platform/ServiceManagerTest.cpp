#include "platform/services/ServiceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/SystemError.h"
#include "platform/registry/RegistryKey.h"
#include "platform/services/ProcessStartTime.h"
#include "platform/services/ServiceStatusFile.h"
#include "support/SystemErrorOf.h"
#include "support/TemporaryRegistry.h"

namespace platform {
namespace {

using testing::ElementsAre;

ServiceConfig Config(const std::string& name, const std::string& display,
                     const std::string& image = "/bin/true") {
    ServiceConfig config;
    config.service_name = name;
    config.display_name = display;
    config.image_path = image;
    return config;
}

std::vector<std::string> ServiceNames() {
    std::vector<std::string> names;
    for (const ServiceConfig& config : ServiceManager::List()) {
        names.push_back(config.service_name + "=" + config.display_name);
    }
    return names;
}

class ServiceManagerTest : public testing::Test {
protected:
    TemporaryRegistry registry;
};

TEST_F(ServiceManagerTest, KeepsServicesInTheRegistry) {
    ServiceConfig config = Config("FrelkService_#2", "Nightly job", "\"/opt/x\" -b @job.frk");
    config.start_type = kServiceAutoStart;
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
    EXPECT_EQ(read.service_name, "FrelkService_#2");
    EXPECT_EQ(read.image_path, config.image_path);
    EXPECT_EQ(read.start_type, kServiceAutoStart);
    EXPECT_EQ(read.account, "host\\user");
    EXPECT_EQ(ServiceManager::QueryStatus("FrelkService_#2").current_state, kServiceStopped);

    ServiceManager::Delete("FRELKSERVICE_#2");
    EXPECT_THAT(ServiceNames(), ElementsAre("FrelkService_#1=FrelkService_#1"));
}

TEST_F(ServiceManagerTest, RefusesWithTheWindowsCodes) {
    ServiceManager::Create(Config("One", "First"));
    ServiceConfig disabled = Config("Off", "Disabled one");
    disabled.start_type = kServiceDisabled;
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
    EXPECT_EQ(ErrorOf([] { ServiceManager::Start("Quitter"); }), kErrorServiceRequestTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(ServiceManager::QueryStatus("Quitter").current_state, kServiceStopped);
}

TEST_F(ServiceManagerTest, StatusOfAGoneProcessReadsStopped) {
    ServiceManager::Create(Config("Gone", "Gone"));
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    const uint64_t start_time = ProcessStartTime(child).value_or(0);
    ServiceStatusRecord record;
    record.status.current_state = kServiceRunning;
    record.pid = child;
    record.start_time = start_time;
    ServiceStatusFile file("Gone");
    file.Write(record);
    // Exited but not yet reaped: a zombie is no running service.
    usleep(100000);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").current_state, kServiceStopped);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").win32_exit_code,
              static_cast<uint32_t>(kErrorProcessAborted));

    // A live process with another start time is a later process that reuses the id.
    record.pid = getpid();
    record.start_time = ProcessStartTime(getpid()).value() + 1;
    file.Write(record);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").current_state, kServiceStopped);
    record.start_time -= 1;
    file.Write(record);
    EXPECT_EQ(ServiceManager::QueryStatus("Gone").current_state, kServiceRunning);
}

TEST(ServiceStatusFileTest, RoundTripsAndRejectsMalformedFiles) {
    TemporaryRegistry registry;
    ServiceStatusFile file("Mixed_Case");
    EXPECT_EQ(file.Read(), std::nullopt);
    ServiceStatusRecord record;
    record.status = ServiceStatus{0x30, kServiceStopPending, 3, 7, 8, 9, 4294967295u};
    record.pid = 12345;
    record.start_time = 18446744073709551615u;
    file.Write(record);
    const std::optional<ServiceStatusRecord> read = ServiceStatusFile("MIXED_CASE").Read();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status.service_type, 0x30u);
    EXPECT_EQ(read->status.current_state, kServiceStopPending);
    EXPECT_EQ(read->status.win32_exit_code, 7u);
    EXPECT_EQ(read->status.service_specific_exit_code, 8u);
    EXPECT_EQ(read->status.check_point, 9u);
    EXPECT_EQ(read->status.wait_hint, 4294967295u);
    EXPECT_EQ(read->pid, 12345);
    EXPECT_EQ(read->start_time, 18446744073709551615u);

    const std::string path = registry.Directory() + "/services/mixed_case.status";
    for (const char* bad : {"state x\n", "state\n", "pid 99999999999999999999\n"}) {
        FILE* out = std::fopen(path.c_str(), "w");
        std::fputs(bad, out);
        std::fclose(out);
        EXPECT_EQ(file.Read(), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace platform
