/*
 * Gives the horizontal line its element kind; with no data of its own, a clone is simply a new
 * line.
 */
#pragma once

#include <memory>

#include "documents/DocSimpleElement.h"

// A horizontal line.
class DocLine final : public DocSimpleElement {
public:
    DocLine() : DocSimpleElement(DocKind::kLine) {}

    std::unique_ptr<DocElement> Clone() const override { return std::make_unique<DocLine>(); }
};
