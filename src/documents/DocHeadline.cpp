/*
 * Derives the headline level from the element kind, which relies on consecutive headline kinds.
 */
#include "documents/DocHeadline.h"

int DocHeadline::Level(const DocElement* element) {
    const int32_t kind = element->GetKind();
    if (kind < DocKind::kHeadline1 || kind > DocKind::kHeadline9) {
        return 0;
    }
    return kind - DocKind::kHeadline1 + 1;
}
