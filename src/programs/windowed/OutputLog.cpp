/*
 * Gathers text as pieces in pending, turns them into a line at NewLine, and drops the oldest lines
 * beyond the cap. Measure later gives the new lines a size and a place, and Draw and HitTest
 * search only the lines measured so far. The tops lie on a running scale that is not renumbered
 * when old lines go, so they are read relative to the first line's top.
 */
#include "programs/windowed/OutputLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <string>

#include "foundation/TimeStamp.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/ReplaceFileContents.h"
#include "platform/files/WriteAll.h"
#include "programs/windowed/OutputCanvas.h"

void OutputLog::AddText(std::string_view text, OutputColour colour, int32_t value1,
                        int32_t value2) {
    // An empty pending list marks the start of a line. The stamp carries the caller's values, so
    // it is a link too when one of them is non-zero, though in the normal colour.
    if (timestamp && pending.empty()) {
        std::string stamp = TimeStamp().Format('-', ':', true);
        stamp += ' ';
        AddPiece(stamp, normalColour, value1, value2);
    }
    if (colour == kDefaultOutputColour) {
        colour = (value1 != 0 || value2 != 0) ? linkColour : normalColour;
    }
    for (;;) {
        // "a\nb" adds the pieces "a" and "b" to the same pending line, and a text that ends in LF
        // adds an empty last piece. Without an LF, npos as the length takes the whole rest.
        const size_t lineFeed = text.find('\n');
        AddPiece(text.substr(0, lineFeed), colour, value1, value2);
        if (lineFeed == std::string_view::npos) {
            return;
        }
        text.remove_prefix(lineFeed + 1);
    }
}

void OutputLog::AddPiece(std::string_view text, OutputColour colour, int32_t value1,
                         int32_t value2) {
    std::string pieceText(text);
    std::replace(pieceText.begin(), pieceText.end(), '\r', ' ');
    pending.emplace_back(std::move(pieceText), colour, value1, value2);
}

void OutputLog::AddCharacter(char character, OutputColour colour, int32_t value1, int32_t value2) {
    AddText(std::string_view(&character, 1), colour, value1, value2);
}

void OutputLog::AddNumber(int32_t number, OutputColour colour, int32_t value1, int32_t value2) {
    // The longest value, -2147483648, takes 11 characters.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    AddText(std::string_view(digits, end - digits), colour, value1, value2);
}

void OutputLog::AddReal(double number, OutputColour colour, int32_t value1, int32_t value2) {
    char digits[40];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::scientific, 6).ptr;
    AddText(std::string_view(digits, end - digits), colour, value1, value2);
}

void OutputLog::NewLine() {
    lines.push_back(std::make_unique<OutputLine>(std::move(pending)));
    pending.clear();
    // Ends an export in progress, since dropping old lines below would shift the indexes it counts
    // on.
    lineCursor = kNoLine;
    const OutputLine& line = *lines.back();
    if (!lineFile.empty()) {
        AppendToLineFile(line);
    }
    // The maximum is never below 2, so the line just added stays.
    while (GetLineCount() > maxLines) {
        DropOldestLine();
    }
}

// The measured lines are the first ones, so the oldest line is one of them while any is.
void OutputLog::DropOldestLine() {
    if (measuredLines > 0) {
        --measuredLines;
        // A line exactly as wide as the widest also sets the flag, even if another of that width
        // remains. Measure then searches once, however many lines went.
        widestDropped = widestDropped || lines.front()->GetWidth() >= widestWidth;
    }
    lines.pop_front();
}

// The line file is the program's own output: a FIFO of its name is not waited for.
void OutputLog::AppendToLineFile(const OutputLine& line) const {
    std::string bytes;
    line.Write(bytes);
    std::string refusal;
    const int file =
        platform::OpenOwnOutputFile(lineFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, refusal);
    if (file >= 0) {
        platform::WriteAll(file, bytes);
        close(file);
    }
}

void OutputLog::Clear() {
    lines.clear();
    pending.clear();
    lineCursor = kNoLine;
    ForgetSizes();
}

