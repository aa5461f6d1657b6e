#pragma once

#include <vector>

#include "foundation/TextString.h"

// One named parameter of a parameter file. The default is the value a definition gave it; a
// defined parameter is written back only when its value differs from the default, unless the
// file writes all of them. A parameter that was only set or read from the file has no default
// and is always written back, an empty value too, so that no line of the file is lost.
struct Parameter {
    TextString name;
    TextString value;
    TextString defaultValue;
    bool defined = false;
    // The comment lines that follow the parameter's line in the file.
    std::vector<TextString> comments;
};
