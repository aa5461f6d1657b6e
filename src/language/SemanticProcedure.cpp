#include "language/SemanticProcedure.h"

SemanticProcedure::SemanticProcedure() : name("User operation") {}

SemanticProcedure::~SemanticProcedure() = default;
