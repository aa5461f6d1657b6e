/*
 * Keeps a finished line's pieces by value and lets outside code read them but not change them.
 */
#pragma once

#include <string>
#include <vector>

#include "programs/windowed/OutputItem.h"
#include "programs/windowed/OutputTextItem.h"

// One finished log line: its pieces, drawn left to right.
class OutputLine final : public OutputItem {
public:
    explicit OutputLine(std::vector<OutputTextItem> pieces) : pieces(std::move(pieces)) {}

    void Layout(OutputCanvas& canvas, int y) override;
    void Measure(OutputCanvas& canvas) override;
    void Write(std::string& out) const override;
    void AppendText(std::string& text) const override;
    // The result points into this line's pieces, so it must not be used after the line is gone.
    const OutputTextItem* HitTest(int x, int y) const override;

    const std::vector<OutputTextItem>& GetPieces() const { return pieces; }

private:
    std::vector<OutputTextItem> pieces;
};
