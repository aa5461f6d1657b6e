#include "language/PushVariableOperation.h"

#include <memory>

#include "language/ProgramLanguageCode.h"

void PushVariableOperation::Execute(ProgramLanguageCode& program, void* /*context*/) {
    auto value = std::make_unique<ProgramValue>(TextString(), ProgramValue::kReference);
    value->SetSymbol(symbol);
    program.PushValue(std::move(value));
}

TextString PushVariableOperation::GetName() const {
    TextString name("Push var '");
    name.Append(symbol->GetName());
    name.Append("' on stack");
    return name;
}
