#pragma once

#include <cstdint>
#include <memory>

#include "documents/DocRangeMark.h"
#include "foundation/TextString.h"

// A font change: colour, size and face, each set or not. All font ends are alike.
class DocFont final : public DocRangeMark {
public:
    explicit DocFont(int role);

    // Reads the first three pairs of characters as hexadecimal red, green and blue; a pair
    // that does not begin with a hexadecimal digit gives 0, the rest of the text is ignored.
    void SetColorText(const char* text);
    // Clamps each part to 0..255.
    void SetColor(int32_t red, int32_t green, int32_t blue);
    // Clamps to 1..7; a font without a size keeps 0.
    void SetSize(int32_t size);
    void SetFace(const char* face) { this->face.Assign(face); }

    bool IsColorSet() const { return colorSet != 0; }
    bool IsSizeSet() const { return size != 0; }
    bool HasFace() const { return face.IsNotEmpty(); }

    // Six upper-case hexadecimal digits RRGGBB.
    const char* GetColorText() const { return colorText.GetText(); }
    const char* GetFace() const { return face.GetText(); }
    int32_t GetRed() const { return red; }
    int32_t GetGreen() const { return green; }
    int32_t GetBlue() const { return blue; }
    int32_t GetSize() const { return size; }

    std::unique_ptr<DocElement> MakeEndMark() const override {
        return std::make_unique<DocFont>(DocRole::kEnd);
    }
    std::unique_ptr<DocElement> Clone() const override;

private:
    TextString colorText;
    TextString face;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    uint8_t colorSet = 0;
    int32_t size = 0;
};
