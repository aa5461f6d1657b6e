#include "programs/windowed/OutputLog.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "foundation/TimeStamp.h"
#include "platform/files/ReplaceFileContents.h"

void OutputLog::AddText(std::string_view text, OutputColour colour, int32_t value1,
                        int32_t value2) {
    if (timestamp && pending.empty()) {
        std::string stamp = TimeStamp().Format('-', ':', true);
        stamp += ' ';
        AddPiece(stamp, normalColour, value1, value2);
    }
    if (colour == kDefaultOutputColour) {
        colour = (value1 != 0 || value2 != 0) ? linkColour : normalColour;
    }
    for (;;) {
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
    lineCursor = kNoLine;
    const OutputLine& line = *lines.back();
    if (!lineFile.empty()) {
        AppendToLineFile(line);
    }
    while (GetLineCount() > maxLines) {
        lines.pop_front();
    }
}

void OutputLog::AppendToLineFile(const OutputLine& line) const {
    std::string bytes;
    line.Write(bytes);
    std::ofstream file(lineFile, std::ios::binary | std::ios::app);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void OutputLog::Clear() {
    lines.clear();
    pending.clear();
    lineCursor = kNoLine;
}

void OutputLog::SetMaxLines(int32_t n) {
    maxLines = n > 1 ? n : 2;
}

bool OutputLog::NextLineText(std::string& text) {
    text.clear();
    if (lineCursor >= lines.size()) {
        return false;
    }
    lines[lineCursor++]->AppendText(text);
    return true;
}

bool OutputLog::SaveToFile(const std::string& path) const {
    std::string bytes;
    for (const auto& line : lines) {
        line->Write(bytes);
    }
    return platform::ReplaceFileContents(path, bytes);
}

OutputExtent OutputLog::LayOut(OutputCanvas& canvas) {
    OutputExtent extent;
    for (const auto& line : lines) {
        line->Layout(canvas, extent.height);
        extent.height += line->GetHeight();
        extent.width = std::max(extent.width, line->GetWidth());
    }
    return extent;
}

const OutputTextItem* OutputLog::HitTest(int x, int y) const {
    for (const auto& line : lines) {
        if (const OutputTextItem* piece = line->HitTest(x, y)) {
            return piece;
        }
    }
    return nullptr;
}
