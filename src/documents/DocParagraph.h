/*
 * Marks the start or end of a paragraph and carries its alignment. The start mark is the one to
 * ask, since the writers either put the alignment out with the start or look it up there.
 */
#pragma once

#include <memory>

#include "documents/DocRangeMark.h"

// A paragraph start or end mark.
class DocParagraph final : public DocRangeMark {
public:
    // Also the default for a mark built without an alignment.
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;
    static constexpr int32_t kCentred = 2;

    explicit DocParagraph(int role, int32_t alignment = kLeft)
        : DocRangeMark(DocKind::kParagraph, role), alignment(alignment) {}

    int32_t GetAlignment() const { return alignment; }
    void SetAlignment(int32_t alignment) { this->alignment = alignment; }

    std::unique_ptr<DocElement> MakeEndMark() const override {
        // The end mark does not take over the alignment, so it reports left even for a centred
        // paragraph.
        return std::make_unique<DocParagraph>(DocRole::kEnd);
    }
    std::unique_ptr<DocElement> Clone() const override {
        return std::make_unique<DocParagraph>(GetMarkRole(), alignment);
    }

private:
    int32_t alignment;
};
