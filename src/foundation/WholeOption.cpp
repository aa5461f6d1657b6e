/*
 * Reads the text of a statement's option as a number and words the refusal when that fails. Each
 * reader leaves the checking to a platform parser: on success it returns at once with refusal
 * untouched, otherwise it builds the message in refusal and returns false.
 */
#include "foundation/WholeOption.h"

#include <limits>

#include "platform/text/DecimalReading.h"

namespace {

void Refuse(const TextString& text, const char* name, const char* kind, TextString& refusal) {
    refusal.Assign(name);
    refusal.Append(" \"");
    refusal.Append(text);
    refusal.Append("\" is not ");
    refusal.Append(kind);
}

// Must follow Refuse, whose Assign starts the message afresh. A low of -2147483648 or less is not
// printed: with a high of 30 it gives " up to 30", while a low of 0 gives " from 0 to 30".
void AppendRange(int64_t low, int64_t high, TextString& refusal) {
    if (low > std::numeric_limits<int32_t>::min()) {
        refusal.Append(" from ");
        refusal.AppendInt64(low);
        refusal.Append(" to ");
    } else {
        refusal.Append(" up to ");
    }
    refusal.AppendInt64(high);
}

}  // namespace

bool ReadWholeOption(const TextString& text, const char* name, int64_t low, int64_t high,
                     int64_t& value, TextString& refusal) {
    if (platform::ReadWholeNumberText(text.GetView(), low, high, value)) {
        return true;
    }
    Refuse(text, name, "a whole number", refusal);
    AppendRange(low, high, refusal);
    return false;
}

bool ReadWholeOption(const TextString& text, const char* name, double& value,
                     TextString& refusal) {
    if (platform::ReadWholeNumberText(text.GetView(), value)) {
        return true;
    }
    Refuse(text, name, "a whole number", refusal);
    return false;
}

bool ReadIntegerOption(const TextString& text, const char* name, int64_t low, int64_t high,
                       int64_t& value, TextString& refusal) {
    if (platform::ReadIntegerText(text.GetView(), low, high, value)) {
        return true;
    }
    Refuse(text, name, "an integer", refusal);
    AppendRange(low, high, refusal);
    return false;
}
