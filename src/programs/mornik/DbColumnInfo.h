#pragma once

#include <cstdint>
#include <string>

namespace mornik {

// The description of a result column or a statement parameter: what the driver reports, and
// the C type and size of the buffer that holds its value.
struct DbColumnInfo {
    int32_t number = 0;  // 1-based column or parameter number
    std::string name;    // for a parameter, what a refusal calls it ("Input field 2")
    int16_t sqlType = 0;
    uint32_t precision = 0;
    int16_t scale = 0;
    bool nullable = false;
    int32_t bufferSize = 0;
    int32_t cType = 0;
};

// No buffer, precision or length indicator of a bound value exceeds it.
inline constexpr int32_t kMaxValueSize = 32700;

}  // namespace mornik
