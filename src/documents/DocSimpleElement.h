#pragma once

#include "documents/DocElement.h"

// Base of the single elements (line break, horizontal line, file mark).
class DocSimpleElement : public DocElement {
public:
    explicit DocSimpleElement(int32_t kind) : DocElement(kind) {}

    int GetMarkRole() const override { return DocRole::kSingle; }
};
