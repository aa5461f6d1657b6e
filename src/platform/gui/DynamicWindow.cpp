/*
 * Collects a window's controls, lays them out and runs the show. Each Add method goes through
 * Append, which numbers the control from one counter and gives it to the window, so the order of
 * the calls sets the ids as well as the order on screen. ShowAndWait hands the window to the host,
 * which calls back for the layout and attaches the site that EndShow needs. During Layout the
 * controls read the label column back from the window, so the column has to be final before they
 * are measured.
 */
#include "platform/gui/DynamicWindow.h"

#include <algorithm>

#include "platform/gui/DynamicButton.h"
#include "platform/gui/DynamicCheckBox.h"
#include "platform/gui/DynamicComboBox.h"
#include "platform/gui/DynamicEdit.h"
#include "platform/gui/DynamicFileEdit.h"
#include "platform/gui/DynamicListBox.h"
#include "platform/gui/DynamicNumberEdit.h"
#include "platform/gui/DynamicRadioGroup.h"
#include "platform/gui/DynamicStatic.h"
#include "platform/gui/DynamicTree.h"
#include "platform/gui/DynamicWindowSite.h"
#include "platform/gui/GuiHost.h"
#include "platform/gui/TextMetrics.h"

namespace platform {

namespace {

// Pixels around and between the controls.
constexpr int32_t kMargin = 5;
// The smallest gap between two buttons; Layout widens it when the content is wider than the row.
constexpr int32_t kButtonGap = 5;
constexpr int32_t kMinimumContentWidth = 100;
constexpr int32_t kLabelColumnGap = 10;

// The row of buttons below the other controls.
struct ButtonRow {
    int32_t count = 0;
    // The widest button's width, which all buttons of the row get.
    int32_t width = 0;
    int32_t height = 0;
    int32_t gap = kButtonGap;
};

}  // namespace

DynamicWindow::~DynamicWindow() = default;

void DynamicWindow::SetPosition(int32_t x, int32_t y, int32_t width, int32_t height) {
    position = {x, y, width, height};
    // The flag, not the values, tells that a position was given, so a rectangle of zeros counts
    // too.
    hasPosition = true;
}

// Defined in this source file, so only code here can instantiate it, AppendLabelled included.
template <class Control, class... Arguments>
Control& DynamicWindow::Append(uint32_t flags, Arguments&&... arguments) {
    auto control = std::make_unique<Control>(*this, nextControlId++, flags,
                                             std::forward<Arguments>(arguments)...);
    // The reference stays valid while the vector grows, because the vector moves the owning
    // pointers and not the controls.
    Control& added = *control;
    controls.push_back(std::move(control));
    return added;
}

DynamicStatic& DynamicWindow::AddStatic(std::string text, uint32_t flags) {
    return Append<DynamicStatic>(flags, std::move(text));
}

DynamicButton& DynamicWindow::AddButton(DynamicButtonAction& action, uint32_t flags) {
    return Append<DynamicButton>(flags, action);
}

// The tree keeps a reference to the items, so the list must outlive the window's controls.
DynamicTree& DynamicWindow::AddTree(const DynamicItemList& items, int32_t width, int32_t height,
                                    uint32_t flags) {
    return Append<DynamicTree>(flags, items, width, height);
}

DynamicEdit& DynamicWindow::AddEdit(std::string label, std::string text, int32_t width,
                                    uint32_t flags, int32_t lines) {
    return AppendLabelled<DynamicEdit>(flags, std::move(label), std::move(text), width, lines);
}

DynamicFileEdit& DynamicWindow::AddFileEdit(std::string label, std::string text, int32_t width,
                                            std::string extension, std::string description,
                                            uint32_t flags) {
    DynamicFileEdit& added =
        AppendLabelled<DynamicFileEdit>(flags, std::move(label), std::move(text), width,
                                        std::move(extension), std::move(description));
    // The button takes the id after the edit's.
    ++nextControlId;
    return added;
}

DynamicNumberEdit& DynamicWindow::AddNumberEdit(std::string label, int32_t value, int32_t digits,
                                                uint32_t flags) {
    return AppendLabelled<DynamicNumberEdit>(flags, std::move(label), value, digits);
}

DynamicComboBox& DynamicWindow::AddComboBox(std::string label, std::string text,
                                            const DynamicItemList& items, int32_t width,
                                            uint32_t flags) {
    return AppendLabelled<DynamicComboBox>(flags, std::move(label), items, width, std::move(text),
                                           0, true);
}

DynamicComboBox& DynamicWindow::AddDropDownList(std::string label, int32_t number,
                                                const DynamicItemList& items, int32_t width,
                                                uint32_t flags) {
    return AppendLabelled<DynamicComboBox>(flags, std::move(label), items, width, std::string(),
                                           number, false);
}

DynamicListBox& DynamicWindow::AddListBox(std::string label, int32_t number,
                                          const DynamicItemList& items, int32_t width,
                                          int32_t lines, uint32_t flags) {
    return AppendLabelled<DynamicListBox>(flags, std::move(label), number, items, width, lines);
}

DynamicRadioGroup& DynamicWindow::AddRadioGroup(std::string label, int32_t number,
                                                const DynamicItemList& items, uint32_t flags) {
    return AppendLabelled<DynamicRadioGroup>(flags, std::move(label), number, items);
}

DynamicCheckBox& DynamicWindow::AddCheckBox(std::string text, bool checked, uint32_t flags) {
    return Append<DynamicCheckBox>(flags, std::move(text), checked);
}

int32_t DynamicWindow::ShowAndWait(GuiHost& host, const GuiShowOwner& owner) {
    // Set before the call so that handlers running during the show can reach both, and cleared
    // after it because neither is kept beyond the show.
    this->host = &host;
    this->owner = &owner;
    const int32_t code = host.ShowWindow(*this, owner);
    this->host = nullptr;
    this->owner = nullptr;
    return code;
}

void DynamicWindow::EndShow() {
    // Without an attached site there is no show to end, and the call does nothing.
    if (site != nullptr) {
        site->EndShow();
    }
}

// Works in passes whose order matters: button sizes, label column, content width, then the placing
// of the controls. Each run starts afresh, so the window can be laid out again for another client
// width.
DynamicSize DynamicWindow::Layout(const TextMetrics& metrics, int32_t clientWidth) {
    labelColumnWidth = 0;
    ButtonRow buttons;
    for (const auto& control : controls) {
        if (control->IsInButtonRow()) {
            const int32_t width = control->PreferredWidth(metrics);
            ++buttons.count;
            buttons.height = control->HeightForWidth(metrics, width);
            buttons.width = std::max(buttons.width, width);
        }
    }
    int32_t contentWidth = kMinimumContentWidth;
    if (buttons.count > 0) {
        contentWidth = std::max(contentWidth,
                                buttons.count * buttons.width + (buttons.count - 1) * kButtonGap);
    }
    // Has to finish before the next loop, since labelled controls add the column to their
    // preferred width.
    for (const auto& control : controls) {
        labelColumnWidth = std::max(labelColumnWidth, control->LabelWidth(metrics));
    }
    // Without any label text the column stays 0 and the controls get no gap on their left.
    if (labelColumnWidth > 0) {
        labelColumnWidth += kLabelColumnGap;
    }
    for (const auto& control : controls) {
        if (!control->IsInButtonRow()) {
            contentWidth = std::max(contentWidth, control->PreferredWidth(metrics));
        }
    }
    // The gap is fixed before the content widens to the client area.
    if (buttons.count > 1) {
        // Spreads the buttons over the content: at a width of 300, three buttons of 80 leave 60
        // pixels, so two gaps of 30. The content is at least as wide as the row with its smallest
        // gaps, so the result is never below kButtonGap. A single button has no gap and would
        // divide by zero.
        buttons.gap = (contentWidth - buttons.count * buttons.width) / (buttons.count - 1);
    }
    // A client area narrower than the content does not shrink it; the returned size is then wider
    // than the client area.
    contentWidth = std::max(contentWidth, clientWidth);

    // The top of the next control. Heights of 20 and 30 place controls at 5 and 30 and leave y at
    // 65; a button row 25 high then starts at 70, and the returned height is 100.
    int32_t y = kMargin;
    for (const auto& control : controls) {
        if (!control->IsInButtonRow()) {
            // Measured at the final width, because the height of a wrapped text depends on it.
            const int32_t height = control->HeightForWidth(metrics, contentWidth);
            control->Move(kMargin, contentWidth, y, height);
            y += height + kMargin;
        }
    }
    if (buttons.count > 0) {
        y += kMargin;
        int32_t x = kMargin;
        for (const auto& control : controls) {
            if (control->IsInButtonRow()) {
                control->Move(x, buttons.width, y, buttons.height);
                x += buttons.width + buttons.gap;
            }
        }
        y += buttons.height;
    }
    return {contentWidth + 2 * kMargin, y + kMargin};
}

// Filling trees also store this size, so a later Layout puts them back over the same area.
void DynamicWindow::FitToClient(int32_t width, int32_t height) {
    for (const auto& control : controls) {
        control->FitToClient(width, height);
    }
}

}  // namespace platform
