/*
 * Holds an edit's text, which the host replaces as a whole through TextChanged; GetText and
 * GetValue both read that one string, while the width and line count stay as constructed and serve
 * the layout.
 */
#pragma once

#include <string>

#include "platform/gui/DynamicLabelledControl.h"

namespace platform {

// A labelled edit of a text; more than one line makes it a multi-line edit.
class DynamicEdit : public DynamicLabelledControl {
public:
    // A bit of the control's flags, which can be combined with kDisabled; readers find it through
    // GetFlags.
    static constexpr uint32_t kPassword = 2;

    DynamicEdit(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label,
                std::string text, int32_t width, int32_t lines)
        : DynamicLabelledControl(owner, id, flags, std::move(label)),
          text(std::move(text)),
          width(width),
          lines(lines) {}

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::Edit; }
    // The pointer is into the member, so it must not be kept across a TextChanged.
    const char* GetText() const override { return text.c_str(); }
    void TextChanged(const char* text) override { this->text = text; }
    int32_t GetLines() const override { return lines; }

    const std::string& GetValue() const { return text; }

private:
    std::string text;
    int32_t width;
    int32_t lines;
};

}  // namespace platform
