/*
 * Turns the values of SNMP bindings into text with a kind, and object identifiers into dotted text
 * and back. ConvertSnmpValue chooses the kind from the binding's syntax; SnmpTypeName and
 * SnmpFieldValue then work from that kind alone. Binary values stay raw bytes until SnmpFieldValue
 * writes them as hex.
 */
#include "network/snmp/SnmpValue.h"

#include <algorithm>

#include "foundation/HexDigits.h"

namespace {

constexpr size_t kMaximumArcs = 128;
constexpr uint64_t kLargestArc = 0xFFFFFFFFu;
const platform::SnmpObjectId kMib2{1, 3, 6, 1, 2, 1};

void AppendDottedBytes(const std::string& bytes, TextString& text) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text.AppendChar('.');
        }
        // The cast keeps bytes above 127 positive: C0 A8 00 01 gives 192.168.0.1.
        text.AppendUnsigned(static_cast<unsigned char>(bytes[i]));
    }
}

}  // namespace

const char* SnmpTypeName(int32_t kind) {
    switch (kind) {
        // Both kinds share one name, so the name alone does not tell signed from unsigned.
        case kSnmpSigned:
        case kSnmpUnsigned:
            return "INTEGER";
        case kSnmpHuge:
            return "HUGE";
        case kSnmpChar:
            return "CHAR";
        case kSnmpBinary:
            return "BINARY";
        default:
            return "UNDEFINED";
    }
}

void ConvertSnmpValue(const platform::SnmpBinding& binding, TextString& text, int32_t& kind) {
    text.Clear();
    switch (binding.syntax) {
        case platform::kSnmpInteger:
            kind = kSnmpSigned;
            // The cast decides how the 32 bits read: all ones give -1 here, but 4294967295 in the
            // unsigned case below.
            text.AppendInt64(static_cast<int32_t>(binding.integer));
            break;
        case platform::kSnmpCounter32:
        case platform::kSnmpGauge32:
        case platform::kSnmpTimeTicks:
        case platform::kSnmpUnsigned32:
            kind = kSnmpUnsigned;
            text.AppendUnsigned(static_cast<uint32_t>(binding.integer));
            break;
        case platform::kSnmpCounter64:
            kind = kSnmpHuge;
            text.AppendUInt64(binding.counter64);
            break;
        case platform::kSnmpOctetString:
            kind = kSnmpChar;
            text.AssignBytes(binding.octets.data(), static_cast<int>(binding.octets.size()));
            break;
        case platform::kSnmpObjectIdentifier:
            kind = kSnmpChar;
            text = SnmpObjectIdText(binding.objectId);
            break;
        case platform::kSnmpIpAddress:
            kind = kSnmpChar;
            AppendDottedBytes(binding.octets, text);
            break;
        case platform::kSnmpBits:
            kind = kSnmpBinary;
            text.AssignBytes(binding.octets.data(), static_cast<int>(binding.octets.size()));
            break;
        default:
            // The text stays empty from the Clear above, and the trap task leaves such variables
            // out.
            kind = kSnmpUndefined;
            break;
    }
}

TextString SnmpFieldValue(const TextString& value, int32_t kind) {
    if (kind != kSnmpBinary) {
        return value;
    }
    TextString hex;
    for (const char byte : value.GetView()) {
        // Unsigned, so that the shift brings no sign bits into the high digit. The second call
        // passes the whole byte and relies on UpperHexDigit using its low four bits: AF gives "A",
        // then "F".
        const auto bits = static_cast<unsigned char>(byte);
        hex.AppendChar(UpperHexDigit(bits >> 4));
        hex.AppendChar(UpperHexDigit(bits));
    }
    return hex;
}

TextString SnmpObjectIdText(const platform::SnmpObjectId& arcs) {
    TextString text;
    for (const uint32_t arc : arcs) {
        text.AppendChar('.');
        text.AppendUnsigned(arc);
    }
    return text;
}

// Reads one arc per round of the outer loop: "1.0" gives 1.3.6.1.2.1.1.0, while ".1.0" gives 1.0.
// After a false result the arcs may hold a partial identifier, so check the result before using
// them.
bool ParseSnmpObjectId(const char* text, platform::SnmpObjectId& arcs) {
    arcs.clear();
    if (text == nullptr || *text == 0) {
        return false;
    }
    if (*text == '.') {
        ++text;
    } else {
        arcs = kMib2;
    }
    for (;;) {
        uint64_t arc = 0;
        const char* start = text;
        while (*text >= '0' && *text <= '9') {
            arc = arc * 10 + static_cast<uint64_t>(*text - '0');
            // Tested after each digit, so the 64-bit sum cannot overflow however long the number
            // is; 4294967296 fails at its tenth digit.
            if (arc > kLargestArc) {
                return false;
            }
            ++text;
        }
        // No digits means an empty arc, as in ".", "1..2" or "1.". The six mib-2 arcs count
        // towards the maximum, which leaves 122 for a text without a leading dot.
        if (text == start || arcs.size() == kMaximumArcs) {
            return false;
        }
        arcs.push_back(static_cast<uint32_t>(arc));
        if (*text == 0) {
            return true;
        }
        if (*text != '.') {
            return false;
        }
        ++text;
    }
}

bool SnmpObjectIdStartsWith(const platform::SnmpObjectId& arcs,
                            const platform::SnmpObjectId& prefix) {
    // The size test must come first, because std::equal reads as many arcs as the prefix has. An
    // empty prefix matches every identifier.
    return arcs.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), arcs.begin());
}
