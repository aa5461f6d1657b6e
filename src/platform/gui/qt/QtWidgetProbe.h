/*
 * Lets an observer operate and inspect one top-level widget. It owns nothing: both members are
 * references, so the widget and the vector must outlive it, as they do when QtWindowFrame makes a
 * probe on the stack around a single WindowShown call.
 */
#pragma once

#include <QWidget>
#include <vector>

#include "platform/gui/GuiObserver.h"

namespace platform {

// A probe over a top-level widget and the widgets made for its controls.
class QtWidgetProbe final : public GuiWindowProbe {
public:
    QtWidgetProbe(QWidget& top, const std::vector<QWidget*>& controls)
        : top(top), controls(controls) {}

    bool SaveScreenshot(const char* path) override;
    bool ClickButton(const char* caption) override;
    bool ClickItem(const char* text, GuiClick click) override;
    bool TypeText(int32_t index, const char* text) override;
    bool SelectItem(int32_t controlIndex, const char* text) override;
    bool ShowsText(const char* text) const override;
    bool GetControlGeometry(int32_t index, int32_t geometry[4]) const override;
    bool ControlShows(int32_t index, const char* text) const override;
    void GetWindowGeometry(int32_t window[4], int32_t screen[4]) const override;
    void PressKey(GuiKey key, bool shift) override;
    int32_t FocusedControl() const override;
    void ClickAt(int32_t x, int32_t y) override;
    bool ReadPixel(int32_t x, int32_t y, uint32_t& rgb) const override;
    int32_t CountDarkPixels(int32_t x, int32_t y, int32_t width, int32_t height) const override;
    // The client area is the widget itself, without the title bar and borders the window system
    // adds.
    int32_t ClientWidth() const override { return top.width(); }
    int32_t ClientHeight() const override { return top.height(); }
    // Choosing and checking files works only when `top` is a QFileDialog; for another widget these
    // three return false.
    bool ChooseFile(const char* path) override;
    bool ChooserSelects(const char* path) const override;
    bool OffersFileTypes(const char* types) const override;
    bool GetMessageIcon(GuiMessageIcon& icon) const override;
    void Resize(int32_t width, int32_t height) override;
    void Close() override { top.close(); }

private:
    QWidget& top;
    const std::vector<QWidget*>& controls;
};

}  // namespace platform
