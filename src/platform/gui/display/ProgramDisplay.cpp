/*
 * Probes the display before making the toolkit's application object, and turns any loss of it into
 * one line on stderr and an immediate exit.
 */
#include "platform/gui/display/ProgramDisplay.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gui/DisplayCheck.h"

namespace platform {

ProgramDisplay::ProgramDisplay(const char* program, int& argc, char** argv) : program(program) {
    if (!DisplayIsAvailableFor(program)) {
        return;
    }
    // Made before the application, so that a start which fails reaches OnLoss while application is
    // still null.
    watch.emplace([this](const std::string& reason) -> bool { OnLoss(reason); });
    application = std::make_unique<QApplication>(argc, argv);
}

void ProgramDisplay::OnLoss(const std::string& reason) {
    if (application == nullptr) {
        End("cannot open the window: no display", reason);
    }
    if (runsCancel) {
        runsCancel();
    }
    End("the display is lost", reason);
}

void ProgramDisplay::End(const char* what, const std::string& reason) const {
    std::fprintf(stderr, "%s: %s (%s)\n", program, what, reason.c_str());
    std::fflush(nullptr);
    std::_Exit(kExitCode);
}

}  // namespace platform
