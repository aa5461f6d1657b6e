/*
 * Runs one load or save around the Read or Write of a derived format, and builds the output lines.
 * Pieces collect in pendingLine; AddText cuts it as soon as it exceeds the width, FlushLine ends
 * it, and both send lines through WriteAlignedLine, which pads and writes them. Every line written
 * leaves the indent's blanks as the start of the next one.
 */
#include "documents/DocFormat.h"

#include <algorithm>

#include "documents/DocContent.h"

bool DocFormat::Load(DocContent& content) {
    content.Clear();
    if (!OpenInput(name)) {
        return false;
    }
    content.SetFileName(name);
    Read(content);
    CloseInput();
    content.Check();
    return true;
}

bool DocFormat::Save(DocContent& content) {
    content.Check();
    if (!OpenOutput(name, width)) {
        return false;
    }
    // Opening the output may change the width, so the minimum is applied afterwards and before
    // Write breaks any line.
    if (width < kMinimumWidth) {
        width = kMinimumWidth;
    }
    Write(content);
    if (pendingLine.IsNotEmpty()) {
        FlushLine();
    }
    CloseOutput();
    return true;
}

int32_t DocFormat::IndentPrefix(bool separate) const {
    if (indent <= 0) {
        return 0;
    }
    // With width 30 and indent 40 the result is 29, which leaves one column for text.
    return std::min(indent + (separate ? 1 : 0), width - 1);
}

int32_t DocFormat::BreakPosition(const char* rest, int32_t restLength, int32_t prefix) const {
    const int32_t length = prefix + restLength;
    auto at = [&](int32_t i) { return i < prefix ? ' ' : rest[i - prefix]; };
    // Blanks that lead the line (the indent) are no place to break: cutting there would write
    // an empty line and leave the same text behind.
    int32_t lead = prefix;
    while (lead < length && at(lead) == ' ') {
        ++lead;
    }
    int32_t lastFitting = -1;
    bool quoted = false;
    // With width 30, blanks at 25 and 31 give 25. If the first blank is at 34, the result is 34
    // and the long word is written whole.
    for (int32_t i = lead; i < length; ++i) {
        const char c = at(i);
        if (c == '"' && keepQuotedTogether) {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (i >= width) {
                return lastFitting >= 0 ? lastFitting : i;
            }
            lastFitting = i;
        }
    }
    return lastFitting;
}

void DocFormat::AddText(const char* text, bool separate) {
    AddUnbroken(text, separate);
    if (pendingLine.GetLength() <= width) {
        return;
    }
    // The line being cut is prefix blanks followed by the rest of the pending line; the rest
    // is only copied once at the end. Each round writes at least one character that is not a
    // blank, so the loop ends.
    const char* rest = pendingLine.GetText();
    int32_t restLength = pendingLine.GetLength();
    int32_t prefix = 0;
    while (prefix + restLength > width) {
        const int32_t position = BreakPosition(rest, restLength, prefix);
        const int32_t cut = position < 0 ? prefix + restLength : position + 1;
        alignedLine.Clear();
        alignedLine.SetLength(prefix, true);
        alignedLine.AppendBytes(rest, cut - prefix);
        WriteAlignedLine(alignedLine);
        // The cut counts the prefix blanks, which are not part of rest: a cut of 26 after a prefix
        // of 4 uses up 22 characters.
        rest += cut - prefix;
        restLength -= cut - prefix;
        prefix = IndentPrefix(separate);
    }
    restLine.Clear();
    restLine.SetLength(prefix, true);
    restLine.AppendBytes(rest, restLength);
    // Assigned last, since rest still points into pendingLine while restLine is being built.
    pendingLine = restLine;
}

void DocFormat::AddUnbroken(const char* text, bool separate) {
    if (separate && pendingLine.IsNotEmpty()) {
        pendingLine.AppendChar(' ');
    }
    pendingLine.Append(text);
    pendingLine.TrimRight();
}

void DocFormat::FlushLine() {
    if (pendingLine.IsEmpty() && !lineWritten) {
        return;
    }
    WriteAligned(pendingLine);
    pendingLine.Clear();
    // These blanks make the line non-empty, so a separate piece adds one more blank;
    // IndentPrefix(true) counts the same extra blank for continuation lines.
    pendingLine.SetLength(IndentPrefix(false), true);
}

void DocFormat::WriteAligned(const char* line) {
    alignedLine.Assign(line);
    WriteAlignedLine(alignedLine);
}

void DocFormat::WriteAlignedLine(TextString& line) {
    const int32_t length = line.GetLength();
    int32_t blanks = 0;
    if (alignment == kAlignRight) {
        blanks = width - length - indent;
    } else if (alignment == kAlignCentre) {
        // At width 80 without indent, a line of 20 characters gets 30 blanks when centred and 60
        // when aligned right.
        blanks = (width - length) / 2 - indent;
    }
    if (blanks > 0) {
        line.PadLeft(blanks);
    }
    WriteText(line);
    lineWritten = true;
}

void DocFormat::PlaceItemMark(const char* mark) {
    const int32_t length = pendingLine.GetLength();
    const int32_t markLength = static_cast<int32_t>(std::char_traits<char>::length(mark));
    pendingLine.Clear();
    // Eight blanks and the mark "1." become six blanks and the mark; a mark longer than the indent
    // starts at the first column.
    if (length > markLength) {
        pendingLine.SetLength(length - markLength, true);
    }
    pendingLine.Append(mark);
}

int32_t DocFormat::ReadDecimal(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int64_t value = 0;
    // Stopping once the value passes INT32_MAX keeps the 64-bit sum from overflowing, however many
    // digits follow.
    for (; *text >= '0' && *text <= '9' && value <= INT32_MAX; ++text) {
        value = value * 10 + (*text - '0');
    }
    value = std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(negative ? -value : value);
}
