#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class ScriptVariable;

// The lines of a statement's result, made apart from the statement's inputs and given to the
// target variable only at the statement's end, so that the target may also be one of the
// inputs: EXAMINE ... INTO its own source, FINDFILE into its SKIP list, REMOVE ... TO the list
// it removes from. A statement that emptied its target first would read an empty input.
class ResultLines {
public:
    void Append(const TextString& text);
    void Prepend(const TextString& text);
    int32_t GetCount() const { return lines.GetCount(); }

    // Replaces the target's lines by these, which it takes over (nothing for a null target);
    // the result is then empty.
    void GiveTo(ScriptVariable* target);

private:
    LinkedList lines;
};