void OutputLog::SetMaxLines(int32_t n) {
    maxLines = n > 1 ? n : 2;
}

bool OutputLog::NextLineText(std::string& text) {
    text.clear();
    // kNoLine is the largest size_t, so without a call of FirstLine this ends the export at once.
    if (lineCursor >= lines.size()) {
        return false;
    }
    lines[lineCursor++]->AppendText(text);
    return true;
}

bool OutputLog::SaveToFile(const std::string& path) const {
    // The pending pieces are not saved, as they are not a finished line yet.
    std::string bytes;
    for (const auto& line : lines) {
        line->Write(bytes);
    }
    return platform::ReplaceFileContents(path, bytes);
}

void OutputLog::ForgetSizes() {
    measuredLines = 0;
    measuredBottom = 0;
    widestWidth = 0;
    widestDropped = false;
}

OutputExtent OutputLog::Measure(OutputCanvas& canvas) {
    // The lines still measured are searched first; the new ones then raise the width as they are
    // placed.
    if (widestDropped) {
        widestDropped = false;
        widestWidth = 0;
        for (size_t index = 0; index < measuredLines; ++index) {
            widestWidth = std::max(widestWidth, lines[index]->GetWidth());
        }
    }
    while (measuredLines < lines.size()) {
        OutputLine& line = *lines[measuredLines];
        line.Measure(canvas);
        PlaceMeasuredLine(line);
    }
    return MeasuredExtent();
}

void OutputLog::PlaceMeasuredLine(OutputLine& line) {
    // The line's top is the bottom of those before it, so it is set before the height is added.
    line.SetTop(measuredBottom);
    measuredBottom += line.GetHeight();
    widestWidth = std::max(widestWidth, line.GetWidth());
    ++measuredLines;
}

OutputExtent OutputLog::MeasuredExtent() const {
    const int64_t height = measuredLines > 0 ? measuredBottom - lines.front()->GetTop() : 0;
    return {widestWidth, static_cast<int>(std::min<int64_t>(height, INT_MAX))};
}

int64_t OutputLog::TopInLog(const OutputLine& line) const {
    return line.GetTop() - lines.front()->GetTop();
}

size_t OutputLog::FirstLineReaching(int64_t y) const {
    const auto measuredEnd = lines.begin() + static_cast<std::ptrdiff_t>(measuredLines);
    const auto first = std::partition_point(lines.begin(), measuredEnd, [&](const auto& line) {
        return TopInLog(*line) + line->GetHeight() < y;
    });
    return static_cast<size_t>(first - lines.begin());
}

void OutputLog::Draw(OutputCanvas& canvas, int top, int bottom) {
    drawnOriginY = canvas.OriginY();
    for (size_t index = FirstLineReaching(top); index < measuredLines; ++index) {
        OutputLine& line = *lines[index];
        const int64_t lineTop = TopInLog(line);
        // Lines outside the band are not laid out and their pieces keep older rectangles, so
        // HitTest narrows its search by height first.
        if (lineTop > bottom) {
            break;
        }
        line.Layout(canvas, static_cast<int>(lineTop));
    }
}

OutputExtent OutputLog::LayOut(OutputCanvas& canvas) {
    // Resets measuredBottom, so that the first line is drawn at 0.
    ForgetSizes();
    drawnOriginY = canvas.OriginY();
    for (const auto& line : lines) {
        line->Layout(canvas, static_cast<int>(measuredBottom));
        PlaceMeasuredLine(*line);
    }
    return MeasuredExtent();
}

// A piece's rectangle includes its bottom edge, so a point on the border of two lines may
// belong to both.
const OutputTextItem* OutputLog::HitTest(int x, int y) const {
    // With an origin of -100, a point at y = 30 lies at 130 in the log.
    const int64_t inLog = static_cast<int64_t>(y) - drawnOriginY;
    for (size_t index = FirstLineReaching(inLog);
         index < measuredLines && TopInLog(*lines[index]) <= inLog; ++index) {
        if (const OutputTextItem* piece = lines[index]->HitTest(x, y)) {
            return piece;
        }
    }
    return nullptr;
}
