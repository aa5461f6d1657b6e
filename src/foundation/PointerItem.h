#pragma once

#include "foundation/ListItem.h"

// A list item that refers to an object owned elsewhere: deleting the item leaves the object
// alone. Used for lists of references, such as objects picked for a comparison.
template <class Target>
class PointerItem : public ListItem {
public:
    explicit PointerItem(Target* pointer) : pointer(pointer) {}

    Target* pointer;
};
