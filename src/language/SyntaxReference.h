#pragma once

#include <string_view>

#include "foundation/TextString.h"
#include "language/SyntaxElement.h"

class SyntaxDefinition;

// A rule name written in a line; linking points it at the rule of that name.
class SyntaxReference : public SyntaxElement {
public:
    explicit SyntaxReference(const TextString& ruleName)
        : SyntaxElement(Kind::Reference), ruleName(ruleName) {}

    const TextString& GetRuleName() const { return ruleName; }
    std::string_view GetRuleNameView() const {
        return {ruleName.GetText(), static_cast<std::size_t>(ruleName.GetLength())};
    }
    // The rule referred to, not owned; null until linked.
    SyntaxDefinition* GetTarget() const { return target; }
    void SetTarget(SyntaxDefinition* rule) { target = rule; }

private:
    TextString ruleName;
    SyntaxDefinition* target = nullptr;
};
