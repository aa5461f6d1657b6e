#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"
#include "language/ProgramValue.h"

// A variable name of a translated program. Before the program runs, the engine binds its
// variable object to the symbol; a <label> in the script makes the name a procedure as well.
class VariableSymbol : public ListItem {
public:
    static constexpr int32_t kNoLabel = -1;

    explicit VariableSymbol(const TextString& name) : name(name) {}

    const char* GetName() const { return name.GetText(); }
    std::string_view GetNameView() const {
        return {name.GetText(), static_cast<std::size_t>(name.GetLength())};
    }

    // A text the engine keeps for the variable; this library neither sets nor reads it.
    TextString& GetSecondText() { return secondText; }

    // The bound variable object (owned), null before the engine binds one. Binding a new one
    // deletes the one bound before.
    ProgramValue* GetVariable() const { return value.get(); }
    void SetValue(std::unique_ptr<ProgramValue> variable) { value = std::move(variable); }

    // Index of the program element of the label that defines the name as a procedure, or
    // kNoLabel. A name defined twice keeps its later definition.
    int32_t GetProcedureLabel() const { return procedureLabel; }
    void SetProcedureLabel(int32_t elementIndex) { procedureLabel = elementIndex; }

private:
    TextString name;
    TextString secondText;
    int32_t procedureLabel = kNoLabel;
    std::unique_ptr<ProgramValue> value;
};
