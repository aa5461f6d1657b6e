/*
 * Execute pushes a reference value and attaches the symbol; the name is a message template filled
 * with the symbol's name, so it needs a symbol.
 */
#include "language/PushVariableOperation.h"

#include <memory>

#include "foundation/ParameterText.h"
#include "language/LanguageMessages.h"
#include "language/ProgramLanguageCode.h"

void PushVariableOperation::Execute(ProgramLanguageCode& program) {
    program.PushPlainValue(ProgramValue::kReference).SetSymbol(symbol);
}

TextString PushVariableOperation::GetName() const {
    ParameterText name(LanguageMessages::Get().pushVariableName.GetText().GetText());
    return name.FillParameters(symbol->GetName());
}
