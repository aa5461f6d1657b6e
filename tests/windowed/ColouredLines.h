#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "programs/windowed/OutputView.h"

// Each finished line of the view as "RRGGBB text", in the colour of its first piece.
inline std::vector<std::string> ColouredLines(const OutputView& view) {
    std::vector<std::string> lines;
    for (const auto& line : view.GetLog().GetLines()) {
        std::string text;
        line->AppendText(text);
        const OutputColour colour = line->GetPieces().at(0).GetColour();
        char rgb[8];
        snprintf(rgb, sizeof rgb, "%02X%02X%02X", RedOf(colour), GreenOf(colour), BlueOf(colour));
        lines.push_back(rgb + (" " + text));
    }
    return lines;
}
