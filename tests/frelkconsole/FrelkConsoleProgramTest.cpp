// FrelkConsole as a user starts it: on a virtual X server, worked with keys, with a script
// service of the test's own registry that the console runner runs.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/services/ServiceManager.h"
#include "programs/windowed/frelkconsole/ServiceModel.h"
#include "support/SignalledEnd.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"
#include "support/VirtualScreen.h"

namespace {

using namespace std::chrono_literals;

void SaveScreenshot(const QImage& screen, const char* name) {
    QDir().mkpath(FRELK_SCREENSHOTS);
    EXPECT_TRUE(screen.save(QString(FRELK_SCREENSHOTS "/") + name));
}

// The images of a running and of a stopped service.
const QRgb kRunning = qRgb(0, 160, 0);
const QRgb kStopped = qRgb(200, 0, 0);

// Stops the service when the test ends, also when it failed.
class StoppedAtEnd {
public:
    explicit StoppedAtEnd(std::string serviceName) : serviceName(std::move(serviceName)) {}
    ~StoppedAtEnd() {
        try {
            platform::ServiceManager::Stop(serviceName);
        } catch (const std::exception&) {
        }
    }

private:
    std::string serviceName;
};

// A service is chosen, started, its log looked at and the service stopped, all by keys; Enter
// then closes the console and with it the program.
TEST(FrelkConsoleProgram, StartsAServiceShowsItsLogAndStopsIt) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    ServiceModel model;
    model.runnerPath = FRELK_PROGRAM;
    ServiceDefinition fields;
    fields.displayName = "Script service";
    fields.scriptFile =
        directory.Write("service.frk", "LOG \"service running\"; WHILE TRUE; SLEEP 1; WEND;\n")
            .c_str();
    const std::string log = directory.Path("service.log");
    fields.logFile = log.c_str();
    TextString error;
    ASSERT_TRUE(model.CreateConsoleService(fields, ServiceAccount{}, error)) << error.GetText();
    const StoppedAtEnd stopped("FrelkService_#1");

    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::unique_ptr<StartedProgram> program = screen.Start({FRELK_CONSOLE_PROGRAM});
    ASSERT_TRUE(program->IsStarted());
    ASSERT_TRUE(screen.Focus("Frelk Service Console"));
    ASSERT_TRUE(
        screen.WaitForScreen([](const QImage& image) { return ShowsColour(image, kStopped); }));

    // The list starts with the first service current but not chosen.
    screen.Press({"space", "alt+s"});
    const std::optional<QImage> running =
        screen.WaitForScreen([](const QImage& image) { return ShowsColour(image, kRunning); });
    ASSERT_TRUE(running.has_value());
    SaveScreenshot(*running, "frelkconsole-under-x.png");

    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (ReadFileBytes(log).find("service running") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    // Starting the service listed the services anew, which chose none.
    screen.Press({"Down", "alt+h"});
    ASSERT_TRUE(screen.WaitForFocus("Frelk Service Log"));
    if (const std::optional<QImage> shownLog = screen.Grab()) {
        SaveScreenshot(*shownLog, "frelkconsole-log-under-x.png");
    }
    screen.Press({"Return"});
    ASSERT_TRUE(screen.Focus("Frelk Service Console"));
    screen.Press({"Down", "alt+p"});
    EXPECT_TRUE(screen.WaitForScreen([](const QImage& image) {
        return ShowsColour(image, kStopped) && !ShowsColour(image, kRunning);
    }));

    screen.Press({"Return"});
    EXPECT_EQ(program->WaitForExit(60s), 0);
}

// SIGTERM (a logout, `kill`) ends the console at once, also while its dialog for a new service
// is open, asking nothing.
TEST(FrelkConsoleProgram, OneTerminationSignalEndsItWithADialogOpen) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::unique_ptr<StartedProgram> program = screen.Start({FRELK_CONSOLE_PROGRAM});
    ASSERT_TRUE(program->IsStarted());
    ASSERT_TRUE(screen.Focus("Frelk Service Console"));
    screen.Press({"alt+a"});
    ASSERT_TRUE(screen.WaitForFocus("Add Frelk Service"));
    if (const std::optional<QImage> adding = screen.Grab()) {
        SaveScreenshot(*adding, "frelkconsole-add-before-sigterm.png");
    }

    const std::optional<int> exitCode = EndBySignal(*program, SIGTERM, kSignalEndsAHostWithin);
    ASSERT_TRUE(exitCode.has_value()) << "FrelkConsole stayed up";
    EXPECT_EQ(*exitCode, 128 + SIGTERM);
}

// The X server ends while the console is up: it ends with exit 1 and the reason, not by the
// window toolkit's own end.
TEST(FrelkConsoleProgram, ALostDisplayEndsItWithItsReason) {
    if (const std::string missing = VirtualScreen::Unavailable(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    VirtualScreen screen(directory, FRELK_X11_LEAK_SUPPRESSIONS);
    ASSERT_TRUE(screen.IsUp()) << "Xvfb gave no display";
    const std::string errors = directory.Path("errors");
    const std::unique_ptr<StartedProgram> program = screen.Start({FRELK_CONSOLE_PROGRAM}, errors);
    ASSERT_TRUE(screen.Focus("Frelk Service Console"));
    ExpectALostDisplayEndsTheProgram(screen, *program, errors, "FrelkConsole");
}

}  // namespace
