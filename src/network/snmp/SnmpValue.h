#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "platform/snmp/SnmpBinding.h"

// What kind of value a variable holds; the statements write the kind's type name.
enum SnmpValueKind : int32_t {
    kSnmpUndefined = 0,
    kSnmpSigned = 1,
    kSnmpUnsigned = 2,
    kSnmpHuge = 3,
    kSnmpChar = 4,
    kSnmpBinary = 5,
};

// "INTEGER", "HUGE", "CHAR", "BINARY" or "UNDEFINED".
const char* SnmpTypeName(int32_t kind);

// The value of a binding as text, and its kind; a syntax without a kind gives an empty text.
void ConvertSnmpValue(const platform::SnmpBinding& binding, TextString& text, int32_t& kind);

// The value as an object's field holds it: a "BINARY" value as two upper-case hex digits per
// byte, any other as it is.
TextString SnmpFieldValue(const TextString& value, int32_t kind);

// An identifier with a "." before every arc, as in .1.3.6.1.2.1.1.1.0.
TextString SnmpObjectIdText(const platform::SnmpObjectId& arcs);

// Reads a dotted identifier: with a leading "." as it stands, without one below mib-2
// (1.3.6.1.2.1). False for anything but arcs of decimal digits within 32 bits, at most 128.
bool ParseSnmpObjectId(const char* text, platform::SnmpObjectId& arcs);

// True when the identifier begins with the prefix's arcs.
bool SnmpObjectIdStartsWith(const platform::SnmpObjectId& arcs,
                            const platform::SnmpObjectId& prefix);
