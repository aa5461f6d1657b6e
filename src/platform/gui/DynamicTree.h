#pragma once

#include "platform/gui/DynamicControl.h"

namespace platform {

// A tree of the items of a list; clicks on items go to the owner window. With kFill it covers
// the whole client area at every size.
class DynamicTree : public DynamicControl {
public:
    static constexpr uint32_t kFill = 0x40;

    DynamicTree(DynamicWindow& owner, int32_t id, uint32_t flags, const DynamicItemList& items,
                int32_t width, int32_t height)
        : DynamicControl(owner, id, flags), items(items), width(width), height(height) {}

    int32_t PreferredWidth(const TextMetrics& /*metrics*/) const override { return width; }
    int32_t HeightForWidth(const TextMetrics& /*metrics*/, int32_t /*width*/) const override {
        return height;
    }
    void Move(int32_t x, int32_t width, int32_t y, int32_t height) override;
    void FitToClient(int32_t width, int32_t height) override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::Tree; }
    const DynamicItemList* GetItems() const override { return &items; }

    bool Fills() const { return (GetFlags() & kFill) != 0; }

private:
    const DynamicItemList& items;
    int32_t width;
    int32_t height;
    // The client area the fill flag covers.
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
};

}  // namespace platform
