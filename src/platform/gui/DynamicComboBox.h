#pragma once

#include <string>

#include "platform/gui/DynamicChoiceControl.h"

namespace platform {

// An editable combo box: the items' texts are the choices, and the text is the one chosen or
// typed. As a drop-down list (not editable) it keeps the chosen item's number instead.
class DynamicComboBox : public DynamicChoiceControl {
public:
    DynamicComboBox(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label,
                    const DynamicItemList& items, int32_t width, std::string text, int32_t number,
                    bool editable)
        : DynamicChoiceControl(owner, id, flags, std::move(label), items, number),
          width(width),
          text(std::move(text)),
          editable(editable) {}

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    DynamicControlKind GetKind() const override {
        return editable ? DynamicControlKind::ComboBox : DynamicControlKind::DropDownList;
    }
    const char* GetText() const override { return text.c_str(); }
    void TextChanged(const char* text) override { this->text = text; }
    void ItemChosen(int32_t index) override;

    const std::string& GetTextValue() const { return text; }

private:
    int32_t width;
    std::string text;
    bool editable;
};

}  // namespace platform
