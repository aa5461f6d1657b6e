/*
 * Builds path items from a terminated text or a counted run of bytes.
 */
#include "foundation/PathItem.h"

PathItem::PathItem(const char* text) : text(text) {}

PathItem::PathItem(const char* bytes, int count) {
    text.AssignBytes(bytes, count);
}
