#pragma once

#include <cstdint>
#include <functional>

#include "platform/SystemError.h"

// The code of the platform error the operation throws, or kErrorSuccess when it throws none.
inline int32_t ErrorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const platform::SystemError& error) {
        return error.Code();
    }
    return platform::kErrorSuccess;
}
