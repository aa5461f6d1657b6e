#pragma once

#include "language/SyntaxElement.h"

// <string> in a line: a text constant in second quotes.
class SyntaxStringElement : public SyntaxElement {
public:
    SyntaxStringElement() : SyntaxElement(Kind::String) {}
};
