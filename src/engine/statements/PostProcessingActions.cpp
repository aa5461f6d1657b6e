// RUN and the end of the main program, where a script serves its background events, and the
// statements STOP and CONSOLEMODE.
//
// RUN and the final wait are one statement form: "<level> 'RUN' <local-1>". Each event's
// procedure returns to the local label, which lies in front of the action, so the action waits
// again after every procedure until nothing is waited for; the level number stays on the value
// stack while the procedure runs, for the return.
#include "engine/EngineApp.h"
#include "engine/PostProcessing.h"
#include "engine/PostProcessingMessage.h"
#include "engine/ProgramEnvironment.h"
#include "engine/TimerSetEntry.h"
#include "language/Actions.h"
#include "language/ProgramLanguageCode.h"

namespace {

constexpr int32_t kReturnLabel = 1;

void AssignSettings(const PostProcessingMessage& message) {
    if (message.variableSettings == nullptr) {
        return;
    }
    for (const ListItem* entry = message.variableSettings->GetFirst(); entry != nullptr;
         entry = entry->GetNext()) {
        static_cast<const TimerSetEntry*>(entry)->Assign();
    }
}

}  // namespace

void PostProcessingAction::Perform(ActionEnvironment& environment) {
    PostProcessing* postProcessing = environment.FindFamilyState<PostProcessing>();
    if (postProcessing == nullptr) {
        ExtractLevelNumberFromStack();
        return;
    }
    postProcessing->EndCurrentEvent();
    const std::unique_ptr<PostProcessingMessage> message = postProcessing->WaitForNextEvent();
    const int32_t level = ExtractLevelNumberFromStack();
    if (message == nullptr) {
        return;
    }
    if (!GetProgram()->JumpToProcedureByName(message->procedure)) {
        TextString text("Undefined procedure name in background processing: ");
        text.Append(message->procedure);
        StopProgramWithError(text);
        return;
    }
    ProgramEnvironment::Of(environment).PushReturnLevel(level, kReturnLabel);
    AssignSettings(*message);
    postProcessing->SetCurrentEvent(*message);
    PushLevelNumberOnStack(level);
}

// After the final wait nothing is served any more: every source stops, and finishes what it
// owes. What it could not finish fails the run once the program has ended, which nothing
// interrupted (Language::ExecuteProgram).
void EndProgramAction::Perform(ActionEnvironment& environment) {
    if (PostProcessing* postProcessing = environment.FindFamilyState<PostProcessing>()) {
        postProcessing->EndProgram();
    }
}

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
