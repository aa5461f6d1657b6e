#pragma once

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"
#include "language/FamilyState.h"

class Mask;

// The masks of a run, in creation order. Names are found trimmed and without regard to case.
class MaskTemplates : public FamilyState {
public:
    Mask* Find(const TextString& name) const;
    // The named mask, created when missing.
    Mask& Get(const TextString& name);
    void Delete(Mask& mask);

private:
    LinkedList masks;
};
