#pragma once

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// One named value: a pool's current setting, or a condition of a path.
class CurrentSetting : public ListItem {
public:
    CurrentSetting(const char* name, const char* value) : name(name), value(value) {}

    TextString name;
    TextString value;
};
