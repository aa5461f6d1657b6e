/*
 * Keeps a mask's name as given, already normalized, and empties its cursors before its values.
 */
#include "documents/templates/Mask.h"

Mask::Mask(const TextString& normalizedName) : name(normalizedName) {
    engine.SetPopupCaption("Frelk");
}

void Mask::ClearValues() {
    cursors.Clear();
    values.Clear();
}

void Mask::NormalizeName(TextString& name) {
    name.Trim();
    name.MakeUpper();
}
