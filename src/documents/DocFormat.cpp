#include "documents/DocFormat.h"

#include <algorithm>

#include "documents/DocContent.h"

bool DocFormat::Load(DocContent& content) {
    content.Clear();
    name_.Clear();
    if (!OpenInput(name_)) {
        return false;
    }
    content.SetFileName(name_);
    Read(content);
    CloseInput();
    content.Check();
    return true;
}

bool DocFormat::Save(DocContent& content) {
    content.Check();
    width_ = 72;
    name_.Clear();
    pendingLine_.Clear();
    lineWritten_ = false;
    if (!OpenOutput(name_, width_)) {
        return false;
    }
    if (width_ < kMinimumWidth) {
        width_ = kMinimumWidth;
    }
    Write(content);
    if (pendingLine_.IsNotEmpty()) {
        FlushLine();
    }
    CloseOutput();
    return true;
}

int32_t DocFormat::IndentPrefix(bool separate) const {
    if (indent_ <= 0) {
        return 0;
    }
    return std::min(indent_ + (separate ? 1 : 0), width_ - 1);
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
    for (int32_t i = std::min(width_, length) - 1; i > lead; --i) {
        if (at(i) == ' ') {
            return i;
        }
    }
    for (int32_t i = std::max(width_, lead + 1); i < length; ++i) {
        if (at(i) == ' ') {
            return i;
        }
    }
    return -1;
}

void DocFormat::AddText(const char* text, bool separate) {
    if (separate && pendingLine_.IsNotEmpty()) {
        pendingLine_.AppendChar(' ');
    }
    pendingLine_.Append(text);
    pendingLine_.TrimRight();
    if (pendingLine_.GetLength() <= width_) {
        return;
    }
    // The line being cut is prefix blanks followed by the rest of the pending line; the rest
    // is only copied once at the end. Each round writes at least one character that is not a
    // blank, so the loop ends.
    const char* rest = pendingLine_.GetText();
    int32_t restLength = pendingLine_.GetLength();
    int32_t prefix = 0;
    while (prefix + restLength > width_) {
        const int32_t position = BreakPosition(rest, restLength, prefix);
        const int32_t cut = position < 0 ? prefix + restLength : position + 1;
        alignedLine_.Clear();
        alignedLine_.SetLength(prefix, true);
        alignedLine_.AppendBytes(rest, cut - prefix);
        WriteAlignedLine(alignedLine_);
        rest += cut - prefix;
        restLength -= cut - prefix;
        prefix = IndentPrefix(separate);
    }
    restLine_.Clear();
    restLine_.SetLength(prefix, true);
    restLine_.AppendBytes(rest, restLength);
    pendingLine_ = restLine_;
}

void DocFormat::FlushLine() {
    if (pendingLine_.IsEmpty() && !lineWritten_) {
        return;
    }
    WriteAligned(pendingLine_);
    pendingLine_.Clear();
    pendingLine_.SetLength(IndentPrefix(false), true);
}

void DocFormat::WriteAligned(const char* line) {
    alignedLine_.Assign(line);
    WriteAlignedLine(alignedLine_);
}

void DocFormat::WriteAlignedLine(TextString& line) {
    const int32_t length = line.GetLength();
    int32_t blanks = 0;
    if (alignment_ == kAlignRight) {
        blanks = width_ - length - indent_;
    } else if (alignment_ == kAlignCentre) {
        blanks = (width_ - length) / 2 - indent_;
    }
    if (blanks > 0) {
        line.PadLeft(blanks);
    }
    WriteText(line);
    lineWritten_ = true;
}

void DocFormat::PlaceItemMark(const char* mark) {
    const int32_t length = pendingLine_.GetLength();
    const int32_t markLength = static_cast<int32_t>(std::char_traits<char>::length(mark));
    pendingLine_.TrimRight();
    if (pendingLine_.GetLength() < length - markLength) {
        pendingLine_.SetLength(length - markLength, true);
    } else if (pendingLine_.IsNotEmpty()) {
        pendingLine_.AppendChar(' ');
    }
    pendingLine_.Append(mark);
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
    for (; *text >= '0' && *text <= '9' && value <= INT32_MAX; ++text) {
        value = value * 10 + (*text - '0');
    }
    value = std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(negative ? -value : value);
}
