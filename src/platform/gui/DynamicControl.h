#pragma once

#include <cstdint>

#include "platform/gui/DynamicRect.h"

namespace platform {

class DynamicItemList;
class DynamicWindow;
class TextMetrics;

enum class DynamicControlKind {
    StaticText,
    Button,
    Tree,
    Edit,
    NumberEdit,
    CheckBox,
    ComboBox,
    DropDownList,
    ListBox,
    RadioGroup,
    FileEdit
};

// A control of a script-built window: its part in the window's layout, and what the host that
// shows it reads from it and reports to it. The host calls only the virtual operations and the
// inline accessors, so that every change of the control's data is made by this library's code.
class DynamicControl {
public:
    // Flags every kind knows.
    static constexpr uint32_t kDisabled = 0x10;

    DynamicControl(DynamicWindow& owner, int32_t id, uint32_t flags)
        : owner(owner), id(id), flags(flags) {}
    DynamicControl(const DynamicControl&) = delete;
    DynamicControl& operator=(const DynamicControl&) = delete;
    virtual ~DynamicControl() = default;

    // ---- Layout ----

    // The width of the control's label; 0 when it has none.
    virtual int32_t LabelWidth(const TextMetrics& /*metrics*/) const { return 0; }
    virtual int32_t PreferredWidth(const TextMetrics& /*metrics*/) const { return 0; }
    virtual int32_t HeightForWidth(const TextMetrics& /*metrics*/, int32_t /*width*/) const {
        return 0;
    }
    // Places the control (and its label) in the client area.
    virtual void Move(int32_t x, int32_t width, int32_t y, int32_t height) {
        rect = {x, y, width, height};
    }
    // True places the control in the row of buttons below the others.
    virtual bool IsInButtonRow() const { return false; }
    // Called after every change of the client area's size.
    virtual void FitToClient(int32_t /*width*/, int32_t /*height*/) {}

    // ---- What the host shows and reports ----

    virtual DynamicControlKind GetKind() const = 0;
    // The text the control shows: the static text, the caption, the edited text.
    virtual const char* GetText() const { return ""; }
    // The label beside the control; empty when it has none.
    virtual const char* GetLabel() const { return ""; }
    // The user changed the text.
    virtual void TextChanged(const char* /*text*/) {}
    // The user clicked the control; false asks the window to close.
    virtual bool Clicked() { return true; }
    virtual bool IsChecked() const { return false; }
    virtual const DynamicItemList* GetItems() const { return nullptr; }
    // The number of the item the control has chosen.
    virtual int32_t GetNumber() const { return 0; }
    // The user chose the root item at the index.
    virtual void ItemChosen(int32_t /*index*/) {}
    // The user changed the selection of a list that allows several: one flag per root item.
    virtual void ItemsSelected(const bool* /*selected*/, int32_t /*count*/) {}
    // The lines of text the control shows at once.
    virtual int32_t GetLines() const { return 1; }

    int32_t GetId() const { return id; }
    uint32_t GetFlags() const { return flags; }
    bool IsDisabled() const { return (flags & kDisabled) != 0; }
    const DynamicRect& GetRect() const { return rect; }
    // Where the label goes; empty for a control without one.
    const DynamicRect& GetLabelRect() const { return labelRect; }

protected:
    DynamicWindow& Owner() const { return owner; }

    DynamicRect rect;
    DynamicRect labelRect;

private:
    DynamicWindow& owner;
    int32_t id;
    uint32_t flags;
};

}  // namespace platform
