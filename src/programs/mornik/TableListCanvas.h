#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace mornik {

struct TableRgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const TableRgb&) const = default;
};

struct TablePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TablePoint&) const = default;
};

// A rectangle whose right and bottom edges lie just outside it.
struct TableRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const TableRect&) const = default;
};

// Measures texts in the font of the table's window.
class TableTextMeasure {
public:
    virtual ~TableTextMeasure() = default;
    virtual int32_t TextWidth(std::string_view text) const = 0;
    virtual int32_t TextHeight() const = 0;
};

// What a table window paints on.
class TableListCanvas : public TableTextMeasure {
public:
    virtual void FillRectangle(const TableRect& area, TableRgb colour) = 0;
    // A line one pixel wide; the end point is not drawn.
    virtual void DrawLine(TablePoint from, TablePoint to, TableRgb colour) = 0;
    // Transparent text with its top left at the point, clipped to the area.
    virtual void DrawText(TablePoint at, std::string_view text, TableRgb colour,
                          const TableRect& clip) = 0;
    // A polygon filled and outlined in the colour.
    virtual void DrawPolygon(const std::vector<TablePoint>& corners, TableRgb colour) = 0;
};

}  // namespace mornik
