#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TextString.h"

// One variable of a received trap.
struct SnmpTrapVariable {
    TextString objectId;
    TextString value;
    int32_t kind = 0;
};

// A received trap as the trap task turns it into an object.
struct SnmpTrapRecord {
    TextString source;
    TextString context;
    std::vector<SnmpTrapVariable> variables;
};
