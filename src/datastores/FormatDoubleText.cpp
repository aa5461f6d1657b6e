#include "datastores/FormatDoubleText.h"

#include <algorithm>

void FormatDoubleText(double value, TextString& output, int outputSize, int decimals,
                      bool keepPoint, bool keepLeadingZero) {
    // With the point forced, the full text keeps every point it has; whether the copied part
    // keeps or gains one is decided below, after the cut to the output size.
    output.AssignDouble(value, decimals, true, keepLeadingZero);
    const int capacity = std::max(outputSize - 2, 0);
    if (output.GetLength() > capacity) {
        output.SetLength(capacity, true);
    }
    const bool hasPoint = output.Find('.') >= 0;
    if (keepPoint && !hasPoint && output.GetLength() + 2 <= outputSize) {
        output.AppendChar('.');
    } else if (!keepPoint && hasPoint && output.GetLastChar() == '.') {
        output.DeleteRight(1);
    }
}
