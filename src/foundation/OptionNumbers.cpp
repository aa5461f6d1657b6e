/*
 * Turns option texts into numbers within given limits. An empty text generally yields the
 * fallback, and an unreadable or out-of-range one yields a fallback or 0 and goes to Refuse. The
 * callers get no error result from the conversion itself: the refused flag and the message in
 * refusal carry it, and the first refusal wins.
 */
#include "foundation/OptionNumbers.h"

#include <limits>

#include "platform/text/DecimalReading.h"

int64_t OptionNumbers::Whole(const TextString& text, const char* name, int64_t low, int64_t high,
                             int64_t fallback) {
    int64_t value = 0;
    if (text.IsEmpty()) {
        return fallback;
    }
    if (platform::ReadWholeNumberText(text.GetView(), low, high, value)) {
        return value;
    }
    Refuse(text, name, "a whole number", low, high);
    return fallback;
}

int64_t OptionNumbers::WholeGiven(const TextString& text, const char* name, int64_t low,
                                  int64_t high) {
    // Tested before Whole is called, because Whole would accept an empty text and return its
    // fallback.
    if (text.IsBlank()) {
        Refuse(text, name, "a whole number", low, high);
        return 0;
    }
    return Whole(text, name, low, high);
}

// The limits passed to Whole make the narrowing cast lossless.
int32_t OptionNumbers::Whole32(const TextString& text, const char* name, int32_t fallback) {
    return static_cast<int32_t>(Whole(text, name, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max(), fallback));
}

int32_t OptionNumbers::Port(const TextString& text, const char* name, int32_t lowest) {
    return static_cast<int32_t>(Whole(text, name, lowest, kLargestPort));
}

int32_t OptionNumbers::PortDefaultingBelowOne(const TextString& text, const char* name) {
    double value = 0;
    if (text.IsEmpty()) {
        return 0;
    }
    // Read as a double without a lower limit, so negative numbers are accepted and become 0: "-5"
    // gives 0, "80" gives 80. Only the upper limit leads to a refusal.
    if (platform::ReadWholeNumberText(text.GetView(), value) && value <= kLargestPort) {
        return value > 0 ? static_cast<int32_t>(value) : 0;
    }
    Refuse(text, name, "a whole number", std::numeric_limits<int64_t>::min(), kLargestPort);
    return 0;
}

int64_t OptionNumbers::Integer(const TextString& text, const char* name, int64_t low, int64_t high,
                               int64_t fallback) {
    int64_t value = 0;
    if (text.IsEmpty()) {
        return fallback;
    }
    if (platform::ReadIntegerText(text.GetView(), low, high, value)) {
        return value;
    }
    Refuse(text, name, "an integer", low, high);
    return fallback;
}

double OptionNumbers::AnySize(const TextString& text, const char* name, double fallback) {
    double value = 0;
    if (text.IsEmpty()) {
        return fallback;
    }
    if (platform::ReadWholeNumberText(text.GetView(), value)) {
        return value;
    }
    Refuse(text, name, "a whole number");
    return fallback;
}

// Only the first refusal of a statement is told.
void OptionNumbers::Refuse(const TextString& text, const char* name, const char* kind) {
    if (refused) {
        return;
    }
    refused = true;
    refusal.Assign(name);
    refusal.Append(" \"");
    refusal.Append(text);
    refusal.Append("\" is not ");
    refusal.Append(kind);
}

void OptionNumbers::Refuse(const TextString& text, const char* name, const char* kind, int64_t low,
                           int64_t high) {
    // Needed although the shorter Refuse tests the flag too: without it, a second refusal would
    // append its range to the first message.
    if (refused) {
        return;
    }
    Refuse(text, name, kind);
    // A lower limit at or below the 32-bit minimum counts as none. Limits 1 and 10 give "from 1 to
    // 10", whereas Whole32 gives "up to 2147483647".
    if (low > std::numeric_limits<int32_t>::min()) {
        refusal.Append(" from ");
        refusal.AppendInt64(low);
        refusal.Append(" to ");
    } else {
        refusal.Append(" up to ");
    }
    refusal.AppendInt64(high);
}
