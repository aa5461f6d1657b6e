// RUN and the end of the main program, where a script serves its background events, and the
// statements STOP and CONSOLEMODE.
//
// The statements that register background event sources (TIMER AT, LISTEN, EVENTLOG AT) are not
// part of this build, so a run never has a source to wait for: RUN and the end of the main
// program complete at once, as they do in any run without sources.
#include "engine/EngineApp.h"
#include "engine/ProgramEnvironment.h"
#include "language/Actions.h"

void PostProcessingAction::Perform(ActionEnvironment& /*environment*/) {
    ExtractLevelNumberFromStack();
}

// With no background source there are no external groups, links or listeners to close.
void EndProgramAction::Perform(ActionEnvironment& /*environment*/) {}

void StopAction::Perform(ActionEnvironment& /*environment*/) {
    StopProgramOk();
}

// A run in background mode never shows windows.
void ConmodeAction::Perform(ActionEnvironment& environment) {
    const bool consoleMode = PopBool();
    EngineApp& application = ProgramEnvironment::Of(environment).GetApplication();
    if (!application.IsBackground()) {
        application.SetWindowsMode(!consoleMode);
    }
}
