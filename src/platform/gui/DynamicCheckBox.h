/*
 * Keeps a check box's text and state; the host reports a click through Clicked and reads the new
 * state through IsChecked.
 */
#pragma once

#include <string>

#include "platform/gui/DynamicControl.h"

namespace platform {

// A check box; each click turns its flag over.
class DynamicCheckBox : public DynamicControl {
public:
    DynamicCheckBox(DynamicWindow& owner, int32_t id, uint32_t flags, std::string text,
                    bool checked)
        : DynamicControl(owner, id, flags), text(std::move(text)), checked(checked) {}

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::CheckBox; }
    const char* GetText() const override { return text.c_str(); }
    // Must be called once per click, since a second call turns the flag back. The result is true
    // because a check box never closes the window.
    bool Clicked() override {
        checked = !checked;
        return true;
    }
    bool IsChecked() const override { return checked; }

private:
    std::string text;
    bool checked;
};

}  // namespace platform
