/*
 * Turns a line of words into document elements and elements back into such a line, so that tests
 * can state their input and their expected result in one notation. Build splits the text and hands
 * each word to MakeElement, which falls back to a text when no tag fits. Describe walks the list
 * in the other direction through DescribeElement and Tag. The two are not exact opposites: list
 * items are described with a number, and font fields and paragraph alignment are not shown.
 */
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "documents/DocAnchor.h"
#include "documents/DocBreak.h"
#include "documents/DocContent.h"
#include "documents/DocFileMark.h"
#include "documents/DocFont.h"
#include "documents/DocHeadline.h"
#include "documents/DocLine.h"
#include "documents/DocListItem.h"
#include "documents/DocParagraph.h"
#include "documents/DocPlainMark.h"
#include "documents/DocText.h"

// A one-line notation for element lists, so that a test states a whole document at once.
// Marks are written by their tag ("B" start, "/B" end; H1..H9, P, PRE, I, U, CODE, DIR, FONT,
// OL, UL, LI), BR and HR are single elements, "A:name" is a named anchor start, "L:file#anchor"
// a link start ("/A" ends both), "FM:file" a file mark; every other word is a text.
// Describing adds the number and an "o" for ordered to list items ("LI2o").
namespace doctest {

// Tags match in upper case alone. A null result means that the word is no mark, and MakeElement
// relies on it to go on and make a text.
inline std::unique_ptr<DocElement> MakeMark(const std::string& tag, int role) {
    if (tag == "B")
        return std::make_unique<DocBold>(role);
    if (tag == "I")
        return std::make_unique<DocItalic>(role);
    if (tag == "U")
        return std::make_unique<DocUnderline>(role);
    if (tag == "PRE")
        return std::make_unique<DocPreformatted>(role);
    if (tag == "CODE")
        return std::make_unique<DocCode>(role);
    if (tag == "DIR")
        return std::make_unique<DocIndent>(role);
    if (tag == "OL")
        return std::make_unique<DocOrderedList>(role);
    if (tag == "UL")
        return std::make_unique<DocUnorderedList>(role);
    if (tag == "LI")
        return std::make_unique<DocListItem>(role);
    if (tag == "P")
        return std::make_unique<DocParagraph>(role);
    if (tag == "FONT")
        return std::make_unique<DocFont>(role);
    if (tag == "A")
        return std::make_unique<DocAnchor>(role);
    // "H3" gives '3' - '0' = 3. H0 and H10 fail the test and end up as ordinary texts.
    if (tag.size() == 2 && tag[0] == 'H' && tag[1] >= '1' && tag[1] <= '9') {
        return std::make_unique<DocHeadline>(tag[1] - '0', role);
    }
    return nullptr;
}

inline std::unique_ptr<DocElement> MakeElement(const std::string& word) {
    if (word == "BR")
        return std::make_unique<DocBreak>();
    if (word == "HR")
        return std::make_unique<DocLine>();
    // Searching from position 0 matches the prefix just at the start of the word, so a text that
    // holds "FM:" further on stays a text. The prefix has three characters, hence substr(3).
    if (word.rfind("FM:", 0) == 0)
        return std::make_unique<DocFileMark>(word.substr(3).c_str());
    if (word.rfind("A:", 0) == 0) {
        auto anchor = std::make_unique<DocAnchor>(DocRole::kStart);
        anchor->SetName(word.substr(2).c_str());
        return anchor;
    }
    if (word.rfind("L:", 0) == 0) {
        auto link = std::make_unique<DocAnchor>(DocRole::kStart);
        const std::string target = word.substr(2);
        // The first # divides the target: in "b.htm#intro" it is at 5, which gives the file b.htm
        // and the anchor intro. "#x" gives an empty file, a link within the document. Without a #
        // the whole word is the file and no anchor is set, so HasTargetAnchor can tell the two
        // forms apart.
        const auto hash = target.find('#');
        link->SetTargetFile(target.substr(0, hash).c_str());
        if (hash != std::string::npos) {
            link->SetTargetAnchor(target.substr(hash + 1).c_str());
        }
        return link;
    }
    // A slash in front of something that is no mark tag does not end here: "/BR" or "/x" goes on
    // to the last line and becomes a text with its slash.
    if (word[0] == '/') {
        if (auto mark = MakeMark(word.substr(1), DocRole::kEnd))
            return mark;
    }
    if (auto mark = MakeMark(word, DocRole::kStart))
        return mark;
    return std::make_unique<DocText>(word.c_str(), false);
}

// Adds to what the content already holds, so a test can mix several calls with elements appended
// by hand. Words are split at white space, so a text made here holds no blank or line feed; tests
// that need one append a DocText themselves. Nothing checks that marks are paired, which lets
// tests build open or crossing marks on purpose.
inline void Build(DocContent& content, const std::string& text) {
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        content.AppendElement(MakeElement(word));
    }
}

