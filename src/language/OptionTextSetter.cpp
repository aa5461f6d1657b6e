#include "language/OptionTextSetter.h"

#include <utility>

#include "language/ActionEnvironment.h"

OptionTextSetter::OptionTextSetter(const char* className, int32_t index)
    : Action(className), index(index) {}

void OptionTextSetter::Perform(ActionEnvironment& environment) {
    TextString text;
    PopText(text);
    environment.optionTexts[static_cast<std::size_t>(index)] = std::move(text);
}
