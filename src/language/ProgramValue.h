#pragma once

#include <cstdint>
#include <utility>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class ScriptVariable;
class VariableSymbol;

// An element of a program's value stack. Script variables derive from it and override the text
// operations.
class ProgramValue : public ListItem {
public:
    // Value types.
    static constexpr int32_t kNumber = 1;  // a number or a level number
    static constexpr int32_t kText = 2;
    static constexpr int32_t kReference = 3;  // a reference to the variable of the symbol
    static constexpr int32_t kEmpty = 4;

    ProgramValue() = default;
    ProgramValue(const TextString& text, int32_t type) : type(type), text(text) {}
    ProgramValue(TextString&& text, int32_t type) : type(type), text(std::move(text)) {}

    virtual const TextString& GetText() { return text; }
    virtual void SetText(const TextString& newText) { text = newText; }
    // The variable itself for a script variable; null for a plain value.
    virtual ScriptVariable* AsVariable() { return nullptr; }

    // Moves the value's own text out, leaving it empty: a popped value gives its text away
    // instead of copying it.
    TextString TakeText() { return std::move(text); }

    int32_t GetType() const { return type; }
    // The variable of a reference, not owned; null for the other types.
    VariableSymbol* GetSymbol() const { return symbol; }
    void SetSymbol(VariableSymbol* variable) { symbol = variable; }

private:
    int32_t type = 0;
    TextString text;
    VariableSymbol* symbol = nullptr;
};
