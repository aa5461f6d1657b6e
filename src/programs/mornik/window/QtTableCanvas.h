#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <array>

#include "programs/mornik/TableListCanvas.h"

namespace mornik {

QRect QtRectOf(const TableRect& area);

// Measures texts in a font, as the table's model needs for its column widths: the sum of the
// characters' advances, without kerning. The advances of printable ASCII characters are taken
// once, so that measuring every cell of a large result stays cheap.
class QtTextMeasure : public TableTextMeasure {
public:
    explicit QtTextMeasure(const QFont& font);

    int32_t TextWidth(std::string_view text) const override;
    int32_t TextHeight() const override { return metrics.height(); }
    int32_t Ascent() const { return metrics.ascent(); }

private:
    static constexpr unsigned char kFirstPrintable = 0x20;
    static constexpr unsigned char kLastPrintable = 0x7E;

    QFontMetrics metrics;
    std::array<int32_t, kLastPrintable + 1> asciiAdvances{};
};

// A table window's canvas on a painter.
class QtTableCanvas : public TableListCanvas {
public:
    explicit QtTableCanvas(QPainter& painter) : painter(painter), measure(painter.font()) {}

    int32_t TextWidth(std::string_view text) const override { return measure.TextWidth(text); }
    int32_t TextHeight() const override { return measure.TextHeight(); }
    void FillRectangle(const TableRect& area, TableRgb colour) override;
    void DrawLine(TablePoint from, TablePoint to, TableRgb colour) override;
    void DrawText(TablePoint at, std::string_view text, TableRgb colour,
                  const TableRect& clip) override;
    void DrawPolygon(const std::vector<TablePoint>& corners, TableRgb colour) override;

private:
    QPainter& painter;
    QtTextMeasure measure;
};

}  // namespace mornik
