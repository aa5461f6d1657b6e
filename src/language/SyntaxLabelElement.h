#pragma once

#include <cstdint>

#include "language/SyntaxElement.h"

// "<local-N>" in a line (a label local to the alternative's level) or <label> (a named
// procedure label).
class SyntaxLabelElement : public SyntaxElement {
public:
    // A local label with its number.
    explicit SyntaxLabelElement(int32_t localNumber)
        : SyntaxElement(Kind::Label), localNumber(localNumber), named(0) {}
    // A named label.
    SyntaxLabelElement() : SyntaxElement(Kind::Label), localNumber(0), named(1) {}

    int32_t GetLocalNumber() const { return localNumber; }
    bool IsNamed() const { return named != 0; }

private:
    int32_t localNumber;
    uint8_t named;
};
