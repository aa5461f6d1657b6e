#pragma once

#include <cstdint>
#include <memory>

#include "documents/DocRangeMark.h"

// A list item start or end mark; the check pass numbers the items of each list.
class DocListItem final : public DocRangeMark {
public:
    explicit DocListItem(int role) : DocRangeMark(DocKind::kListItem, role) {}

    // Also marks the item as standing in a list.
    void SetNumber(int32_t number) {
        this->number = number;
        inList = 1;
    }
    void SetOrdered(bool ordered) { this->ordered = ordered ? 1 : 0; }

    int32_t GetNumber() const { return number; }
    bool IsOrdered() const { return ordered != 0; }
    bool IsInList() const { return inList != 0; }

    std::unique_ptr<DocElement> MakeEndMark() const override {
        return std::make_unique<DocListItem>(DocRole::kEnd);
    }
    std::unique_ptr<DocElement> Clone() const override {
        auto copy = std::make_unique<DocListItem>(GetMarkRole());
        copy->ordered = ordered;
        copy->inList = inList;
        copy->number = number;
        return copy;
    }

private:
    uint8_t ordered = 0;
    uint8_t inList = 0;
    int32_t number = 0;
};
