#pragma once

#include <array>
#include <cstdint>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// The current names of the fields and of the ID value of trap objects.
struct SnmpTrapLabels {
    enum Index {
        kId,
        kContext,
        kIpaddr,
        kStatus,
        kTime,
        kOid,
        kType,
        kValue,
        kVarcount,
        kSnmptrap
    };
    static constexpr size_t kCount = 10;

    std::array<TextString, kCount> names;

    const TextString& operator[](Index index) const { return names[index]; }
};

// Where trap objects go, how many are kept and the labels they are written with; the trap
// queue sends a copy to its running task whenever one of them changes.
struct SnmpTrapSettings : public ListItem {
    int32_t poolId = 0;
    TextString poolName;
    int32_t maximum = 0;
    SnmpTrapLabels labels;
};
