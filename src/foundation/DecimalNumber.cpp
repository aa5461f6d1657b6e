#include "foundation/DecimalNumber.h"

#include <algorithm>
#include <cstdlib>

int32_t DecimalNumber(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
