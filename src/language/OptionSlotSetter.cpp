/*
 * Pops the variable's reference and puts it into the environment's slot at the setter's index,
 * where a repeated clause replaces the earlier variable.
 */
#include "language/OptionSlotSetter.h"

#include "language/ActionEnvironment.h"

OptionSlotSetter::OptionSlotSetter(const char* className, int32_t index)
    : Action(className), index(index) {}

void OptionSlotSetter::Perform(ActionEnvironment& environment) {
    ScriptVariable* variable = PopReference();
    environment.optionSlots[static_cast<std::size_t>(index)].Set(variable);
}
