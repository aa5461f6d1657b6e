#pragma once

#include "language/SyntaxElement.h"

// <level> in a line: pushes the level number of the alternative being parsed.
class SyntaxLevelElement : public SyntaxElement {
public:
    SyntaxLevelElement() : SyntaxElement(Kind::Level) {}
};
