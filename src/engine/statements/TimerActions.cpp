// TIMER AT ... CALL ... SET, TIMER CLEAR and NEXTTIMER: the script's side of the run's internal
// timer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "engine/InternalTimerEvent.h"
#include "engine/PostProcessing.h"
#include "engine/TimerSetEntry.h"
#include "engine/TimerSetLists.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"

namespace {

// An option's time: its leading decimal number, truncated toward zero, 64 bits wide; 0 when it
// has none.
int64_t TakeTime(TextString& option) {
    TextString text;
    option.MoveTo(text);
    return Action::Truncated64(
        Action::ReadReal(std::string_view(text.GetText(), text.GetLength())));
}

// An option's number of seconds, a period: the same reading within the 32-bit range (68 years).
int64_t TakeSeconds(TextString& option) {
    constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
    return std::clamp(TakeTime(option), kLowest, kHighest);
}

PostProcessing& PostProcessingOf(ActionEnvironment& environment) {
    return environment.Family<PostProcessing>();
}

}  // namespace

// TIMER AT time [EVERY s] [UNTIL time] [WEEKDAYS text] [LATE s] [SKIP] CALL name [SET ...]
void TimerAtAction::Perform(ActionEnvironment& environment) {
    TextString weekdays;
    weekdays = environment.TakeText(OptionIndex::TimerAtWeekdaysAction);
    const int64_t until = TakeTime(environment.optionTexts[OptionIndex::TimerAtUntilAction]);
    const int64_t period = TakeSeconds(environment.optionTexts[OptionIndex::TimerAtEveryAction]);
    const int64_t late = TakeSeconds(environment.optionTexts[OptionIndex::TimerAtLateAction]);
    const bool skip = InternalTimerEvent::SkipsLateTriggers(
        environment.TakeFlag(OptionIndex::TimerAtSkipAction), period);
    std::shared_ptr<const LinkedList> setVariables = environment.Family<TimerSetLists>().Take();
    ScriptVariable* procedure = PopReference();
    // Times are read 64 bits wide: one after 2038 is never moved to the 32-bit end.
    const int64_t at = Action::Truncated64(PopWholeNumber());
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
