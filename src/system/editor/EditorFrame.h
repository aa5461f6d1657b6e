#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EditorControl;
class ObjectEditorWindow;

// A frame of the object editor: segments stacked from top to bottom, each split into columns
// side by side (start and width in percent of the frame), each column a stack of controls.
class EditorFrame {
public:
    EditorFrame(std::string title, int32_t labelPercent);
    EditorFrame(const EditorFrame&) = delete;
    EditorFrame& operator=(const EditorFrame&) = delete;
    ~EditorFrame();

    const std::string& GetTitle() const { return title; }

    void AddSegment(int32_t labelPercent);
    // Gives the last column of the last segment the width and opens a column after it, unless
    // the width reaches the frame's right edge (then the column takes the rest).
    void SetColumnWidth(int32_t percent);
    // Appends the control to the column (numbers from 1; beyond the last: the last).
    EditorControl& Add(int32_t segment, int32_t column, std::unique_ptr<EditorControl> control);
    EditorControl& AddSpace(int32_t segment, int32_t column, int32_t height);
    EditorControl& AddText(int32_t segment, int32_t column, const char* text, uint32_t flags);
    EditorControl& AddButton(int32_t segment, int32_t column, const char* label, uint32_t flags);

    // Gives every action and condition the window (null: none) and forgets the built state.
    void Bind(ObjectEditorWindow* window);
    // Builds the controls from y on for a client area of the width; y ends below the last
    // segment.
    void Layout(ObjectEditorWindow& window, int32_t clientWidth, int32_t& y);
    // The first control in layout order for the field whose kind is one of the mask's.
    EditorControl* FindControlByField(const char* field, int32_t kindMask) const;
    void StoreAll();
    void LoadAll();
    void UpdateEnabled();

    // Percent start and width of the columns of a segment, for tests and the layout.
    struct ColumnShape {
        int32_t start;
        int32_t width;
    };
    std::vector<ColumnShape> GetColumnShapes(int32_t segment) const;

private:
    struct Column {
        int32_t start;
        int32_t width;
        int32_t labelPercent;
        std::vector<std::unique_ptr<EditorControl>> controls;
    };
    struct Segment {
        int32_t labelPercent;
        std::vector<Column> columns;
    };

    template <class Visit>
    void ForEachControl(Visit visit) const {
        for (const Segment& segment : segments) {
            for (const Column& column : segment.columns) {
                for (const auto& control : column.controls) {
                    visit(*control);
                }
            }
        }
    }

    std::string title;
    std::vector<Segment> segments;
};
