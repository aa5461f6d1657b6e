#pragma once

#include <cstdint>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One element of a network message: counted bytes and their kind.
class IpConnectionDataElement : public ListItem {
public:
    static constexpr int32_t NoData = 0;
    static constexpr int32_t Bin = 1;
    static constexpr int32_t Text = 2;
    static constexpr int32_t Long = 3;
    static constexpr int32_t Closedown = 4;

    IpConnectionDataElement(int32_t kind, const void* bytes, int length);

    // "NoData", "Bin", "Text", "Long", "Closedown", or "Undefined".
    static const char* KindName(int32_t kind);

    TextString data;
    int32_t kind;
};
