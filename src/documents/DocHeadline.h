#pragma once

#include <memory>

#include "documents/DocRangeMark.h"
#include "foundation/TextString.h"

// A headline start or end mark of level 1 to 9 (kind level + 3).
class DocHeadline final : public DocRangeMark {
public:
    // The level is expected in 1..9; callers clamp it.
    DocHeadline(int level, int role) : DocRangeMark(DocKind::kHeadline1 - 1 + level, role) {}

    // 1 to 9 for the headline kinds, 0 for any other element (which is never null).
    static int Level(const DocElement* element);
    int Level() const { return Level(this); }

    // The anchor of the headline's section, set by the check pass.
    const char* GetAnchorName() const { return anchorName.GetText(); }
    void SetAnchorName(const char* name) { anchorName.Assign(name); }
    bool HasAnchorName() const { return anchorName.IsNotEmpty(); }

    bool IsHeadline() const override { return true; }
    std::unique_ptr<DocElement> MakeEndMark() const override {
        return std::make_unique<DocHeadline>(Level(), DocRole::kEnd);
    }
    // The copy has no anchor name: it belongs to the section of the original.
    std::unique_ptr<DocElement> Clone() const override {
        return std::make_unique<DocHeadline>(Level(), GetMarkRole());
    }

private:
    TextString anchorName;
};
