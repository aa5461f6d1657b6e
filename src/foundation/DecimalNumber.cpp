/*
 * Limits the value while it is still a double, since casting an out-of-range double to int32_t is
 * undefined.
 */
#include "foundation/DecimalNumber.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/DecimalReading.h"

int32_t DecimalNumber(const char* text) {
    const double value = platform::ReadTruncatedDecimal(text);
    return static_cast<int32_t>(
        std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}
