#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/DynamicLabelledControl.h"

namespace platform {

// A labelled one-line edit of a whole number, wide enough for the given number of digits.
class DynamicNumberEdit : public DynamicLabelledControl {
public:
    DynamicNumberEdit(DynamicWindow& owner, int32_t id, uint32_t flags, std::string label,
                      int32_t value, int32_t digits)
        : DynamicLabelledControl(owner, id, flags, std::move(label)),
          value(value),
          digits(digits),
          text(std::to_string(value)) {}

    int32_t PreferredWidth(const TextMetrics& metrics) const override;
    int32_t HeightForWidth(const TextMetrics& metrics, int32_t width) const override;
    DynamicControlKind GetKind() const override { return DynamicControlKind::NumberEdit; }
    const char* GetText() const override { return text.c_str(); }
    // The value is the text's leading number as atol reads it (0 for an empty text); a text
    // that atol would give another number for ("2E3", "1.5", a number beyond 32 bits, no
    // number) leaves the value as it was, never changed to a cut one.
    void TextChanged(const char* text) override;

    int32_t GetValue() const { return value; }

private:
    int32_t value;
    int32_t digits;
    std::string text;
};

}  // namespace platform
