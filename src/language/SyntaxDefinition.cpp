/*
 * Builds a named rule that takes over its procedure and gathers alternatives, made one by one or
 * moved in from another rule.
 */
#include "language/SyntaxDefinition.h"

#include <iterator>

SyntaxDefinition::SyntaxDefinition(const TextString& name,
                                   std::unique_ptr<SemanticProcedure> procedure)
    : name(name), procedure(std::move(procedure)) {}

SyntaxAlternative* SyntaxDefinition::AddAlternative() {
    alternatives.push_back(std::make_unique<SyntaxAlternative>());
    return alternatives.back().get();
}

void SyntaxDefinition::TakeAlternativesOf(SyntaxDefinition& other) {
    alternatives.insert(alternatives.end(), std::make_move_iterator(other.alternatives.begin()),
                        std::make_move_iterator(other.alternatives.end()));
    // Moving left null pointers behind, so the other rule must drop them.
    other.alternatives.clear();
}
