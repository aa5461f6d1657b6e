#pragma once

#include <string>

#include "platform/gui/DynamicEdit.h"
#include "platform/gui/TextMetrics.h"

namespace platform {

// A labelled edit of a file name with a "..." button at its right end, which opens a file
// chooser at the edited name; the chosen path replaces the text. The control's place covers
// the edit and the button.
class DynamicFileEdit : public DynamicEdit {
public:
    static constexpr const char* kBrowseCaption = "...";
    static constexpr const char* kAllFilesDescription = "All files";
    // The room the button takes beside its caption, and the gap between edit and button.
    static constexpr int32_t kButtonMargin = 20;
    static constexpr int32_t kButtonGap = 5;

    // Without a description the files are described as the extension followed by " files".
    // Any flag makes the chooser one for saving.
    DynamicFileEdit(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label,
                    std::string text, int32_t width, std::string extension,
                    std::string description);

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::FileEdit; }

    const std::string& GetExtension() const { return extension; }
    const std::string& GetDescription() const { return description; }
    bool IsForSaving() const { return GetFlags() != 0; }
    // The button's width: its caption and the margin around it. Inline, because the window
    // library places the button without linking the layout code.
    static int32_t ButtonWidth(const TextMetrics& metrics) {
        return metrics.TextWidth(kBrowseCaption) + kButtonMargin;
    }

private:
    std::string extension;
    std::string description;
};

}  // namespace platform
