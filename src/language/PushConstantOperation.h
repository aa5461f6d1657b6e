#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "language/ProgramValue.h"
#include "language/SemanticProcedure.h"

// Pushes a constant: a number or level number (type 1) or a text (type 2).
class PushConstantOperation : public SemanticProcedure {
public:
    PushConstantOperation(int32_t type, const TextString& text);
    PushConstantOperation(int32_t type, TextString&& text);

    void Execute(ProgramLanguageCode& program) override;
    TextString GetName() const override;
    int32_t GetType() const { return type; }
    const TextString& GetText() const { return text; }
    // The text is the ordinary form of a whole number (see ProgramValue::HasNumber).
    bool HasNumber() const { return hasNumber; }
    // That number; 0 when the text is no such number.
    double GetNumber() const { return number; }
    // Makes the value, just pushed with the constant's type, stand for the constant.
    void Fill(ProgramValue& value) const {
        if (hasNumber) {
            value.ShareConstantNumber(text, number);
        } else {
            value.ShareConstantText(text);
        }
    }

private:
    int32_t type;
    TextString text;
    // The reading of a whole number in its ordinary form, made once at translation.
    bool hasNumber = false;
    double number = 0.0;
};
