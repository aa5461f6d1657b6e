/*
 * Adds nothing to its base but the kind, so a clone is just a new break.
 */
#pragma once

#include <memory>

#include "documents/DocSimpleElement.h"

// A line break.
class DocBreak final : public DocSimpleElement {
public:
    DocBreak() : DocSimpleElement(DocKind::kBreak) {}

    std::unique_ptr<DocElement> Clone() const override { return std::make_unique<DocBreak>(); }
};
