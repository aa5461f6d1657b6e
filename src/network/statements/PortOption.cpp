#include "network/statements/PortOption.h"

#include <limits>

#include "platform/text/DecimalReading.h"

int32_t PortOption::Read(const TextString& text) {
    if (text.IsBlank()) {
        return 0;
    }
    int64_t port = 0;
    if (!platform::ReadWholeNumberText(text.GetView(), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max(), port)) {
        return kRefusedPort;
    }
    return static_cast<int32_t>(port);
}
