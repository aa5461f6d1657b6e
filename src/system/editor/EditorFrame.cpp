/*
 * Keeps the controls of one dialog page in stacked segments of columns and places them in a
 * window. Controls are appended to a column, and layout, storing, loading and enabling later walk
 * the same nesting in that order and leave the work to each control. The last column of the last
 * segment stays open, and it is the one SetColumnWidth changes.
 */
#include "system/editor/EditorFrame.h"

#include <algorithm>

#include "system/editor/EditorAction.h"
#include "system/editor/EditorCondition.h"
#include "system/editor/EditorControl.h"
#include "system/editor/EditorControlKind.h"
#include "system/editor/ObjectEditorWindow.h"

namespace {

constexpr int32_t kFullWidth = 100;

}  // namespace

// Opens the first segment at once: back() in SetColumnWidth and the clamps in Add need at least
// one segment with one column.
EditorFrame::EditorFrame(std::string title, int32_t labelPercent) : title(std::move(title)) {
    AddSegment(labelPercent);
}

// Defined here because deleting the controls needs the complete EditorControl, which the header
// only declares.
EditorFrame::~EditorFrame() = default;

void EditorFrame::AddSegment(int32_t labelPercent) {
    Segment segment{labelPercent, {}};
    segment.columns.push_back(Column{0, kFullWidth, labelPercent, {}});
    segments.push_back(std::move(segment));
}

void EditorFrame::SetColumnWidth(int32_t percent) {
    percent = std::min(percent, kFullWidth);
    if (percent < 1) {
        return;
    }
    Segment& segment = segments.back();
    Column& column = segment.columns.back();
    column.width = percent;
    // After widths 30 and 80 the columns are 0 to 30 and 30 to 100: the second is cut to 70 and no
    // third is opened.
    if (column.start + percent >= kFullWidth) {
        column.width = kFullWidth - column.start;
        return;
    }
    const int32_t start = column.start + percent;
    segment.columns.push_back(Column{start, kFullWidth - start, segment.labelPercent, {}});
}

EditorControl& EditorFrame::Add(int32_t segment, int32_t column,
                                std::unique_ptr<EditorControl> control) {
    Segment& target = segments[static_cast<size_t>(
        std::clamp<int32_t>(segment, 1, static_cast<int32_t>(segments.size())) - 1)];
    Column& place = target.columns[static_cast<size_t>(
        std::clamp<int32_t>(column, 1, static_cast<int32_t>(target.columns.size())) - 1)];
    // Prepare runs on insertion, so the caller must have filled in the control before handing it
    // over.
    control->Prepare();
    place.controls.push_back(std::move(control));
    return *place.controls.back();
}

EditorControl& EditorFrame::AddSpace(int32_t segment, int32_t column, int32_t height) {
    auto control = std::make_unique<EditorControl>(editor::kSpace);
    control->height = height;
    return Add(segment, column, std::move(control));
}

EditorControl& EditorFrame::AddText(int32_t segment, int32_t column, const char* text,
                                    uint32_t flags) {
    auto control = std::make_unique<EditorControl>(editor::kText);
    control->text = text;
    control->flags = flags;
    return Add(segment, column, std::move(control));
}

EditorControl& EditorFrame::AddButton(int32_t segment, int32_t column, const char* label,
                                      uint32_t flags) {
    auto control = std::make_unique<EditorControl>(editor::kButton);
    control->label = label;
    control->flags = flags;
    return Add(segment, column, std::move(control));
}

void EditorFrame::Bind(ObjectEditorWindow* window) {
    ForEachControl([window](EditorControl& control) {
        // Both pointers are used untested, so each control needs an action and a condition by now.
        control.action->Bind(window);
        control.condition->Bind(window);
        control.ClearBuiltState();
    });
}

void EditorFrame::Layout(ObjectEditorWindow& window, int32_t clientWidth, int32_t& y) {
    const int32_t w = window.CharWidth();
    for (const Segment& segment : segments) {
        int32_t bottom = y;
        for (const Column& column : segment.columns) {
            // One character width stays free at both edges and between columns. With a client
            // width of 408 and w = 8, a column at 0 of width 30 spans 8 to 120, and the next, at
            // 30 of width 70, spans 128 to 400. Adding 50 rounds to the nearest pixel.
            const int32_t x = ((clientWidth - w) * column.start + 50) / 100 + w;
            const int32_t columnWidth = ((clientWidth - w) * column.width + 50) / 100 - w;
            const int32_t labelWidth = (columnWidth * column.labelPercent + 50) / 100;
            int32_t top = y;
            for (const auto& control : column.controls) {
                top += control->Build(window, x, x + columnWidth, top, labelWidth);
            }
            // Columns start at the same y, and the tallest one decides where the next segment
            // begins.
            bottom = std::max(bottom, top);
        }
        y = bottom;
    }
}

EditorControl* EditorFrame::FindControlByField(const char* field, int32_t kindMask) const {
    EditorControl* found = nullptr;
    ForEachControl([&](EditorControl& control) {
        // The walk cannot stop early, so the test for null keeps the first match.
        if (found == nullptr && (control.kind & kindMask) != 0 && control.field == field) {
            found = &control;
        }
    });
    return found;
}

void EditorFrame::StoreAll() {
    ForEachControl([](EditorControl& control) { control.Store(); });
}

void EditorFrame::LoadAll() {
    ForEachControl([](EditorControl& control) { control.LoadValue(); });
}

void EditorFrame::UpdateEnabled() {
    ForEachControl([](EditorControl& control) { control.UpdateEnabled(); });
}

std::vector<EditorFrame::ColumnShape> EditorFrame::GetColumnShapes(int32_t segment) const {
    std::vector<ColumnShape> shapes;
    // Unlike Add, a segment number out of range is not clamped: at() throws.
    for (const Column& column : segments.at(static_cast<size_t>(segment - 1)).columns) {
        shapes.push_back({column.start, column.width});
    }
    return shapes;
}
