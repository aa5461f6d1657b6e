#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "foundation/TextString.h"
#include "language/OptionFlag.h"
#include "language/OptionSlot.h"

// The options of the statement being run. The grammar binds every option of a statement to a
// setter action of its own, and a line's action runs after everything its elements produce, so
// the setters of all options written in a statement run before the statement's procedure. Each
// setter leaves its option here; the procedure then takes the options it owns: a flag with
// OptionFlag::Take, a slot with OptionSlot::Take, a text with TakeText or TakeTextInPlace.
//
// Nothing clears the record wholesale: an option that no procedure takes stays for the next
// statement that reads it. A procedure therefore takes every option it owns at its start, before
// anything can make it return early. A function of the same family nested inside an option's
// operand, as in FIND(a, b, NOCASE, SEPARATOR FIND(c, d)), runs first and takes the options set
// so far, the outer call's included: that is the language's meaning of such a nesting.
class StatementOptions {
public:
    static constexpr int32_t kFlagCount = 228;
    static constexpr int32_t kTextCount = 255;
    static constexpr int32_t kSlotCount = 148;

    std::array<OptionFlag, kFlagCount> optionFlags{};
    std::array<TextString, kTextCount> optionTexts{};
    std::array<OptionSlot, kSlotCount> optionSlots{};

    // Take the option at an OptionIndex:: index, leaving it clear for the next statement.
    bool TakeFlag(int32_t index) { return optionFlags[index].Take() != 0; }
    ScriptVariable* TakeSlot(int32_t index) { return optionSlots[index].Take(); }
    TextString TakeText(int32_t index) {
        TextString text;
        // Most statements leave most of their options out.
        if (optionTexts[index].IsNotEmpty()) {
            text = std::move(optionTexts[index]);
        }
        return text;
    }
    // The same without handing the text over: it is read where it lies, valid until the
    // option is taken again. Its storage, and the option's, serve the next statements, so a
    // statement in a loop allocates nothing for its options.
    const TextString& TakeTextInPlace(int32_t index) {
        TextString& taken = takenTexts[index];
        TextString& option = optionTexts[index];
        if (option.IsNotEmpty()) {
            std::swap(taken, option);
            option.SetLength(0, false);
        } else if (taken.IsNotEmpty()) {
            taken.SetLength(0, false);
        }
        return taken;
    }

private:
    // The texts last taken in place.
    std::array<TextString, kTextCount> takenTexts{};
};
