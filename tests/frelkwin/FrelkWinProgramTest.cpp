// FrelkWin as a user starts it: on a virtual X server, with a script on its command line, run by
// the engine beside it. What the server shows is read from its frame buffer file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryProfileStore.h"
#include "programs/windowed/frelkwin/CFrelkWinApp.h"
#include "programs/windowed/frelkwin/core/ServerRegistration.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// A program started for the test, ended (and waited for) when the object goes.
class StartedProgram {
public:
    StartedProgram(const std::vector<std::string>& arguments, char** environment) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&processId, argv[0], nullptr, nullptr, argv.data(), environment) != 0) {
            processId = -1;
        }
    }
    ~StartedProgram() {
        if (processId > 0) {
            kill(processId, SIGTERM);
            WaitForChild(processId, std::chrono::seconds(30));
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool IsStarted() const { return processId > 0; }

private:
    pid_t processId = -1;
};

uint32_t BigEndianAt(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    }
    return value;
}

// The screen of an Xvfb frame buffer file (an XWD image: a big-endian header, the colour map,
// then the pixels of a 32-bit true-colour screen in little-endian order).
std::optional<QImage> ReadXvfbScreen(const std::string& path) {
    constexpr size_t kWidthOffset = 16;
    constexpr size_t kHeightOffset = 20;
    constexpr size_t kBitsPerPixelOffset = 44;
    constexpr size_t kBytesPerLineOffset = 48;
    constexpr size_t kColourCountOffset = 76;
    constexpr size_t kColourEntrySize = 12;
    const std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 100 || BigEndianAt(bytes, kBitsPerPixelOffset) != 32) {
        return std::nullopt;
    }
    const int width = static_cast<int>(BigEndianAt(bytes, kWidthOffset));
    const int height = static_cast<int>(BigEndianAt(bytes, kHeightOffset));
    const size_t lineBytes = BigEndianAt(bytes, kBytesPerLineOffset);
    const size_t pixels =
        BigEndianAt(bytes, 0) + BigEndianAt(bytes, kColourCountOffset) * kColourEntrySize;
    if (bytes.size() < pixels + lineBytes * height) {
        return std::nullopt;
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uint8_t*>(bytes.data() + pixels + y * lineBytes);
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = line + 4 * x;
            image.setPixel(x, y, qRgb(pixel[2], pixel[1], pixel[0]));
        }
    }
    return image;
}

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The display number Xvfb writes to the descriptor once it accepts clients; empty when it does
// not within 30 s.
std::string ReadDisplayNumber(int descriptor) {
    std::string number;
    pollfd wait{descriptor, POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 30000) > 0) {
        char buffer[32];
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<size_t>(got));
    }
    return number.substr(0, number.find('\n'));
}

// The test's environment for the program: its display, and the platform Qt picks for it.
std::vector<std::string> ProgramEnvironment(const std::string& display) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            variables.push_back(entry);
        }
    }
    variables.push_back("DISPLAY=:" + display);
    return variables;
}

TEST(FrelkWinProgram, RunsTheScriptOnItsCommandLineAndShowsItsLog) {
    if (access(kXvfb, X_OK) != 0) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    TemporaryRegistry registry;
    TempDirectory directory;
    RegistryProfileStore profile(CFrelkWinApp::kProfileKey);
    profile.SetString("Options", "NoExecute", "0");
    profile.SetString("Options", "Fontname", "DejaVu Sans");
    profile.SetString("Options", "FontSize", "160");
    const std::string script = directory.Write(
        "hello.frk", "LOG \"Hello from a script\" NOTE;\nLOG \"This line is red\" ERROR;\n");

    int displayPipe[2];
    ASSERT_EQ(pipe(displayPipe), 0);
    fcntl(displayPipe[0], F_SETFD, FD_CLOEXEC);
    const std::string frameBuffers = directory.MakeDirectory("framebuffer");
    StartedProgram server({kXvfb, "-displayfd", std::to_string(displayPipe[1]), "-screen", "0",
                           "1024x768x24", "-fbdir", frameBuffers, "-nolisten", "tcp"},
                          environ);
    close(displayPipe[1]);
    ASSERT_TRUE(server.IsStarted());
    const std::string display = ReadDisplayNumber(displayPipe[0]);
    close(displayPipe[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display";

    std::vector<std::string> environment = ProgramEnvironment(display);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    StartedProgram program({FRELK_WIN_PROGRAM, script}, envp.data());
    ASSERT_TRUE(program.IsStarted());

    // The run's navy and red lines appear on the screen, which then stays as it is.
    constexpr int kLinePixels = 50;
    const auto showsTheLog = [](const QImage& image) {
        return CountPixels(image, qRgb(255, 0, 0)) >= kLinePixels &&
               CountPixels(image, qRgb(0, 0, 128)) >= kLinePixels;
    };
    std::optional<QImage> screen;
    std::optional<QImage> previous;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
        screen = ReadXvfbScreen(frameBuffers + "/Xvfb_screen0");
        if (screen && previous && showsTheLog(*screen) && *screen == *previous) {
            break;
        }
        previous = screen;
        usleep(200000);
    }
    ASSERT_TRUE(screen.has_value());
    QDir().mkpath(FRELK_SCREENSHOTS);
    screen->save(FRELK_SCREENSHOTS "/frelkwin-under-x.png");
    EXPECT_TRUE(showsTheLog(*screen));
}

// Registration needs no display and opens no window.
TEST(FrelkWinProgram, RegistersAndUnregistersAsALocalServer) {
    TemporaryRegistry registry;
    TempDirectory directory;
    const std::string identifierKey = "HKEY_CLASSES_ROOT\\AppID\\" + FrelkWinAppIdText();
    const auto registered = [&] {
        try {
            RegistryAccess::OpenKey(identifierKey.c_str(), true);
            return true;
        } catch (const RegistryAccessException&) {
            return false;
        }
    };
    EXPECT_EQ(RunProgram(directory, FRELK_WIN_PROGRAM, {"FrelkWin", "/REGSERVER"}).exitCode, 0);
    EXPECT_TRUE(registered());
    EXPECT_EQ(RunProgram(directory, FRELK_WIN_PROGRAM, {"FrelkWin", "-unregserver"}).exitCode, 0);
    EXPECT_FALSE(registered());
}

}  // namespace
