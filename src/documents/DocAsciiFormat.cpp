/*
 * Turns plain text into document elements and back. Reading works line by line in one of two ways,
 * chosen by freeText: each line kept with its own break, or running text under paragraph starts,
 * where an underline makes the text before it a headline. Writing walks the element list once and
 * hands text, alignment and indent to the line builder of the base class, which collects a line in
 * pendingLine until it is flushed. indentCount carries the nesting from one element to the next.
 */
#include "documents/DocAsciiFormat.h"

#include <algorithm>
#include <memory>

#include "documents/DocBreak.h"
#include "documents/DocContent.h"
#include "documents/DocHeadline.h"
#include "documents/DocListItem.h"
#include "documents/DocParagraph.h"
#include "documents/DocPlainMark.h"
#include "documents/DocText.h"

namespace {

constexpr int32_t kIndentStep = 6;
constexpr int32_t kListStep = 4;

// The headline level that a line of one repeated underline mark gives, blanks between the marks
// allowed: 1 for '=', 2 for '-'; 0 for any other line.
int UnderlineLevel(const char* line) {
    // Stays 0 for an empty or blank line, which so gives level 0. The line "= = =" gives 1, while
    // "=-=" gives 0 at its second character.
    char mark = 0;
    for (; *line != 0; ++line) {
        if (*line == ' ') {
            continue;
        }
        if (mark != 0 && *line != mark) {
            return 0;
        }
        mark = *line;
    }
    return mark == '=' ? 1 : mark == '-' ? 2 : 0;
}

}  // namespace

// ---- Reading ----

void DocAsciiFormat::Read(DocContent& content) {
    if (freeText) {
        ReadFree(content);
    } else {
        ReadPlain(content);
    }
}

void DocAsciiFormat::ReadPlain(DocContent& content) {
    content.AppendElement(std::make_unique<DocPreformatted>(DocRole::kStart));
    TextString line;
    while (ReadLine(line)) {
        line.TrimRight();
        content.AppendElement(std::make_unique<DocText>(line, false));
        content.AppendElement(std::make_unique<DocBreak>());
    }
    content.AppendElement(std::make_unique<DocPreformatted>(DocRole::kEnd));
}

bool DocAsciiFormat::Underlines(DocContent& content, const TextString& line) {
    const int level = UnderlineLevel(line);
    DocElement* last = content.LastElement();
    if (level == 0 || !last->IsText() ||
        line.GetLength() < static_cast<const DocText*>(last)->Text().GetLength()) {
        return false;
    }
    // The text is the last element, so a start before it and an end appended after it enclose just
    // that text. "Title" needs five or more characters in the underline: "=====" makes it a
    // headline, "===" stays text. Afterwards the last element is an end mark, so a second
    // underline is read as ordinary text.
    auto headline = std::make_unique<DocHeadline>(level, DocRole::kStart);
    auto end = headline->MakeEndMark();
    content.InsertBefore(std::move(headline), last);
    content.AppendElement(std::move(end));
    return true;
}

void DocAsciiFormat::ReadFree(DocContent& content) {
    content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart));
    bool blankRun = false;
    TextString line;
    while (ReadLine(line)) {
        line.TrimRight();
        if (Underlines(content, line)) {
            continue;
        }
        if (line.IsNotEmpty() && line.GetAt(0) != ' ') {
            blankRun = false;
            content.AppendElement(std::make_unique<DocText>(line, true));
            continue;
        }
        // An empty or indented line opens a paragraph, but a run of empty lines opens only one.
        // Text clears the flag, so two indented lines in a row get a paragraph each.
        if (!blankRun) {
            content.AppendElement(std::make_unique<DocParagraph>(DocRole::kStart));
            blankRun = true;
        }
        if (line.IsNotEmpty()) {
            blankRun = false;
            content.AppendElement(std::make_unique<DocText>(line, true));
        }
    }
}

// ---- Writing ----

void DocAsciiFormat::Write(DocContent& content) {
    // Starts from zero so that no sum left by an earlier Write shifts this one.
    indentCount = 0;
    for (const DocElement* element = content.FirstElement(); element != nullptr;
         element = element->Next()) {
        WriteElement(*element);
    }
}

// Takes a signed change, so that an end mark undoes its start: a list inside an indented range
// takes the indent through 6, 10, 6 and 0.
void DocAsciiFormat::ChangeIndent(int32_t blanks) {
    indentCount += blanks;
    SetIndent(indentCount);
}

void DocAsciiFormat::WriteElement(const DocElement& element) {
    const bool end = element.IsEnd();
    switch (element.GetKind()) {
        case DocKind::kText:
            AddText(element.GetText(), true);
            break;
        case DocKind::kPreformatted:
        case DocKind::kBreak:
            FlushLine();
            break;
        case DocKind::kParagraph:
            if (end) {
                FlushLine();
                SetAlignment(kAlignLeft);
            } else {
                const int32_t alignment = static_cast<const DocParagraph&>(element).GetAlignment();
                SetAlignment(alignment == DocParagraph::kRight     ? kAlignRight
                             : alignment == DocParagraph::kCentred ? kAlignCentre
                                                                   : kAlignLeft);
                FlushLine();
            }
            break;
        case DocKind::kLine:
            // Flushing before and after keeps other text off the rule's line. The length is set
            // before the fill, which writes width characters straight into the buffer.
            FlushLine();
            piece.Clear();
            piece.SetLength(width, true);
            std::fill_n(piece.GetBuffer(), width, '-');
            AddText(piece, true);
            FlushLine();
            break;
        case DocKind::kIndent:
            ChangeIndent(end ? -kIndentStep : kIndentStep);
            break;
        case DocKind::kOrderedList:
        case DocKind::kUnorderedList:
            ChangeIndent(end ? -kListStep : kListStep);
            if (end) {
                FlushLine();
            }
            break;
        case DocKind::kListItem:
            if (!end) {
                const auto& item = static_cast<const DocListItem&>(element);
                FlushLine();
                piece.Clear();
                // Item 3 of an ordered list gets the mark "3.", an unordered item gets "*".
                if (item.IsOrdered()) {
                    piece.AppendNumber(item.GetNumber());
                    piece.AppendChar('.');
                } else {
                    piece.AppendChar('*');
                }
                PlaceItemMark(piece);
            }
            break;
        // Headlines are handled here; other kinds without a case of their own, such as anchors,
        // write nothing.
        default:
            if (element.IsHeadlineStart()) {
                FlushLine();
                FlushLine();
            } else if (element.IsHeadlineEnd()) {
                WriteHeadlineEnd(element);
            }
            break;
    }
}

void DocAsciiFormat::WriteHeadlineEnd(const DocElement& element) {
    const int level = DocHeadline::Level(&element);
    const char underline = level == 1 ? '=' : level == 2 ? '-' : 0;
    if (underline != 0 && pendingLine.IsNotEmpty()) {
        // Measured before the flush, which ends the line that the underline has to match. Levels
        // from 3 up get no underline.
        const int32_t length = pendingLine.GetLength();
        FlushLine();
        piece.SetLength(length, true);
        std::fill_n(piece.GetBuffer(), length, underline);
        AddText(piece, true);
    }
    const DocElement* next = element.Next();
    // A paragraph mark, start or end, flushes in WriteElement itself, so a flush here as well
    // would be one too many.
    if (next == nullptr || next->GetKind() != DocKind::kParagraph) {
        FlushLine();
    }
}
