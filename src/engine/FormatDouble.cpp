/*
 * Delegates to FormatDoubleText, where -1 places asks for the shortest form.
 */
#include "engine/FormatDouble.h"

#include "datastores/FormatDoubleText.h"

void FormatDouble(double value, TextString& text) {
    constexpr int kRecordSize = 50;
    FormatDoubleText(value, text, kRecordSize, -1, false, true);
}
