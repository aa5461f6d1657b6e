#pragma once

#include "foundation/TextString.h"

// A message text with numbered markers, "*1*" to "*10*", that are replaced by values when the
// message is issued.
class ParameterText {
public:
    explicit ParameterText(const char* text);

    const TextString& Assign(const char* text);
    const TextString& GetText() const { return text; }

    // Replaces every occurrence of marker k by value; true when there was one.
    bool ReplaceParameter(int k, const char* value);

    // Replaces marker k by value k for every value that is given; the marker of a null value
    // stays in the text.
    const TextString& FillParameters(const char* p1 = nullptr, const char* p2 = nullptr,
                                     const char* p3 = nullptr, const char* p4 = nullptr,
                                     const char* p5 = nullptr, const char* p6 = nullptr,
                                     const char* p7 = nullptr, const char* p8 = nullptr,
                                     const char* p9 = nullptr, const char* p10 = nullptr);

private:
    TextString text;
    char openMarker = '*';
    char closeMarker = '*';
};
