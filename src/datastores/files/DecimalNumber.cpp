/*
 * Parses in 64 bits and then clamps, so "3000000000" gives 2147483647 rather than a wrapped
 * negative number.
 */
#include "datastores/files/DecimalNumber.h"

#include <cstdlib>

int32_t DecimalNumber(const TextString& text) {
    const long long value = std::strtoll(text.GetText(), nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
