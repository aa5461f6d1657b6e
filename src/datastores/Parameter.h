#pragma once

#include <vector>

#include "foundation/TextString.h"

// One named parameter of a parameter file. The default is the value a definition gave it
// (empty for parameters that were only set or read from the file); a parameter is written
// back only when its value differs from the default, unless the file writes all of them.
struct Parameter {
    TextString name;
    TextString value;
    TextString defaultValue;
    // The comment lines that follow the parameter's line in the file.
    std::vector<TextString> comments;
};
