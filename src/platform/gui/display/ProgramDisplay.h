#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <optional>

#include "platform/gui/display/DisplayLossWatch.h"

namespace platform {

// The display and the application object of a windowed program, made on its main thread. A
// display that cannot be reached, looked at first (DisplayUnreachableReason) or met by the toolkit
// as it starts, ends the program with exit 1 and "PROGRAM: cannot open the window: no display
// (REASON)"; one lost later ends it with exit 1 and "PROGRAM: the display is lost (REASON)", after
// the program's runs have been cancelled (SetRunsCancel), never by the toolkit's own end.
class ProgramDisplay {
public:
    // What the program's loss of its display may not end it without: its runs, each cancelled
    // as a signal cancels it, returning once their lines are written.
    using RunsCancel = std::function<void()>;

    static constexpr int kExitCode = 1;

    ProgramDisplay(const char* program, int& argc, char** argv);
    ProgramDisplay(const ProgramDisplay&) = delete;
    ProgramDisplay& operator=(const ProgramDisplay&) = delete;

    // False once the program was told why it has no window.
    bool IsOpen() const { return application != nullptr; }

    // Set while the program has runs; cleared with an empty function.
    void SetRunsCancel(RunsCancel cancel) { runsCancel = std::move(cancel); }

private:
    [[noreturn]] void OnLoss(const std::string& reason);
    [[noreturn]] void End(const char* what, const std::string& reason) const;

    const char* program;
    RunsCancel runsCancel;
    std::optional<DisplayLossWatch> watch;
    std::unique_ptr<QApplication> application;
};

}  // namespace platform
