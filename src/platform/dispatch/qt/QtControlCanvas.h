#pragma once

#include <QPainter>
#include <cstdint>
#include <string_view>

#include "platform/dispatch/ControlCanvas.h"

namespace platform {

// A ControlCanvas that paints with a QPainter (for example on a QImage). Text is drawn in
// black with the painter's font.
class QtControlCanvas : public ControlCanvas {
public:
    explicit QtControlCanvas(QPainter& painter) : painter(painter) {}

    void DrawRectangle(const ControlRect& bounds) override;
    void SetTextAlignment(TextAlignment alignment) override { this->alignment = alignment; }
    void DrawText(int32_t x, int32_t y, std::string_view text) override;

private:
    QPainter& painter;
    TextAlignment alignment = TextAlignment::LeftTop;
};

}  // namespace platform
