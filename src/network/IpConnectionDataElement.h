#pragma once

#include <cstdint>

// The kinds of the elements of a network message.
class IpConnectionDataElement {
public:
    static constexpr int32_t NoData = 0;
    static constexpr int32_t Bin = 1;
    static constexpr int32_t Text = 2;
    static constexpr int32_t Long = 3;
    static constexpr int32_t Closedown = 4;

    // "NoData", "Bin", "Text", "Long", "Closedown", or "Undefined".
    static const char* KindName(int32_t kind);
};
