/*
 * Sets up a one-line edit for a file name and widens it by the browse button and the gap before
 * it.
 */
#include "platform/gui/DynamicFileEdit.h"

#include "platform/gui/TextMetrics.h"

namespace platform {

DynamicFileEdit::DynamicFileEdit(DynamicWindow& owner, int32_t id, uint32_t flags,
                                 std::string label, std::string text, int32_t width,
                                 std::string extension, std::string description)
    : DynamicEdit(owner, id, flags, std::move(label), std::move(text), width, 1),
      extension(std::move(extension)),
      description(std::move(description)) {
    // The parameters hide the members here and have been moved from, hence this->. An extension
    // "txt" gives "txt files".
    if (this->description.empty()) {
        this->description = this->extension + " files";
    }
}

int32_t DynamicFileEdit::PreferredWidth(const TextMetrics& metrics) const {
    return DynamicEdit::PreferredWidth(metrics) + ButtonWidth(metrics) + kButtonGap;
}

}  // namespace platform
