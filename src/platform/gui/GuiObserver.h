#pragma once

#include <cstdint>

namespace platform {

enum class GuiMessageIcon;

// How a probe clicks a tree item.
enum class GuiClick { Left, Double, Right };

// A key a probe presses.
enum class GuiKey { Tab, Enter, Down };

// A window, message box or menu as a probe sees it on the GUI thread: tests look at it and
// work it as a user would.
class GuiWindowProbe {
public:
    // Saves what the window shows as a PNG file; false when it could not be written.
    virtual bool SaveScreenshot(const char* path) = 0;
    // Clicks the first enabled button with the caption; false when there is none.
    virtual bool ClickButton(const char* caption) = 0;
    // Clicks the first tree item with the text at the item's centre, else the first list box
    // entry with it; false when there is none.
    virtual bool ClickItem(const char* text, GuiClick click) = 0;
    // Types the text into the n-th edit (from 0; a drop-down with an editable text counts as
    // one), replacing its text; false when there is none.
    virtual bool TypeText(int32_t index, const char* text) = 0;
    // Chooses the item with the text in the combo box or list box made for the control at the
    // index (a list box that allows several adds it to the selection); false when there is none.
    virtual bool SelectItem(int32_t controlIndex, const char* text) = 0;
    // True when the title is the text, or a label, button, item or the message of a message box
    // shows it.
    virtual bool ShowsText(const char* text) const = 0;
    // The geometry of the n-th child widget made for a control (x, y, width, height); false
    // when there is none.
    virtual bool GetControlGeometry(int32_t index, int32_t geometry[4]) const = 0;
    // True when the widget made for the control at the index shows the text as its value: a
    // static text or an edit its text as drawn (a password edit masks it), a drop-down its
    // current text, a list box its selected items joined by '|', a tree its current item, a
    // group of radio buttons the checked one's caption, a check box its caption while checked.
    virtual bool ControlShows(int32_t index, const char* text) const = 0;
    // The client area's place on the screen and its size (x, y, width, height), and the part of
    // the screen that windows may take.
    virtual void GetWindowGeometry(int32_t window[4], int32_t screen[4]) const = 0;
    // Presses the key, with Shift or without, on the window's focus widget (else the window).
    virtual void PressKey(GuiKey key, bool shift) = 0;
    // The index of the widget made for a control that is the window's focus widget (which has
    // the keyboard focus while the window is active); -1 for none.
    virtual int32_t FocusedControl() const = 0;
    // Clicks the left button at the point of the window (client coordinates), on what lies there.
    virtual void ClickAt(int32_t x, int32_t y) = 0;
    // The colour of the window's pixel as a screenshot shows it (0xRRGGBB); false outside it.
    virtual bool ReadPixel(int32_t x, int32_t y, uint32_t& rgb) const = 0;
    // How many pixels of the rectangle (client coordinates) a screenshot shows dark, as black
    // text leaves them: red, green and blue each below 0x60.
    virtual int32_t CountDarkPixels(int32_t x, int32_t y, int32_t width, int32_t height) const = 0;
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    // In a file chooser: chooses the file at the path and accepts it, as OK does; false when
    // the window is no file chooser.
    virtual bool ChooseFile(const char* path) = 0;
    // In a file chooser: true when OK would take the file at the path, as the chooser's folder
    // and name show it; false also when the window is no file chooser.
    virtual bool ChooserSelects(const char* path) const = 0;
    // In a file chooser: true when the list of file types it offers is the types, each as
    // shown, joined by '|'; false also when the window is no file chooser.
    virtual bool OffersFileTypes(const char* types) const = 0;
    // In a message box: its icon; false when the window is no message box.
    virtual bool GetMessageIcon(GuiMessageIcon& icon) const = 0;
    // Resizes the client area as dragging the frame does; a window of fixed size keeps its own.
    virtual void Resize(int32_t width, int32_t height) = 0;
    // Closes the window as its close box does.
    virtual void Close() = 0;

protected:
    ~GuiWindowProbe() = default;
};

// A popup menu while it is shown.
class GuiMenuProbe {
public:
    // Chooses the item with the caption as shown; false when there is none.
    virtual bool Choose(const char* caption) = 0;
    virtual void Dismiss() = 0;

protected:
    ~GuiMenuProbe() = default;
};

// Told of every window, message box and popup menu the host shows, on the GUI thread, once it
// is shown. Tests use it to work the windows; without an observer nothing is told.
class GuiObserver {
public:
    virtual void WindowShown(GuiWindowProbe& window) = 0;
    virtual void MenuShown(GuiMenuProbe& menu) = 0;

protected:
    ~GuiObserver() = default;
};

}  // namespace platform
