/*
 * Builds a literal from an index and a counted text.
 */
#include "language/SyntaxLiteral.h"

SyntaxLiteral::SyntaxLiteral(std::string_view text, int32_t index) : index(index) {
    this->text.AssignBytes(text.data(), static_cast<int32_t>(text.size()));
}
