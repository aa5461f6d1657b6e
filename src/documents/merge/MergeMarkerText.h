#pragma once

#include "foundation/TextString.h"

// A START or END pattern of a MERGE statement, as the clause gave it.
struct MergeMarkerText {
    TextString text;
    bool start = false;
};
