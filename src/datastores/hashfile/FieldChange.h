#pragma once

#include "foundation/TextString.h"

// One replacement that a text field applies to every text it is given.
struct FieldChange {
    TextString from;
    TextString to;
    bool caseSensitive = false;
};
