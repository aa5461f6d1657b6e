/*
 * Defines the destructor of the grammar element, with default behaviour.
 */
#include "language/SyntaxElement.h"

SyntaxElement::~SyntaxElement() = default;
