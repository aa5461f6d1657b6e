#pragma once

#include "foundation/TextString.h"

class ScriptVariable;

// An RCLICK clause of TREE ADD: a caption of the entry's right-click menu and its procedure.
struct TreeRightClickItem {
    TextString caption;
    ScriptVariable* procedure = nullptr;
};
