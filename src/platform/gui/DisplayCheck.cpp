#include "platform/gui/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/library/SystemLibrary.h"

namespace platform {

namespace {

constexpr const char* kNoVariablesReason =
    "DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set";

// xcb's codes: a failure of the connection's stream, a display name it cannot read, a screen the
// display does not have.
constexpr int kConnectionError = 1;
constexpr int kUnreadableDisplayName = 5;
constexpr int kNoSuchScreen = 6;

// The few calls of libxcb that a look at an X display needs; the connection stays opaque.
class XcbLibrary {
public:
    XcbLibrary() : library("libxcb.so.1") {
        library.Resolve("xcb_connect", connect);
        library.Resolve("xcb_connection_has_error", hasError);
        library.Resolve("xcb_disconnect", disconnect);
    }

    // 0 when the display accepts a connection, else xcb's error code.
    int TryConnection(const char* display) const {
        void* connection = connect(display, nullptr);
        if (connection == nullptr) {
            return kConnectionError;
        }
        const int error = hasError(connection);
        disconnect(connection);
        return error;
    }

    SystemLibrary library;

private:
    void* (*connect)(const char* display, int* screen) = nullptr;
    int (*hasError)(void* connection) = nullptr;
    void (*disconnect)(void* connection) = nullptr;
};

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string XDisplayReason() {
    const std::string display = Variable("DISPLAY");
    if (display.empty()) {
        return "DISPLAY is not set";
    }
    static const XcbLibrary xcb;
    if (!xcb.library.IsUsable()) {
        return std::string("the X library cannot be loaded: ") + xcb.library.ErrorText();
    }
    switch (xcb.TryConnection(display.c_str())) {
        case 0:
            return {};
        case kUnreadableDisplayName:
            return "DISPLAY \"" + display + "\" names no X display";
        case kNoSuchScreen:
            return "the X display \"" + display + "\" has no such screen";
        default:
            return "cannot connect to the X display \"" + display + "\"";
    }
}

// The socket of the Wayland display: WAYLAND_DISPLAY (wayland-0 by default) in
// XDG_RUNTIME_DIR, unless it is a path of its own.
std::string WaylandDisplayReason() {
    std::string path = Variable("WAYLAND_DISPLAY");
    if (path.empty()) {
        path = "wayland-0";
    }
    if (path.front() != '/') {
        const std::string directory = Variable("XDG_RUNTIME_DIR");
        if (directory.empty()) {
            return "XDG_RUNTIME_DIR is not set for the Wayland display \"" + path + "\"";
        }
        path = directory + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return "the Wayland display's path is too long: \"" + path + "\"";
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return std::string("no socket for the Wayland display: ") + std::strerror(errno);
    }
    const bool connected =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    close(descriptor);
    if (connected) {
        return {};
    }
    return "cannot connect to the Wayland display \"" + path + "\": " + std::strerror(error);
}

// The platforms the toolkit tries, in its order: those QT_QPA_PLATFORM names (separated by ';',
// each name before its ':' arguments), else X11 where DISPLAY is set and Wayland where
// WAYLAND_DISPLAY is set or the session is a Wayland one.
std::vector<std::string> PlatformsTried() {
    std::vector<std::string> platforms;
    const std::string chosen = Variable("QT_QPA_PLATFORM");
    if (!chosen.empty()) {
        for (size_t start = 0; start <= chosen.size();) {
            const size_t end = std::min(chosen.find(';', start), chosen.size());
            const std::string_view entry(chosen.data() + start, end - start);
            const std::string_view name = entry.substr(0, entry.find(':'));
            if (!name.empty()) {
                platforms.emplace_back(name);
            }
            start = end + 1;
        }
        return platforms;
    }
    if (!Variable("DISPLAY").empty()) {
        platforms.emplace_back("xcb");
    }
    if (!Variable("WAYLAND_DISPLAY").empty() || Variable("XDG_SESSION_TYPE") == "wayland") {
        platforms.emplace_back("wayland");
    }
    return platforms;
}

}  // namespace

std::string DisplayUnreachableReason() {
    const std::vector<std::string> platforms = PlatformsTried();
    if (platforms.empty()) {
        return kNoVariablesReason;
    }
    std::string reasons;
    for (const std::string& platform : platforms) {
        std::string reason;
        if (platform == "xcb") {
            reason = XDisplayReason();
        } else if (platform.rfind("wayland", 0) == 0) {
            reason = WaylandDisplayReason();
        }
        if (reason.empty()) {
            return {};
        }
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    return reasons;
}

bool DisplayIsAvailableFor(const char* program) {
    const std::string reason = DisplayUnreachableReason();
    if (reason.empty()) {
        return true;
    }
    std::fprintf(stderr, "%s: cannot open the window: no display (%s)\n", program, reason.c_str());
    return false;
}

}  // namespace platform
