// PING: ICMP echo requests to a host, with the number of replies, their average time and a
// status text in script variables.
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "network/PingService.h"

namespace {

constexpr int32_t kDefaultTimeoutMs = 10000;
constexpr int32_t kDataSize = 32;

// The option's number, or the default when it is absent or not above 0.
int32_t PositiveOr(ActionEnvironment& environment, int32_t index, const char* name,
                   int32_t fallback, OptionNumbers& numbers) {
    const int32_t number = numbers.Whole32(environment.TakeTextInPlace(index), name);
    return number > 0 ? number : fallback;
}

}  // namespace

// PING host [REPEAT n] [PERIOD s] [TIMEOUT ms] [OK v] [TIME v] [STATUS v]
void PingAction::Perform(ActionEnvironment& environment) {
    OptionNumbers numbers;
    const int32_t count =
        PositiveOr(environment, OptionIndex::PingRepeatAction, "REPEAT", 1, numbers);
    const int32_t period =
        PositiveOr(environment, OptionIndex::PingPeriodAction, "PERIOD", 1, numbers);
    const int32_t timeout = PositiveOr(environment, OptionIndex::PingTimeoutAction, "TIMEOUT",
                                       kDefaultTimeoutMs, numbers);
    ScriptVariable* replies = environment.TakeSlot(OptionIndex::PingOkAction);
    ScriptVariable* time = environment.TakeSlot(OptionIndex::PingTimeAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::PingMessageAction);
    TextString host;
    PopText(host);
    // A number option that is not one whole number: nothing is sent.
    if (numbers.IsRefused()) {
        if (status != nullptr) {
            status->SetText(numbers.Refusal());
        }
        return;
    }
    PingService ping(host);
    const bool answered = ping.Run(count, period, timeout, kDataSize, &environment.StopSignal());
    if (replies != nullptr) {
        replies->SetInteger(ping.GetReplyCount());
    }
    if (time != nullptr) {
        time->SetInteger(ping.GetAverageTime());
    }
    if (status != nullptr) {
        status->SetText(answered ? TextString("OK") : ping.GetMessage());
    }
}
