#include "language/SemanticProcedure.h"

SemanticProcedure::~SemanticProcedure() = default;

TextString SemanticProcedure::GetName() const {
    return name.IsEmpty() ? TextString("User operation") : name;
}
