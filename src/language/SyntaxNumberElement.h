#pragma once

#include "language/SyntaxElement.h"

// <number> in a line: a number constant.
class SyntaxNumberElement : public SyntaxElement {
public:
    SyntaxNumberElement() : SyntaxElement(Kind::Number) {}
};
