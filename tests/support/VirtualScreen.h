#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

// Whether a pixel of the screen has the colour, give or take the blending of text edges.
inline bool ShowsColour(const QImage& screen, QRgb colour) {
    constexpr int kTolerance = 40;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(colour)) <= kTolerance &&
                std::abs(qGreen(pixel) - qGreen(colour)) <= kTolerance &&
                std::abs(qBlue(pixel) - qBlue(colour)) <= kTolerance) {
                return true;
            }
        }
    }
    return false;
}

// The test's environment for a program it starts: the settings ("NAME=value") in place of the
// test's own values of those variables, the cleared variables left out.
class StartedProgramEnvironment {
public:
    explicit StartedProgramEnvironment(const std::vector<std::string>& settings,
                                       const std::vector<std::string>& cleared = {}) {
        std::vector<std::string> names = cleared;
        for (const std::string& setting : settings) {
            names.push_back(setting.substr(0, setting.find('=')));
        }
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (std::find(names.begin(), names.end(), entry.substr(0, entry.find('='))) ==
                names.end()) {
                entries.push_back(entry);
            }
        }
        entries.insert(entries.end(), settings.begin(), settings.end());
        for (std::string& entry : entries) {
            pointers.push_back(entry.data());
        }
        pointers.push_back(nullptr);
    }
    StartedProgramEnvironment(const StartedProgramEnvironment&) = delete;
    StartedProgramEnvironment& operator=(const StartedProgramEnvironment&) = delete;

    char* const* Get() const { return pointers.data(); }

private:
    std::vector<std::string> entries;
    std::vector<char*> pointers;
};

