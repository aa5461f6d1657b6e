/*
 * Turns a computed size into a 32-bit number, stopping the program with a message when it exceeds
 * the limit.
 */
#include "engine/TextSize.h"

#include <cmath>
#include <limits>

#include "foundation/TextString.h"
#include "language/Action.h"

bool TextSizeWithin(Action& action, double size, int32_t limit, const char* what, int32_t& result) {
    constexpr auto kLowest = std::numeric_limits<int32_t>::min();
    result = 0;
    if (size <= limit) {
        // The cast drops the fraction, so 12.9 gives 12; -3e9 lies below the range and is held to
        // the lowest value.
        result = size > kLowest ? static_cast<int32_t>(size) : kLowest;
        return true;
    }
    // NaN fails the comparison above and passes as size 0.
    if (std::isnan(size)) {
        return true;
    }
    TextString number;
    number.AssignDouble(size, -1, false, true);
    TextString message(what);
    message.Append(" ");
    message.Append(number);
    message.Append(" is beyond ");
    message.AppendNumber(limit);
    action.StopProgramWithError(message.GetText());
    return false;
}
