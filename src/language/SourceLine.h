#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// One script line waiting to be translated. The source name is kept once per run of lines from
// the same source; sourceName is its place in the program's list of names.
struct SourceLine {
    TextString text;
    int32_t lineNumber = 0;
    uint32_t sourceName = 0;
};
