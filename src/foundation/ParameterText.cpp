/*
 * Fills the numbered markers of a message text with values. Each marker number gets its own pass,
 * which works on a copy of the text and stores it back when something was replaced. Filling uses
 * the markers up, so the message has to be assigned again before it can take other values.
 */
#include "foundation/ParameterText.h"

#include <cstdio>
#include <cstring>
#include <string>

ParameterText::ParameterText(const char* text) : text(text) {}

const TextString& ParameterText::Assign(const char* text) {
    this->text = text;
    return this->text;
}

// The text is scanned from its end towards its start, so a value put in is never scanned again.
bool ParameterText::ReplaceParameter(int k, const char* value) {
    char marker[32];
    int markerLength = std::snprintf(marker, sizeof marker, "%c%d%c", openMarker, k, closeMarker);
    std::string expanded(text.GetText(), static_cast<size_t>(text.GetLength()));
    // Besides refusing a null value, this keeps the unsigned subtraction below from wrapping when
    // the text is shorter than the marker.
    if (value == nullptr || markerLength <= 0 ||
        expanded.size() < static_cast<size_t>(markerLength)) {
        return false;
    }
    size_t valueLength = std::strlen(value);
    bool replaced = false;
    // With "a*1*" the start is 4 - 3 + 1 = 2, and the decrement in the test makes 1 the first
    // offset compared.
    for (size_t position = expanded.size() - static_cast<size_t>(markerLength) + 1;
         position-- > 0;) {
        if (expanded.compare(position, static_cast<size_t>(markerLength), marker) == 0) {
            expanded.replace(position, static_cast<size_t>(markerLength), value, valueLength);
            replaced = true;
        }
    }
    if (replaced) {
        text.AssignBytes(expanded.data(), static_cast<int>(expanded.size()));
    }
    return replaced;
}

const TextString& ParameterText::FillParameters(const char* p1, const char* p2, const char* p3,
                                                const char* p4, const char* p5, const char* p6,
                                                const char* p7, const char* p8, const char* p9,
                                                const char* p10) {
    const char* values[] = {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10};
    // Value 1 is already in the text when marker 2 is looked for.
    for (int k = 1; k <= 10; ++k) {
        if (values[k - 1] != nullptr) {
            ReplaceParameter(k, values[k - 1]);
        }
    }
    return text;
}
