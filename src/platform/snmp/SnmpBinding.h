#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An object identifier as its arcs.
using SnmpObjectId = std::vector<uint32_t>;

// ASN.1 tags of the values an agent or a trap may carry.
enum SnmpSyntax : uint8_t {
    kSnmpInteger = 0x02,
    kSnmpBits = 0x03,
    kSnmpOctetString = 0x04,
    kSnmpNull = 0x05,
    kSnmpObjectIdentifier = 0x06,
    kSnmpIpAddress = 0x40,
    kSnmpCounter32 = 0x41,
    kSnmpGauge32 = 0x42,
    kSnmpTimeTicks = 0x43,
    kSnmpCounter64 = 0x46,
    kSnmpUnsigned32 = 0x47,
    kSnmpNoSuchObject = 0x80,
    kSnmpNoSuchInstance = 0x81,
    kSnmpEndOfMibView = 0x82,
};

// One variable binding as it came from the wire: the name and the value in the member its
// syntax uses.
struct SnmpBinding {
    SnmpObjectId name;
    uint8_t syntax = kSnmpNull;
    // INTEGER, Counter32, Gauge32, TimeTicks, Unsigned32.
    int64_t integer = 0;
    uint64_t counter64 = 0;
    // OCTET STRING, BITS, IpAddress and any other string-like value.
    std::string octets;
    SnmpObjectId objectId;
};

}  // namespace platform
