#pragma once

#include "foundation/ListItem.h"
#include "foundation/StringList.h"

// The argument texts of one TIME( ... ) call, in argument order; nested calls have frames of
// their own.
class TimeArgumentFrame : public ListItem {
public:
    StringList arguments;
};
