#pragma once

#include <string>

#include "platform/gui/DynamicControl.h"

namespace platform {

// A control with a label to its left. Every labelled control of a window shares the window's
// label column: the label fills it (less 7 pixels), the control starts behind it.
class DynamicLabelledControl : public DynamicControl {
public:
    // The room a labelled control takes beyond its text: its border and the gap after it.
    static constexpr int32_t kBorder = 6;

    DynamicLabelledControl(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label)
        : DynamicControl(owner, id, flags), label(std::move(label)) {}

    int32_t LabelWidth(const TextMetrics& metrics) const override;
    void Move(int32_t x, int32_t width, int32_t y, int32_t height) override;
    const char* GetLabel() const override { return label.c_str(); }

protected:
    int32_t LabelColumnWidth() const;

private:
    std::string label;
};

}  // namespace platform
