#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One value of a mask: its upper-case name, its value, and the pattern that a template run
// replaces by the value (prefix + name + suffix).
class MaskVariable : public ListItem {
public:
    TextString name;
    TextString value;
    TextString pattern;
};
