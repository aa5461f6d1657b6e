/*
 * Puts label and control on one row, split at the owner window's label column, which has to be
 * computed from LabelWidth before Move runs.
 */
#include "platform/gui/DynamicLabelledControl.h"

#include "platform/gui/DynamicWindow.h"
#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

constexpr int32_t kLabelGap = 7;
constexpr int32_t kLabelDrop = 3;

}  // namespace

int32_t DynamicLabelledControl::LabelWidth(const TextMetrics& metrics) const {
    return metrics.TextWidth(label);
}

// With x 5 and a column of 60, the label covers 5 to 58 and the control starts at 60.
void DynamicLabelledControl::Move(int32_t x, int32_t width, int32_t y, int32_t height) {
    const int32_t column = LabelColumnWidth();
    labelRect = {x, y + kLabelDrop, column - kLabelGap, height};
    rect = {column, y, width - column, height};
}

int32_t DynamicLabelledControl::LabelColumnWidth() const {
    return Owner().GetLabelColumnWidth();
}

}  // namespace platform
