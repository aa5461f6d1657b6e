#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class Action;

// The script grammar as data: the table of action classes and the lines of the four grammar
// builders. Both come from the .def files beside this header and are expanded once, here.

// One enumerator per action class, in the order of the class table; NONE marks a grammar line
// without an action.
enum class ActionClassId : uint16_t {
#define PROC(identifier, name) identifier,
#define FLAG(identifier, name, index) identifier,
#define TEXT(identifier, name, index) identifier,
#define SLOT(identifier, name, index) identifier,
#include "language/grammar/action_classes.def"
#undef PROC
#undef FLAG
#undef TEXT
#undef SLOT
    NONE
};

inline constexpr std::size_t kActionClassCount = static_cast<std::size_t>(ActionClassId::NONE);

// A procedure class (statement, function or operator), or the setter of an option flag, text
// or slot.
enum class ActionKind : uint8_t { kProcedure, kFlag, kText, kSlot };

struct ActionClassRow {
    // The class's identifier in the code and its name text; a few classes share a name text.
    const char* identifier;
    const char* name;
    ActionKind kind;
    // The option's index for a setter; -1 for a procedure.
    int16_t index;
};

struct GrammarLine {
    // The line's place in its builder, from 1.
    int16_t place;
    // The BNF text; every blank counts.
    const char* text;
    ActionClassId action;
};

inline constexpr int kGrammarBuilderCount = 4;

// Every class's row, indexed by its ActionClassId.
std::span<const ActionClassRow> ActionClassRows();
const ActionClassRow& ActionClassRowOf(ActionClassId id);
// The lines of builder 1 to kGrammarBuilderCount, in the order they are added.
std::span<const GrammarLine> GrammarBuilderLines(int builder);
// A new setter for a FLAG, TEXT or SLOT class; null for a procedure class or NONE.
std::unique_ptr<Action> MakeOptionSetter(ActionClassId id);
