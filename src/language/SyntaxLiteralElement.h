#pragma once

#include "language/SyntaxElement.h"
#include "language/SyntaxLiteral.h"

// A quoted keyword or symbol written in a line; the entry belongs to the store's literal table.
class SyntaxLiteralElement : public SyntaxElement {
public:
    explicit SyntaxLiteralElement(const SyntaxLiteral* literal)
        : SyntaxElement(Kind::Literal), literal(literal) {}

    const SyntaxLiteral* GetLiteral() const { return literal; }

private:
    const SyntaxLiteral* literal;
};
