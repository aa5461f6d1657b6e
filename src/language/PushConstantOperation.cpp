#include "language/PushConstantOperation.h"

#include <memory>

#include "language/ProgramLanguageCode.h"

void PushConstantOperation::Execute(ProgramLanguageCode& program, void* /*context*/) {
    program.PushValue(std::make_unique<ProgramValue>(text, type));
}

TextString PushConstantOperation::GetName() const {
    TextString name("Push type ");
    name.AppendNumber(type);
    name.Append(" constant '");
    name.Append(text);
    name.Append("' on stack");
    return name;
}
