#include "language/PushVariableOperation.h"

#include <memory>

#include "foundation/ParameterText.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguageCode.h"

void PushVariableOperation::Execute(ProgramLanguageCode& program) {
    auto value = std::make_unique<ProgramValue>(TextString(), ProgramValue::kReference);
    value->SetSymbol(symbol);
    program.PushValue(std::move(value));
}

TextString PushVariableOperation::GetName() const {
    ParameterText name(LanguageMessages::Get().pushVariableName.GetText().GetText());
    return name.FillParameters(symbol->GetName());
}
