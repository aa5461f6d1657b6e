/*
 * Sets the environment's flag at the setter's index to 1, so giving the option twice has the same
 * effect as once.
 */
#include "language/OptionFlagSetter.h"

#include "language/ActionEnvironment.h"

OptionFlagSetter::OptionFlagSetter(const char* className, int32_t index)
    : Action(className), index(index) {}

void OptionFlagSetter::Perform(ActionEnvironment& environment) {
    environment.optionFlags[static_cast<std::size_t>(index)].Set(1);
}
