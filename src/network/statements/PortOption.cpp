#include "network/statements/PortOption.h"

#include <cmath>
#include <limits>

#include "platform/text/DecimalReading.h"

int32_t PortOption::Read(const TextString& text) {
    int64_t port = 0;
    if (platform::ReadWholeDecimal(text.GetView(), std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max(), port)) {
        return static_cast<int32_t>(port);
    }
    double number = 0;
    const bool isNumber = platform::ReadFiniteDecimal(text.GetView(), number);
    return isNumber || std::isinf(number) ? kRefusedPort : 0;
}
