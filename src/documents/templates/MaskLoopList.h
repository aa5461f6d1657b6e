#pragma once

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class MaskLoop;
class MaskLoopInstance;
class MaskOutput;

// A list of named loops in creation order (the top-level loops of a mask, or the nested loops
// of one instance). Names are found without regard to case.
class MaskLoopList {
public:
    MaskLoop* Find(const TextString& name) const;
    MaskLoop& FindOrCreate(const TextString& name, MaskLoopInstance* parent);
    MaskLoop* GetFirst() const;
    void RecomputePatterns(const TextString& prefix, const TextString& suffix);
    // "LOOP name", then per instance "NEW" with its values, then "END", for every loop.
    void Write(MaskOutput& output) const;
    void Clear() { loops.Clear(); }

private:
    LinkedList loops;
};
