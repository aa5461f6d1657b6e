#pragma once

#include "documents/templates/MaskTemplateEngine.h"
#include "documents/templates/MaskValues.h"
#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

// A named mask: a template, the values it refers to, and the statement cursors of MASK LOOP,
// NEW and END (the innermost last).
class Mask : public ListItem {
public:
    explicit Mask(const TextString& normalizedName);

    const TextString& GetName() const { return name; }
    MaskTemplateEngine& GetEngine() { return engine; }
    MaskValues& GetValues() { return values; }
    LinkedList& GetCursors() { return cursors; }
    // Empties the values. The cursors go with them, as they point into the values.
    void ClearValues();

    // The form in which mask names are kept and compared: trimmed and upper-cased.
    static void NormalizeName(TextString& name);

private:
    TextString name;
    MaskTemplateEngine engine;
    MaskValues values;
    LinkedList cursors;
};
