#pragma once

#include <cstdint>

#include "documents/templates/MaskLoopList.h"
#include "documents/templates/MaskVariableTable.h"
#include "foundation/LinkedList.h"
#include "foundation/TextString.h"

class MaskLoop;
class MaskLoopInstance;
class MaskOutput;

// The values of one mask: global variables and named loops whose instances hold their own
// variables and nested loops. They are filled by the MASK statements (through the statement
// cursors) or read from source lines ("NAME: value", LOOP name, NEW, END, "*" comments), and
// written back in that format.
class MaskValues {
public:
    // LOOP source lines nest at most this deep, so that walking the values never exhausts the
    // stack.
    static constexpr int32_t kMaxLoopDepth = 200;

    MaskValues() = default;
    MaskValues(const MaskValues&) = delete;
    MaskValues& operator=(const MaskValues&) = delete;

    void SetGlobal(const TextString& name, const TextString& value) { globals.Set(name, value); }
    MaskLoop* FindLoop(const TextString& name) const { return loops.Find(name); }
    MaskLoop& FindOrCreateLoop(const TextString& name) { return loops.FindOrCreate(name, nullptr); }
    // Deletes every global and loop and resets the reader.
    void Clear();
    void RecomputePatterns(const TextString& prefix, const TextString& suffix);
    void SubstituteGlobals(TextString& text) const { globals.Substitute(text); }
    // Reads one source line; false with the message in errorText when it is refused.
    bool ReadSourceLine(const TextString& line, TextString& errorText);
    // Writes every value as source lines, after a stamp line and an empty line.
    void Write(MaskOutput& output) const;

    // ---- Statement cursors (MASK CHANGE, LOOP, NEW, END), the innermost last ----

    void Change(LinkedList& cursors, const TextString& name, const TextString& value);
    void Loop(LinkedList& cursors, const TextString& name);
    static void New(LinkedList& cursors);
    static void End(LinkedList& cursors);

    // Appends a name or value in the source-line form: as it is when empty or made of ASCII
    // letters and digits only; otherwise in double quotes (inner quotes doubled) with
    // backslash, tab, line feed and carriage return written as \\, \t, \n and \r.
    static void AppendSourceText(TextString& line, const TextString& text);
    // The reverse for one trimmed word: enclosing quotes removed and, inside them, the escapes
    // decoded.
    static void ReadSourceText(TextString& text);

private:
    bool ReadLoopLine(const TextString& line, const TextString& work, TextString& errorText);

    MaskVariableTable globals;
    MaskLoopList loops;
    MaskLoop* currentLoop = nullptr;
    MaskLoopInstance* currentInstance = nullptr;
};
