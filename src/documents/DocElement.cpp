/*
 * Defines the element base's virtual destructor out of line, typically anchoring its vtable here.
 */
#include "documents/DocElement.h"

DocElement::~DocElement() = default;
