// A shared library with a copy of the console control code of its own, as the engine module
// has: the tests install its handler beside the program's.
#include <optional>

#include "platform/process/ConsoleControl.h"

namespace {

std::optional<platform::ConsoleControl::Registration> registration;

}  // namespace

// Installs the library's handler, which reports each event with report(context, signal) and
// declines it.
extern "C" void InstallLibraryHandler(void (*report)(void* context, int signal), void* context) {
    registration = platform::ConsoleControl::Install([report, context](int signal) {
        report(context, signal);
        return false;
    });
}

extern "C" void RemoveLibraryHandler() {
    registration.reset();
}
