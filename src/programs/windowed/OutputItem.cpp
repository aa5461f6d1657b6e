/*
 * Gives lines a default hit test that finds no link.
 */
#include "programs/windowed/OutputItem.h"

const OutputTextItem* OutputItem::HitTest(int, int) const {
    return nullptr;
}
