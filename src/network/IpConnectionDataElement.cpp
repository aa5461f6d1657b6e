/*
 * Names element kinds by indexing a table whose order must match the kind constants.
 */
#include "network/IpConnectionDataElement.h"

const char* IpConnectionDataElement::KindName(int32_t kind) {
    static constexpr const char* kNames[] = {"NoData", "Bin", "Text", "Long", "Closedown"};
    if (kind < NoData || kind > Closedown) {
        return "Undefined";
    }
    return kNames[kind];
}
