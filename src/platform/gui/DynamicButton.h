/*
 * Joins a control to the action it runs: the caption is copied once at construction, so layout and
 * host keep seeing that text, while each click goes to the action and its result back to the host.
 */
#pragma once

#include <string>

#include "platform/gui/DynamicButtonAction.h"
#include "platform/gui/DynamicControl.h"

namespace platform {

// A push button that runs its action; in the button row with kInButtonRow.
class DynamicButton : public DynamicControl {
public:
    static constexpr uint32_t kInButtonRow = 4;
    static constexpr uint32_t kDefault = 8;

    DynamicButton(DynamicWindow& owner, int32_t id, uint32_t flags, DynamicButtonAction& action)
        : DynamicControl(owner, id, flags), action(action), caption(action.GetCaption()) {}

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    bool IsInButtonRow() const override { return (GetFlags() & kInButtonRow) != 0; }
    DynamicControlKind GetKind() const override { return DynamicControlKind::Button; }
    const char* GetText() const override { return caption.c_str(); }
    bool Clicked() override { return action.Perform(); }

private:
    // Held by reference and not owned, so the action must outlive the button.
    DynamicButtonAction& action;
    std::string caption;
};

}  // namespace platform
