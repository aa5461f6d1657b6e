#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/DynamicControl.h"
#include "platform/gui/DynamicRect.h"

namespace platform {

class DynamicButton;
class DynamicButtonAction;
class DynamicCheckBox;
class DynamicComboBox;
class DynamicEdit;
class DynamicFileEdit;
class DynamicItem;
class DynamicItemList;
class DynamicListBox;
class DynamicNumberEdit;
class DynamicPopupMenu;
class DynamicRadioGroup;
class DynamicStatic;
class DynamicTree;
class DynamicWindowSite;
class GuiHost;
class GuiShowOwner;

struct DynamicSize {
    int32_t width = 0;
    int32_t height = 0;
};

// A window whose controls a statement adds one by one. It lays them out by itself (one column
// of full-width controls, an optional row of buttons below), and a show lasts until the window
// is closed (close box, a button whose action returns false) or a handler ends it.
//
// The host calls the virtual operations and the inline accessors only, on its GUI thread, while
// the thread that asked for the show waits.
class DynamicWindow {
public:
    static constexpr int32_t kFirstControlId = 32000;

    // Mode 0 gives a resizable window, any other a fixed dialog-like frame.
    explicit DynamicWindow(int32_t creationMode = 0) : creationMode(creationMode) {}
    DynamicWindow(const DynamicWindow&) = delete;
    DynamicWindow& operator=(const DynamicWindow&) = delete;
    virtual ~DynamicWindow();

    void SetTitle(std::string text) { title = std::move(text); }
    void SetCentred() { centred = true; }
    void SetPosition(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetPosition(const DynamicRect& rectangle) {
        SetPosition(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    }

    DynamicStatic& AddStatic(std::string text, uint32_t flags);
    DynamicButton& AddButton(DynamicButtonAction& action, uint32_t flags);
    DynamicTree& AddTree(const DynamicItemList& items, int32_t width, int32_t height,
                         uint32_t flags);
    DynamicEdit& AddEdit(std::string label, std::string text, int32_t width, uint32_t flags,
                         int32_t lines);
    // An edit of a file name with a button that opens a file chooser.
    DynamicFileEdit& AddFileEdit(std::string label, std::string text, int32_t width,
                                 std::string extension, std::string description, uint32_t flags);
    DynamicNumberEdit& AddNumberEdit(std::string label, int32_t value, int32_t digits,
                                     uint32_t flags);
    DynamicCheckBox& AddCheckBox(std::string text, bool checked, uint32_t flags);
    DynamicComboBox& AddComboBox(std::string label, std::string text, const DynamicItemList& items,
                                 int32_t width, uint32_t flags);
    DynamicComboBox& AddDropDownList(std::string label, int32_t number,
                                     const DynamicItemList& items, int32_t width, uint32_t flags);
    DynamicListBox& AddListBox(std::string label, int32_t number, const DynamicItemList& items,
                               int32_t width, int32_t lines, uint32_t flags);
    DynamicRadioGroup& AddRadioGroup(std::string label, int32_t number,
                                     const DynamicItemList& items, uint32_t flags);

    // Shows the window of the owner's run through the host and waits until the show ends; the
    // result code.
    int32_t ShowAndWait(GuiHost& host, const GuiShowOwner& owner);
    // Ends the show from a handler of the window.
    void EndShow();

    // ---- Called by the host ----

    // Lays the controls out for a client area of the given width and returns the client size
    // the window takes.
    virtual DynamicSize Layout(const TextMetrics& metrics, int32_t clientWidth);
    // After every change of the client area's size.
    virtual void FitToClient(int32_t width, int32_t height);
    virtual void ItemClicked(DynamicItem& /*item*/) {}
    // The menu a right click on the item opens, kept by the window until the next right click
    // or the end of the window; null for none. The host opens it as a part of the show, without
    // a loop of its own, and reports a chosen entry with ItemMenuChosen while the show lasts.
    virtual const DynamicPopupMenu* ItemMenu(DynamicItem& /*item*/) { return nullptr; }
    virtual void ItemMenuChosen(DynamicItem& /*item*/, int32_t /*commandId*/) {}
    virtual void ItemDoubleClicked(DynamicItem& /*item*/) {}
    // The host's side while the window is shown; null otherwise.
    virtual void AttachSite(DynamicWindowSite* site) { this->site = site; }

    const std::string& GetTitle() const { return title; }
    bool IsCentred() const { return centred; }
    int32_t GetCreationMode() const { return creationMode; }
    // The frame's place and size when a setter gave them; null for the host's default.
    const DynamicRect* GetPosition() const { return hasPosition ? &position : nullptr; }
    const std::vector<std::unique_ptr<DynamicControl>>& GetControls() const { return controls; }
    int32_t GetLabelColumnWidth() const { return labelColumnWidth; }
    int32_t GetResultCode() const { return resultCode; }
    void SetResultCode(int32_t code) { resultCode = code; }

protected:
    // The host and the owner of the current show; null outside a show.
    GuiHost* GetHost() const { return host; }
    const GuiShowOwner* GetShowOwner() const { return owner; }

private:
    template <class Control, class... Arguments>
    Control& Append(uint32_t flags, Arguments&&... arguments);
    // A labelled control's label takes a control id of its own, before the control's.
    template <class Control, class... Arguments>
    Control& AppendLabelled(uint32_t flags, Arguments&&... arguments) {
        ++nextControlId;
        return Append<Control>(flags, std::forward<Arguments>(arguments)...);
    }

    int32_t creationMode;
    std::string title;
    bool centred = false;
    bool hasPosition = false;
    DynamicRect position;
    int32_t resultCode = 0;
    int32_t nextControlId = kFirstControlId;
    int32_t labelColumnWidth = 0;
    std::vector<std::unique_ptr<DynamicControl>> controls;
    GuiHost* host = nullptr;
    const GuiShowOwner* owner = nullptr;
    DynamicWindowSite* site = nullptr;
};

}  // namespace platform
