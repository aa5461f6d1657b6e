#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/TextString.h"
#include "language/SemanticProcedure.h"
#include "language/SyntaxAlternative.h"

// One grammar rule: its name as written, its alternatives in order and the semantic procedure
// that runs after the rule has been parsed. The rule owns alternatives and procedure.
class SyntaxDefinition {
public:
    using Alternatives = std::vector<std::unique_ptr<SyntaxAlternative>>;

    SyntaxDefinition(const TextString& name, std::unique_ptr<SemanticProcedure> procedure);

    const TextString& GetName() const { return name; }
    std::string_view GetNameView() const {
        return {name.GetText(), static_cast<std::size_t>(name.GetLength())};
    }

    const Alternatives& GetAlternatives() const { return alternatives; }
    SyntaxAlternative* AddAlternative();
    // Appends the other rule's alternatives, in their order, after this rule's own.
    void TakeAlternativesOf(SyntaxDefinition& other);

    SemanticProcedure* GetProcedure() const { return procedure.get(); }
    bool HasProcedure() const { return procedure != nullptr; }
    void TakeProcedureOf(SyntaxDefinition& other) { procedure = std::move(other.procedure); }

    bool IsUsed() const { return used != 0; }
    void MarkUsed() { used = 1; }

    // The tokens the rule can begin with, computed by linking.
    uint8_t GetStartTokenKinds() const { return startTokenKinds; }
    const std::vector<uint64_t>& GetStartLiterals() const { return startLiterals; }
    void SetStart(uint8_t tokenKinds, std::vector<uint64_t> literals) {
        startTokenKinds = tokenKinds;
        startLiterals = std::move(literals);
    }

private:
    TextString name;
    Alternatives alternatives;
    std::unique_ptr<SemanticProcedure> procedure;
    uint8_t used = 0;
    uint8_t startTokenKinds = 0;
    std::vector<uint64_t> startLiterals;
};