inline std::string Tag(const DocElement& element) {
    const int32_t kind = element.GetKind();
    // Headlines are asked for first, since the level is part of their tag. A level of 0 means no
    // headline and leads on to the switch.
    if (int level = DocHeadline::Level(&element))
        return "H" + std::to_string(level);
    switch (kind) {
        case DocKind::kPreformatted:
            return "PRE";
        case DocKind::kParagraph:
            return "P";
        case DocKind::kBold:
            return "B";
        case DocKind::kItalic:
            return "I";
        case DocKind::kUnderline:
            return "U";
        case DocKind::kCode:
            return "CODE";
        case DocKind::kIndent:
            return "DIR";
        case DocKind::kFont:
            return "FONT";
        case DocKind::kOrderedList:
            return "OL";
        case DocKind::kUnorderedList:
            return "UL";
        case DocKind::kListItem:
            return "LI";
        // Anchors have no case of their own and arrive here, as would a kind that the switch does
        // not list. Texts, breaks, lines and file marks do not get this far, because
        // DescribeElement has already returned for them.
        default:
            return "A";
    }
}

inline std::string DescribeElement(const DocElement& element) {
    switch (element.GetKind()) {
        case DocKind::kText:
            return element.GetText();
        case DocKind::kBreak:
            return "BR";
        case DocKind::kLine:
            return "HR";
        case DocKind::kFileMark:
            return std::string("FM:") + static_cast<const DocFileMark&>(element).GetFileName();
        default:
            break;
    }
    // End marks have to leave before the anchor and list item branches: they are shown by their
    // tag alone, as "/A" or "/LI", and their names, targets and numbers are not read.
    if (element.IsEnd())
        return "/" + Tag(element);
    if (element.GetKind() == DocKind::kAnchor) {
        const auto& anchor = static_cast<const DocAnchor&>(element);
        if (anchor.IsNamed())
            return std::string("A:") + anchor.GetName();
        std::string link = std::string("L:") + anchor.GetTargetFile();
        // The # is written just when a target anchor is set, so a link to the top of a file reads
        // "L:b.htm" and one within the document "L:#intro".
        if (anchor.HasTargetAnchor())
            link += std::string("#") + anchor.GetTargetAnchor();
        return link;
    }
    if (element.GetKind() == DocKind::kListItem) {
        const auto& item = static_cast<const DocListItem&>(element);
        // Build cannot read this form back: "LI2o" is no tag that MakeMark knows and would become
        // a text.
        return "LI" + std::to_string(item.GetNumber()) + (item.IsOrdered() ? "o" : "");
    }
    return Tag(element);
}

// Two documents that differ just in a font's fields or a paragraph's alignment give the same
// string, so tests of those compare saved lines instead. An empty list gives an empty string.
inline std::string Describe(const DocContent& content) {
    std::string text;
    for (const DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
        if (!text.empty())
            text += ' ';
        text += DescribeElement(*e);
    }
    return text;
}

}  // namespace doctest
