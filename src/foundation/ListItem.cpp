#include "foundation/ListItem.h"

// Defined here so that the virtual table is emitted in one place.
ListItem::~ListItem() = default;
