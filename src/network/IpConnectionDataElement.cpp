#include "network/IpConnectionDataElement.h"

IpConnectionDataElement::IpConnectionDataElement(int32_t kind, const void* bytes, int length)
    : kind(kind) {
    data.AssignBytes(bytes, length);
}

const char* IpConnectionDataElement::KindName(int32_t kind) {
    static constexpr const char* kNames[] = {"NoData", "Bin", "Text", "Long", "Closedown"};
    if (kind < NoData || kind > Closedown) {
        return "Undefined";
    }
    return kNames[kind];
}
