#pragma once

#include "language/SyntaxElement.h"

// <name> in a line: a script variable name.
class SyntaxNameElement : public SyntaxElement {
public:
    SyntaxNameElement() : SyntaxElement(Kind::Name) {}
};
