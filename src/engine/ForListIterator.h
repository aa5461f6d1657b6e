#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ForLoopIterator.h"
#include "foundation/TextString.h"

// FOR name = LIST list: the lines the list had when the loop started, in order.
class ForListIterator : public ForLoopIterator {
public:
    ForListIterator(ScriptVariable* variable, int32_t level, ScriptVariable& list);

    bool Next() override;

private:
    // The bytes of the lines one after another, and where each line ends: a copy of the list
    // that costs two allocations, whatever its length.
    std::string bytes;
    std::vector<std::size_t> lineEnds;
    std::size_t nextLine = 0;
    // The line being handed to the loop variable, reusing its storage from line to line.
    TextString current;
};
