#include "language/PushConstantOperation.h"

#include <memory>

#include "foundation/ParameterText.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguageCode.h"

void PushConstantOperation::Execute(ProgramLanguageCode& program) {
    program.PushValue(std::make_unique<ProgramValue>(text, type));
}

TextString PushConstantOperation::GetName() const {
    TextString typeText;
    typeText.AppendNumber(type);
    ParameterText name(LanguageMessages::Get().pushConstantName.GetText().GetText());
    return name.FillParameters(typeText.GetText(), text.GetText());
}