// A program started for a test; ended (and waited for) when the object goes. Its standard error
// goes to the file where one is named.
class StartedProgram {
public:
    StartedProgram(const std::vector<std::string>& arguments, char* const* environment,
                   const std::string& errorFile = "") {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorFile.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (posix_spawn(&processId, argv[0], &actions, nullptr, argv.data(), environment) != 0) {
            processId = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~StartedProgram() {
        if (IsRunning()) {
            // A program busy with a script may not end on SIGTERM.
            kill(processId, SIGTERM);
            if (!WaitUntilEnded(std::chrono::seconds(10))) {
                kill(processId, SIGKILL);
                WaitUntilEnded(std::chrono::seconds(30));
            }
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool IsStarted() const { return processId > 0; }

    bool IsRunning() {
        if (processId <= 0 || exitCode) {
            return false;
        }
        int status = 0;
        if (waitpid(processId, &status, WNOHANG) == processId) {
            exitCode = ExitCodeOf(status);
        }
        return !exitCode;
    }

    // Sends the signal to the program; false when it has ended or the signal cannot be sent.
    bool Signal(int signal) { return IsRunning() && kill(processId, signal) == 0; }

    // The exit code once the program has ended within the limit.
    std::optional<int> WaitForExit(std::chrono::seconds limit) {
        WaitUntilEnded(limit);
        return exitCode;
    }

private:
    bool WaitUntilEnded(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (IsRunning() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return !IsRunning();
    }

    pid_t processId = -1;
    std::optional<int> exitCode;
};

// A virtual X server of the test's own (Xvfb), on which programs start as a user starts them:
// they are worked with keys as a user types them (through xdotool) and seen in the server's
// frame buffer. Every wait is bounded. The server repeats no key: on a loaded machine the
// release of a pressed key may come late, and a repeat would reach the program as a second
// press (a second Ctrl+O opening another file dialog once the first has closed).
class VirtualScreen {
public:
    static constexpr const char* kServer = "/usr/bin/Xvfb";
    static constexpr const char* kKeyboard = "/usr/bin/xdotool";

    // Why programs cannot be started on a virtual screen here; empty when they can.
    static std::string Unavailable() {
        for (const char* tool : {kServer, kKeyboard}) {
            if (access(tool, X_OK) != 0) {
                return std::string(tool) + " is not installed";
            }
        }
        return {};
    }

    // The programs check for leaks with the suppressions of the file.
    VirtualScreen(const TempDirectory& directory, const std::string& leakSuppressions)
        : directory(directory), frameBuffers(directory.MakeDirectory("framebuffer")) {
        int displayPipe[2];
        if (pipe(displayPipe) != 0) {
            return;
        }
        fcntl(displayPipe[0], F_SETFD, FD_CLOEXEC);
        // Without -noreset the server resets whenever its last client leaves, which every look
        // through xdotool is while a program starts, and a program that connects during a
        // reset is refused and ends.
        server = std::make_unique<StartedProgram>(
            std::vector<std::string>{kServer, "-displayfd", std::to_string(displayPipe[1]),
                                     "-screen", "0", "1024x768x24", "-fbdir", frameBuffers,
                                     "-nolisten", "tcp", "-r", "-noreset"},
            environ);
        close(displayPipe[1]);
        if (server->IsStarted()) {
            display = ReadDisplayNumber(displayPipe[0]);
        }
        close(displayPipe[0]);
        environment.emplace(
            std::vector<std::string>{"DISPLAY=:" + display,
                                     "LSAN_OPTIONS=suppressions=" + leakSuppressions},
            std::vector<std::string>{"QT_QPA_PLATFORM"});
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool IsUp() const { return !display.empty(); }

    // Starts a program on this screen, with the test's environment otherwise; its standard
    // error goes to the file where one is named.
    std::unique_ptr<StartedProgram> Start(const std::vector<std::string>& arguments,
                                          const std::string& errorFile = "") const {
        return std::make_unique<StartedProgram>(arguments, environment->Get(), errorFile);
    }

    // Ends the server at once, as a server that dies ends: its clients lose their display.
    // False when it was not running.
    bool EndServer() {
        return server && server->Signal(SIGKILL) && server->WaitForExit(std::chrono::seconds(30));
    }

    // What the screen shows now.
    std::optional<QImage> Grab() const {
        const std::string bytes = ReadFileBytes(frameBuffers + "/Xvfb_screen0");
        // An XWD image: a big-endian header, the colour map, then the pixels of a 32-bit
        // true-colour screen in little-endian order.
        constexpr size_t kWidthOffset = 16;
        constexpr size_t kHeightOffset = 20;
        constexpr size_t kBitsPerPixelOffset = 44;
        constexpr size_t kBytesPerLineOffset = 48;
        constexpr size_t kColourCountOffset = 76;
        constexpr size_t kColourEntrySize = 12;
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
            const auto* line =
                reinterpret_cast<const uint8_t*>(bytes.data() + pixels + y * lineBytes);
            for (int x = 0; x < width; ++x) {
                const uint8_t* pixel = line + 4 * x;
                image.setPixel(x, y, qRgb(pixel[2], pixel[1], pixel[0]));
            }
        }
        return image;
    }

    // Waits until the screen shows what the test looks for and stays so for one more look;
    // the screen then, or nothing when it does not within 90 s.
    std::optional<QImage> WaitForScreen(const std::function<bool(const QImage&)>& shows) const {
        std::optional<QImage> previous;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            std::optional<QImage> screen = Grab();
            if (screen && previous && *screen == *previous && shows(*screen)) {
                return screen;
            }
            previous = std::move(screen);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }

    // Gives the keyboard focus to the shown window of this title, once it shows; false when
    // none does within 60 s.
    bool Focus(const std::string& title) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string window = ShownWindow(title);
            if (!window.empty()) {
                return Keyboard({"windowfocus", "--sync", window}).exitCode == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Whether a window of this title is shown now.
    bool Shows(const std::string& title) const { return !ShownWindow(title).empty(); }

    // The id of a shown window of this title other than `previous`, once one shows: each box a
    // program opens is a window of its own, told from the one before by its id. Empty when none
    // shows within 60 s.
    std::string WaitForWindow(const std::string& title, const std::string& previous = "") const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const ProgramRun found = SearchTitle(title);
            for (size_t start = 0; found.exitCode == 0 && start < found.out.size();) {
                const size_t end = std::min(found.out.find('\n', start), found.out.size());
                const std::string window = found.out.substr(start, end - start);
                if (!window.empty() && window != previous) {
                    return window;
                }
                start = end + 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    // Whether the window of this id is shown now with this title: windows of one title (two
    // file choosers) are told apart by their ids.
    bool ShowsWindow(const std::string& title, const std::string& window) const {
        const ProgramRun found = SearchTitle(title);
        if (found.exitCode != 0 || window.empty()) {
            return false;
        }
        for (size_t start = 0; start < found.out.size();) {
            const size_t end = std::min(found.out.find('\n', start), found.out.size());
            if (found.out.compare(start, end - start, window) == 0) {
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    // Gives the keyboard focus to the window of this id; false when it could not be given.
    bool FocusWindow(const std::string& window) const {
        return !window.empty() && Keyboard({"windowfocus", "--sync", window}).exitCode == 0;
    }

    // The id of the window with the keyboard focus; empty when no window has it.
    std::string FocusedWindow() const {
        const ProgramRun focused = Keyboard({"getwindowfocus"});
        return focused.exitCode == 0 ? focused.out.substr(0, focused.out.find('\n')) : "";
    }

    // Waits until the window of this title has the keyboard focus, as a box or dialog takes it
    // when it shows; false when it does not within 60 s.
    bool WaitForFocus(const std::string& title) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (FocusedTitle() != title) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // The title of the window with the keyboard focus; empty when no window has it.
    std::string FocusedTitle() const {
        const ProgramRun focused = Keyboard({"getwindowfocus", "getwindowname"});
        return focused.exitCode == 0 ? focused.out.substr(0, focused.out.find('\n')) : "";
    }

    // Presses keys one after the other, named as xdotool names them ("ctrl+q", "Return").
    void Press(const std::vector<std::string>& keys) const {
        std::vector<std::string> arguments{"key", "--delay", "50"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        Keyboard(arguments);
    }

    // Types the text as a user types it.
    void Type(const std::string& text) const { Keyboard({"type", "--delay", "20", text}); }

    // Types the path into the file dialog of this title and id, and takes it with Return, as a
    // user does. While a path is typed, the dialog adds its default suffix to what is typed so
    // far and marks the file that names in its list; when the list of completions has the focus
    // just then, the dialog puts the marked file's bare name in the field and the rest of the
    // path is typed after it ("Second" + ".frk" gives "Second.frk.frk"). So the file name's
    // first character is typed last: no text before the whole path names a file. On a loaded
    // machine the list of completions may come up only as Return is pressed, and that Return
    // then closes the list and leaves the dialog: Return is pressed again while the dialog stays
    // and has the focus back, at most twice. False when the dialog is still shown then.
    bool EnterPath(const std::string& title, const std::string& dialog,
                   const std::string& path) const {
        if (!FocusWindow(dialog)) {
            return false;
        }
        const size_t nameStart = path.rfind('/') + 1;
        if (nameStart < path.size()) {
            // UTF-8: a character is a byte that does not continue one and its continuations.
            const auto continues = [](char byte) { return (byte & 0xC0) == 0x80; };
            size_t restStart = nameStart + 1;
            while (restStart < path.size() && continues(path[restStart])) {
                ++restStart;
            }
            const std::string rest = path.substr(restStart);
            Type(path.substr(0, nameStart) + rest);
            const auto restCharacters = std::count_if(rest.begin(), rest.end(),
                                                      [&](char byte) { return !continues(byte); });
            Press(std::vector<std::string>(restCharacters, "Left"));
            Type(path.substr(nameStart, restStart - nameStart));
        } else {
            Type(path);
        }
        Press({"Return"});
        for (int again = 0; again < 2 && !WaitUntilGone(title, dialog) && FocusedWindow() == dialog;
             ++again) {
            Press({"Return"});
        }
        return WaitUntilGone(title, dialog);
    }

    // Waits until the window of this title and id is no longer shown; false when it still is
    // after 10 s.
    bool WaitUntilGone(const std::string& title, const std::string& window) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ShowsWindow(title, window)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

private:
    static uint32_t BigEndianAt(const std::string& bytes, size_t offset) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
        }
        return value;
    }

    // The display number Xvfb writes to the descriptor once it accepts clients; empty when it
    // does not within 30 s.
    static std::string ReadDisplayNumber(int descriptor) {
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

    // The id of a shown window of this title; empty when none is shown.
    std::string ShownWindow(const std::string& title) const {
        const ProgramRun found = SearchTitle(title);
        return found.exitCode == 0 ? found.out.substr(0, found.out.find('\n')) : "";
    }

    // The ids of the shown windows of this title, one a line.
    ProgramRun SearchTitle(const std::string& title) const {
        return Keyboard({"search", "--onlyvisible", "--name", "^" + RegexOf(title) + "$"});
    }

    // The title as a regular expression that matches it alone.
    static std::string RegexOf(const std::string& title) {
        std::string pattern;
        for (const char character : title) {
            if (std::string_view("\\^$.|?*+()[]{}").find(character) != std::string_view::npos) {
                pattern += '\\';
            }
            pattern += character;
        }
        return pattern;
    }

    ProgramRun Keyboard(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), kKeyboard);
        return RunProgram(directory, kKeyboard, arguments, "/dev/null", std::chrono::seconds(60),
                          environment->Get());
    }

    const TempDirectory& directory;
    std::string frameBuffers;
    std::unique_ptr<StartedProgram> server;
    std::string display;
    std::optional<StartedProgramEnvironment> environment;
};
