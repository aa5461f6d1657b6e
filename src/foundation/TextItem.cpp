/*
 * Fills a list item's text from a line or a number.
 */
#include "foundation/TextItem.h"

TextItem::TextItem(const char* line) : text(line) {}

TextItem::TextItem(int32_t number) {
    text.AppendNumber(number);
}
