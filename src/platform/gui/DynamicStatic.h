#pragma once

#include <string>

#include "platform/gui/DynamicControl.h"

namespace platform {

// A static text, cut into lines word by word to fit the window's width.
class DynamicStatic : public DynamicControl {
public:
    static constexpr uint32_t kCentred = 1;
    static constexpr int32_t kPreferredWidth = 300;

    DynamicStatic(DynamicWindow& owner, int32_t id, uint32_t flags, std::string text)
        : DynamicControl(owner, id, flags), text(std::move(text)) {}

    int32_t PreferredWidth(const TextMetrics& /*metrics*/) const override {
        return kPreferredWidth;
    }
    // One text height per line: a line ends at a line feed, or after the word that makes it
    // wider than the width less 30.
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::StaticText; }
    const char* GetText() const override { return text.c_str(); }

    int32_t CountLines(const TextMetrics& metrics, int32_t width) const;

private:
    std::string text;
};

}  // namespace platform
