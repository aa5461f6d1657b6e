/*
 * Defines the base destructor and the name shown for operations that set none.
 */
#include "language/SemanticProcedure.h"

#include "language/LanguageMessages.h"

SemanticProcedure::~SemanticProcedure() = default;

TextString SemanticProcedure::GetName() const {
    return name.IsEmpty() ? LanguageMessages::Get().userOperation.GetText() : name;
}
