#include "platform/gui/GuiHost.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/dispatch/ComponentLibrary.h"
#include "platform/gui/DisplayCheck.h"
#include "platform/library/SystemLibrary.h"

namespace platform {

namespace {

// The entry point of the host library: the host, or null with the reason written into the
// buffer.
using OpenHostFunction = GuiHost* (*)(char* errorText, size_t size);
constexpr const char* kOpenHostName = "FrelkGuiHostOpen";

std::string HostLibraryPath() {
    std::string directory =
        ComponentLibrary::ModulePath(reinterpret_cast<const void*>(&HostLibraryPath));
    const size_t slash = directory.rfind('/');
    directory = slash == std::string::npos ? std::string() : directory.substr(0, slash);
    std::string path = directory + "/" + GuiHost::kLibraryName;
    if (directory.empty() || access(path.c_str(), R_OK) != 0) {
        path = ComponentLibrary::ProgramDirectory() + "/" + GuiHost::kLibraryName;
    }
    return path;
}

// The outcome of the first Open, kept for the process.
struct OpenedHost {
    OpenedHost() : library(HostLibraryPath().c_str()) {
        OpenHostFunction open = nullptr;
        library.Resolve(kOpenHostName, open);
        if (!library.IsUsable()) {
            std::snprintf(errorText, sizeof errorText, "Cannot load the window library: %s",
                          library.ErrorText());
            return;
        }
        host = open(errorText, sizeof errorText);
    }

    SystemLibrary library;
    GuiHost* host = nullptr;
    // Room for the loader's whole reason after the words that introduce it.
    char errorText[SystemLibrary::kErrorTextSize + 64] = {};
};

std::atomic<GuiHost*> openedHost{nullptr};

}  // namespace

// The display is looked at before the toolkit is loaded, which would end the process where it
// cannot reach one; until a host is open, every Open looks again.
GuiHost* GuiHost::Open(const char*& errorText) {
    if (GuiHost* host = openedHost) {
        if (const char* lost = host->DisplayLost()) {
            errorText = lost;
            return nullptr;
        }
        return host;
    }
    thread_local std::string reason;
    reason = DisplayUnreachableReason();
    if (!reason.empty()) {
        reason = "Cannot show windows: no display (" + reason + ")";
        errorText = reason.c_str();
        return nullptr;
    }
    static const OpenedHost opened;
    errorText = opened.errorText;
    openedHost = opened.host;
    return opened.host;
}

GuiHost* GuiHost::Opened() {
    return openedHost;
}

}  // namespace platform
