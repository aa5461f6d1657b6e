#include "language/OptionTextSetter.h"

#include "language/ActionEnvironment.h"

OptionTextSetter::OptionTextSetter(const char* className, int32_t index)
    : Action(className), index(index) {}

void OptionTextSetter::Perform(ActionEnvironment& environment) {
    TextString& option = environment.optionTexts[static_cast<std::size_t>(index)];
    // A value without a text leaves the option empty, whatever an earlier statement left.
    option.SetLength(0, false);
    PopText(option);
}
