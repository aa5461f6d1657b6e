#pragma once

class UiMenu;

// A window of the windowing layer, as far as national texts reach it: its menu bar and its place
// in a multiple-document frame (a child window's parent is the frame's client area, whose parent
// is the frame).
class UiWindow {
public:
    virtual ~UiWindow() = default;

    // The menu bar, or null when the window has none.
    virtual UiMenu* GetMenuBar() = 0;
    virtual void RedrawMenuBar() = 0;

    virtual UiWindow* GetParent() = 0;
    // Of a multiple-document frame: the active child window, or null.
    virtual UiWindow* GetActiveChild() = 0;
    virtual bool IsMaximized() const = 0;
};
