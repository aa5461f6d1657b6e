// TIMER AT ... CALL ... SET, TIMER CLEAR and NEXTTIMER: the script's side of the run's internal
// timer.
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "engine/InternalTimerEvent.h"
#include "engine/PostProcessing.h"
#include "engine/TimerSetEntry.h"
#include "engine/TimerSetLists.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"

namespace {

PostProcessing& PostProcessingOf(ActionEnvironment& environment) {
    return environment.Family<PostProcessing>();
}

}  // namespace

// TIMER AT time [EVERY s] [UNTIL time] [WEEKDAYS text] [LATE s] [SKIP] CALL name [SET ...]
void TimerAtAction::Perform(ActionEnvironment& environment) {
    TextString weekdays;
    weekdays = environment.TakeText(OptionIndex::TimerAtWeekdaysAction);
    // Whole seconds: a time 64 bits wide, a period within the 32-bit range (68 years).
    OptionNumbers numbers;
    const int64_t until =
        numbers.Whole(environment.TakeTextInPlace(OptionIndex::TimerAtUntilAction), "UNTIL",
                      std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    const int64_t period =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::TimerAtEveryAction), "EVERY");
    const int64_t late =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::TimerAtLateAction), "LATE");
    const bool skip = InternalTimerEvent::SkipsLateTriggers(
        environment.TakeFlag(OptionIndex::TimerAtSkipAction), period);
    std::shared_ptr<const LinkedList> setVariables = environment.Family<TimerSetLists>().Take();
    ScriptVariable* procedure = PopReference();
    // Times are read 64 bits wide: one after 2038 is never moved to the 32-bit end.
    const int64_t at = Action::Truncated64(PopWholeNumber());
    // TIMER has no STATUS: an option that is not one whole number stops the program.
    if (StoppedByRefusal(numbers)) {
        return;
    }
    PostProcessingOf(environment)
        .SetTimerAtAction(procedure->GetName(), at, until, weekdays, period,
                          std::move(setVariables), skip, late);
}

// SET name = expression
void TimerSetExpressionAction::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    auto entry = std::make_unique<TimerSetEntry>(PopReference());
    entry->lines.AddTail(std::make_unique<TextLine>(text));
    environment.Family<TimerSetLists>().Add(std::move(entry));
}

// SET name = LIST(list): the list's lines as they are now.
void TimerSetListAction::Perform(ActionEnvironment& environment) {
    const ScriptVariable* list = PopReference();
    auto entry = std::make_unique<TimerSetEntry>(PopReference());
    for (const ListItem* line = list->GetLineList().GetFirst(); line != nullptr;
         line = line->GetNext()) {
        entry->lines.AddTail(
            std::make_unique<TextLine>(static_cast<const TextLine*>(line)->GetText()));
    }
    environment.Family<TimerSetLists>().Add(std::move(entry));
}

void TimerClearAction::Perform(ActionEnvironment& environment) {
    if (PostProcessing* postProcessing = environment.FindFamilyState<PostProcessing>()) {
        postProcessing->ClearTimer();
    }
}

// NEXTTIMER: the earliest pending activation time, or the empty text.
void NextTimerAction::Perform(ActionEnvironment& environment) {
    int64_t next = 0;
    PostProcessing* postProcessing = environment.FindFamilyState<PostProcessing>();
    if (postProcessing == nullptr || !postProcessing->GetNextTimerActivationTime(next)) {
        PushText("");
        return;
    }
    TextString text;
    text.AppendInt64(next);
    PushText(std::move(text));
}
