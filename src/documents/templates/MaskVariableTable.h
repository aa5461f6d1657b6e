#pragma once

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class MaskVariable;
class MaskOutput;

// The variables of one scope (the globals, one loop instance, or a template run's locals), in
// creation order. Names are found without regard to case.
class MaskVariableTable {
public:
    // Replaces the value of the named variable, creating it (name upper-cased) when missing.
    // With a prefix and a suffix (both non-null) its pattern is recomputed from them.
    MaskVariable& Set(const TextString& name, const TextString& value,
                      const TextString* prefix = nullptr, const TextString* suffix = nullptr);
    MaskVariable* Find(const TextString& name) const;
    void RecomputePatterns(const TextString& prefix, const TextString& suffix);
    // Replaces every occurrence of each variable's pattern (any case) by its value, the
    // variables in creation order.
    void Substitute(TextString& text) const;
    // One source line "NAME: value" per variable.
    void Write(MaskOutput& output) const;
    void Clear() { variables.Clear(); }
    bool IsEmpty() const { return variables.IsEmpty(); }

private:
    LinkedList variables;
};
