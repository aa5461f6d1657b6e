#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "programs/windowed/OutputLine.h"
#include "programs/windowed/OutputTextItem.h"

// The size of all lines as last measured or laid out.
struct OutputExtent {
    int width = 0;   // of the widest line
    int height = 0;  // the sum of the line heights
};

// The lines of a log view, without the window: a capped list of finished lines of coloured
// pieces, oldest first, and the line being built. Finished lines can be stamped with the time,
// appended to a line file, saved, and read back one by one.
//
// A line is measured once, when it is first drawn after it came (Measure), and keeps its size
// and its place below the lines before it; the log keeps the sum of the heights and the widest
// width as lines come and go, so that a drawing of a log of many lines measures the new lines
// only and draws those it shows (Draw).
class OutputLog {
public:
    static constexpr int32_t kDefaultMaxLines = 200;

    // Adds the text to the line being built. Each LF ends a piece (and is dropped), each CR
    // becomes a blank. kDefaultOutputColour takes the link colour when a value is non-zero,
    // else the normal colour. With time stamps on, a line's first piece is the local time.
    void AddText(std::string_view text, OutputColour colour = kDefaultOutputColour,
                 int32_t value1 = 0, int32_t value2 = 0);
    void AddCharacter(char character, OutputColour colour = kDefaultOutputColour,
                      int32_t value1 = 0, int32_t value2 = 0);
    // "%ld" and "%le", independent of the locale.
    void AddNumber(int32_t number, OutputColour colour = kDefaultOutputColour, int32_t value1 = 0,
                   int32_t value2 = 0);
    void AddReal(double number, OutputColour colour = kDefaultOutputColour, int32_t value1 = 0,
                 int32_t value2 = 0);
    // Finishes the line being built (also an empty one), drops the oldest lines beyond the
    // maximum and appends the line to the line file when one is set (failures ignored).
    void NewLine();
    void Clear();

    // The maximum is n when n is above 1, else 2; surplus lines go at the next NewLine.
    void SetMaxLines(int32_t n);
    int32_t GetMaxLines() const { return maxLines; }
    void SetTimestamp(bool on) { timestamp = on; }
    void SetTextColour(OutputColour colour) { normalColour = colour; }
    // Each finished line is appended to this file; empty for none.
    void SetLineFile(std::string path) { lineFile = std::move(path); }

    int32_t GetLineCount() const { return static_cast<int32_t>(lines.size()); }
    const std::deque<std::unique_ptr<OutputLine>>& GetLines() const { return lines; }
    const std::vector<OutputTextItem>& GetPendingPieces() const { return pending; }

    // The line-by-line export: FirstLine, then NextLineText until it returns false.
    void FirstLine() { lineCursor = 0; }
    bool NextLineText(std::string& text);

    // Writes every line and CR LF to the file, replacing what it held; false on a file error.
    bool SaveToFile(const std::string& path) const;

    // Measures the lines that have no size yet on a canvas that draws nothing, and returns the
    // size of all lines.
    OutputExtent Measure(OutputCanvas& canvas);
    // Every line is measured anew at the next Measure, as after a change of the font.
    void ForgetSizes();
    // Draws the measured lines that reach into the band of the log from y = top to y = bottom
    // (both belonging to it), each at its place below the first line.
    void Draw(OutputCanvas& canvas, int top, int bottom);
    // Draws every line, oldest first, one below the other from y = 0, measuring each anew.
    OutputExtent LayOut(OutputCanvas& canvas);
    // The link piece under a point of the last drawing, on the lines drawn at its height.
    const OutputTextItem* HitTest(int x, int y) const;

private:
    static constexpr size_t kNoLine = static_cast<size_t>(-1);

    void AddPiece(std::string_view text, OutputColour colour, int32_t value1, int32_t value2);
    void AppendToLineFile(const OutputLine& line) const;
    void DropOldestLine();
    // Gives the line its place below the measured lines and counts it among them.
    void PlaceMeasuredLine(OutputLine& line);
    OutputExtent MeasuredExtent() const;
    // The first measured line that reaches down to the height y of the log (or beyond it).
    size_t FirstLineReaching(int64_t y) const;
    // The line's top below the first line.
    int64_t TopInLog(const OutputLine& line) const;

    std::deque<std::unique_ptr<OutputLine>> lines;
    // The first measuredLines lines have their size and place; the others came since.
    size_t measuredLines = 0;
    // Where the next measured line goes, on the scale of the measured lines' tops.
    int64_t measuredBottom = 0;
    int widestWidth = 0;
    // The widest line went; widestWidth is found anew at the next Measure.
    bool widestDropped = false;
    // The origin of the last drawing, where HitTest looks.
    int drawnOriginY = 0;
    std::vector<OutputTextItem> pending;
    bool timestamp = false;
    std::string lineFile;
    int32_t maxLines = kDefaultMaxLines;
    OutputColour normalColour = OutputRgb(0, 0, 0);
    OutputColour linkColour = OutputRgb(0, 128, 0);
    size_t lineCursor = kNoLine;
};
