/*
 * Writes a document as RTF, either as a plain text or, with help set, as source for Windows Help
 * with topics, footnotes and jumps. WriteHeader first collects the fonts and colours of the whole
 * document, because their tables must stand before the body that refers to them by number. Write
 * then passes over the elements once: start marks mostly open an RTF group and end marks close it,
 * so each pair must write matching braces. The methods share the work texts and a few flags that
 * tell whether text has been written and what the next topic still needs. Reading produces no
 * content.
 */
#include "documents/DocRtfFormat.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "documents/DocAnchor.h"
#include "documents/DocContent.h"
#include "documents/DocFont.h"
#include "documents/DocHeadline.h"
#include "documents/DocListItem.h"
#include "documents/DocParagraph.h"
#include "foundation/TextEncoding.h"

namespace {

// Ties a part of a face name to the RTF font family it suggests.
struct FamilyKeyword {
    const char* keyword;
    const char* family;
};

// Searched from the top, and the first hit wins, so the order matters: "Zapf Chancery" is found by
// "chancery" and becomes script before "zapf" is tried. The keywords must be in lower case,
// because FontFamily lowers the face before it searches.
constexpr auto kFamilies = std::to_array<FamilyKeyword>({{"times", "roman"},
                                                         {"roman", "roman"},
                                                         {"palatino", "roman"},
                                                         {"helvetica", "swiss"},
                                                         {"arial", "swiss"},
                                                         {"footlight", "swiss"},
                                                         {"pica", "modern"},
                                                         {"courier", "modern"},
                                                         {"elite", "modern"},
                                                         {"script", "script"},
                                                         {"chancery", "script"},
                                                         {"cursive", "script"},
                                                         {"symbol", "tech"},
                                                         {"zapf", "decor"},
                                                         {"english", "decor"}});

// Twips, twentieths of a point, added for each level of indents and lists: 624 are 31.2 points.
constexpr int32_t kIndentStep = 624;
// How far the first line of a list item hangs to the left of the rest, in twips.
constexpr int32_t kFirstLineIndent = 288;
// Number of the green entry in the colour table. It holds because WriteHeader registers black
// first and green second, before any colour of the document.
constexpr int32_t kLinkColor = 2;
constexpr char32_t kNoBreakSpace = 160;

// Half-points of a headline of the level.
int32_t HeadlineSize(int level, int32_t base) {
    switch (level) {
        case 1:
            // With a base of 24 half-points, levels 1 to 6 give 48, 36, 28, 24, 20 and 18, and
            // deeper levels 16. The divisions drop fractions.
            return base * 2;
        case 2:
            return base + base / 2;
        case 3:
            return base + base / 6;
        case 4:
            return base;
        case 5:
            return base - base / 6;
        case 6:
            return base - base / 4;
        default:
            return base - base / 3;
    }
}

// Half-points of a font size 1 to 7.
int32_t FontSize(int32_t size, int32_t base) {
    // Size 3 is the base. Below it the steps are small and above it large: with a base of 24, size
    // 1 gives 24 - 2 * 4 = 16 and size 5 gives 24 + 2 * 12 = 48.
    const int32_t step = size <= 3 ? base / 6 : base / 2;
    return base + (size - 3) * step;
}

void AppendUnicodeEscape(TextString& out, char32_t character) {
    if (character > 0xFFFF) {
        const char32_t offset = character - 0x10000;
        AppendUnicodeEscape(out, 0xD800 + (offset >> 10));
        AppendUnicodeEscape(out, 0xDC00 + (offset & 0x3FF));
        return;
    }
    out.Append("\\u");
    // Values above 32767 turn negative here, as RTF expects them.
    out.AppendNumber(static_cast<int16_t>(static_cast<uint16_t>(character)));
    // The substitute for readers that do not know the escape. Those that do skip one character
    // after it, so exactly one must follow.
    out.AppendChar('?');
}

// The first anchor start named like the target (case aside); null when none. A link's target is
// never empty, so an unnamed anchor never matches.
const DocAnchor* FindAnchorNoCase(const DocContent& content, const char* name) {
    const TextString target(name);
    for (const DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
        if (e->IsStartOf(DocKind::kAnchor)) {
            const auto* anchor = static_cast<const DocAnchor*>(e);
            if (target.IsEqual(anchor->GetName(), false)) {
                return anchor;
            }
        }
    }
    return nullptr;
}

// Whether an anchor start links to an anchor of the document itself.
bool IsLocalLink(const DocElement& start) {
    // The element must be an anchor, and for an end mark the caller has to pass its partner, as
    // the target is set on the start.
    const auto& anchor = static_cast<const DocAnchor&>(start);
    return anchor.HasTargetAnchor() && !anchor.HasTargetFile();
}

}  // namespace

// ---- Tables and escapes ----

const char* DocRtfFormat::FontFamily(const char* face) {
    // Works on a lowered copy and searches for the keyword anywhere in the name, so "Courier New"
    // is modern. A face without a hit counts as roman.
    TextString lower(face);
    lower.MakeLower();
    for (const FamilyKeyword& entry : kFamilies) {
        if (lower.Find(entry.keyword, 0, true) >= 0) {
            return entry.family;
        }
    }
    return "roman";
}

// Looks the face up, case aside, and adds it when it is new. The number is the place in the table
// counted from 1, so entries must not be removed or reordered once a number has been handed out.
int32_t DocRtfFormat::FontNumber(const char* face, std::vector<RtfFontEntry>& fonts) {
    for (const RtfFontEntry& entry : fonts) {
        if (entry.face.IsEqual(face, false)) {
            return entry.number;
        }
    }
    RtfFontEntry entry;
    entry.number = static_cast<int32_t>(fonts.size()) + 1;
    entry.face.Assign(face);
    entry.family = FontFamily(face);
    fonts.push_back(std::move(entry));
    return fonts.back().number;
}

int32_t DocRtfFormat::ColorNumber(int32_t red, int32_t green, int32_t blue,
                                  std::vector<RtfColorEntry>& colors) {
    for (const RtfColorEntry& entry : colors) {
        if (entry.red == red && entry.green == green && entry.blue == blue) {
            return entry.number;
        }
    }
    // Numbers start at 1 because entry 0 of an RTF colour table is the automatic colour, for which
    // WriteHeader leaves an empty entry.
    const int32_t number = static_cast<int32_t>(colors.size()) + 1;
    colors.push_back(RtfColorEntry{number, red, green, blue});
    return number;
}

// Must run on document text alone, before it is joined with control words, since it would escape
// their backslashes and braces too. An "é" becomes "\'e9" and a "{" becomes "\'7b".
void DocRtfFormat::EscapeText(TextString& text) {
    const std::string_view source(text.GetText(), static_cast<std::size_t>(text.GetLength()));
    TextString escaped;
    char hex[8];
    std::size_t position = 0;
    while (position < source.size()) {
        // Moves the position past the bytes it decoded, so the loop has no step of its own.
        const char32_t c = DecodeUtf8Char(source, position);
        if (c == kNoBreakSpace) {
            escaped.AppendChar(' ');
        } else if (c > 255) {
            // Tested before the hex form, which has room for two digits and therefore for values
            // up to 255.
            AppendUnicodeEscape(escaped, c);
        } else if (c < 32 || c > 126 || c == '{' || c == '}' || c == '\\') {
            std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned>(c));
            escaped.Append(hex);
        } else {
            escaped.AppendChar(static_cast<char>(c));
        }
    }
    text = escaped;
}

// ---- Reading ----

void DocRtfFormat::Read(DocContent& /*content*/) {
    // The lines are read to the end and dropped; the document gains no elements.
    TextString line;
    while (ReadLine(line)) {
    }
}

// ---- Writing ----

void DocRtfFormat::AddPiece(bool separate) {
    // Leaves the work text filled, so each user starts it anew with Assign or Clear.
    AddText(piece, separate);
}

void DocRtfFormat::AddFontPiece(const char* prefix, int32_t number, const char* suffix) {
    piece.Assign(prefix);
    piece.AppendNumber(number);
    piece.Append(suffix);
    AddPiece(true);
}

void DocRtfFormat::WriteHeader(DocContent& content) {
    // Opens the group that spans the whole output; Write closes it at the very end. The default
    // font 1 is Times New Roman, which is registered first below.
    AddText(help ? "{\\rtf1\\ansi\\deff1" : "{\\rtf1\\ansi\\deff1\\uc1", true);
    FlushLine();
    escaped.Assign(content.GetTitle());
    EscapeText(escaped);
    piece.Assign("{\\title ");
    piece.Append(escaped);
    piece.AppendChar('}');
    AddPiece(true);
    FlushLine();

    // The fixed entries come before those of the document, so that their numbers do not depend on
    // its content: in tables that start empty, the two fonts and the two colours get 1 and 2.
    timesNumber = FontNumber("Times New Roman", fonts);
    ColorNumber(0, 0, 0, colors);
    ColorNumber(0, 128, 0, colors);
    courierNumber = FontNumber("Courier New", fonts);
    // Registers what WriteFontStart will ask for later. A font or colour first met in the body
    // would get a number that the tables, already written by then, do not contain.
    for (const DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
        if (e->IsStartOf(DocKind::kFont)) {
            const auto* font = static_cast<const DocFont*>(e);
            if (font->HasFace()) {
                FontNumber(font->GetFace(), fonts);
            }
            if (font->IsColorSet()) {
                ColorNumber(font->GetRed(), font->GetGreen(), font->GetBlue(), colors);
            }
        }
    }

    AddText("{\\fonttbl", true);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        // A copy, because escaping works in place and the table must keep the plain face for later
        // lookups.
        escaped = fonts[i].face;
        EscapeText(escaped);
        piece.Assign("{\\f");
        piece.AppendNumber(fonts[i].number);
        piece.Append("\\f");
        piece.Append(fonts[i].family);
        piece.Append("\\fcharset0\\fprq2 ");
        piece.Append(escaped);
        // The last entry also closes the font table.
        piece.Append(i + 1 == fonts.size() ? ";}}" : ";}");
        AddPiece(true);
        FlushLine();
    }
    // The semicolon right after the keyword is the empty entry 0.
    AddText("{\\colortbl;", true);
    FlushLine();
    for (const RtfColorEntry& color : colors) {
        piece.Assign("\\red");
        piece.AppendNumber(color.red);
        piece.Append("\\green");
        piece.AppendNumber(color.green);
        piece.Append("\\blue");
        piece.AppendNumber(color.blue);
        piece.AppendChar(';');
        AddPiece(true);
        FlushLine();
    }
    AddText("}", true);
    FlushLine();
    // Opens the group that gives the body its default font and size. It stays open until the end
    // of Write.
    piece.Assign("{\\f");
    piece.AppendNumber(timesNumber);
    piece.Append("\\fs");
    piece.AppendNumber(baseSize);
    AddPiece(true);
    FlushLine();
}

void DocRtfFormat::Write(DocContent& content) {
    WriteHeader(content);
    // Has an effect in help mode alone: the text before the first headline needs a topic as well.
    StartTopic(firstTopicName);
    for (const DocElement* element = content.FirstElement(); element != nullptr;
         element = element->Next()) {
        WriteElement(*element, content);
    }
    // Closes the body group and the document group opened by WriteHeader.
    AddText("}}", true);
    FlushLine();
}

// Begins a help topic with the name as its context string, which Windows Help takes from the "#"
// footnote. It overwrites both work texts, so a caller must not have a half-built piece in them.
void DocRtfFormat::StartTopic(const char* name) {
    if (!help) {
        return;
    }
    piece.Clear();
    // Before any text there is no page to end. After a page break the new topic still needs a
    // browse entry, written below, and a title, which has to wait until WriteHeadlineEnd knows the
    // headline.
    if (textWritten) {
        piece.Append("\\page");
        browsePending = true;
        titlePending = true;
    }
    escaped.Assign(name);
    EscapeText(escaped);
    piece.Append("#{\\footnote ");
    piece.Append(escaped);
    piece.AppendChar('}');
    if (browsePending) {
        piece.Append("+{\\footnote XBrowseLabelX}");
        browsePending = false;
    }
    AddPiece(true);
    FlushLine();
}

void DocRtfFormat::WriteElement(const DocElement& element, const DocContent& content) {
    switch (element.GetKind()) {
        case DocKind::kText:
            escaped.Assign(element.GetText());
            EscapeText(escaped);
            // Inside a headline the text goes to the output and also into a copy for the
            // footnotes. The copy is kept in escaped form, with a blank between its parts.
            if (collecting) {
                if (headlineText.IsNotEmpty()) {
                    headlineText.AppendChar(' ');
                }
                headlineText.Append(escaped);
            }
            AddText(escaped, true);
            // Breaks, left-aligned paragraphs and page breaks depend on this flag, so that the
            // output does not begin with empty lines.
            textWritten = true;
            return;
        case DocKind::kBreak:
            if (textWritten) {
                AddText("{\\line}", true);
                FlushLine();
            }
            return;
        case DocKind::kLine:
            // Draws the line as the bottom border of an empty paragraph, in a group of its own so
            // that the border does not pass on to the following text.
            AddText("{\\nowidctlpar\\brdrb\\brdrs\\brdrw10\\brsp20\\adjustright{\\par}}", false);
            FlushLine();
            return;
        default:
            WriteMark(element, content);
            return;
    }
}

void DocRtfFormat::WriteMark(const DocElement& element, const DocContent& content) {
    // A file mark, the only mark that is neither start nor end, falls to the default and is
    // left out.
    const bool start = element.IsStart();
    switch (element.GetKind()) {
        case DocKind::kPreformatted:
            // The font group opens before the paragraph break at the start and closes after the
            // one at the end.
            if (start) {
                AddFontPiece("{\\f", courierNumber, " ");
            }
            if (textWritten) {
                AddText("\\par ", true);
                FlushLine();
            }
            if (!start) {
                AddText("}", false);
            }
            return;
        case DocKind::kParagraph:
            WriteParagraph(element);
            return;
        case DocKind::kBold:
            AddText(start ? "{\\b " : "} ", start);
            return;
        case DocKind::kItalic:
            AddText(start ? "{\\i " : "} ", start);
            return;
        case DocKind::kUnderline:
            AddText(start ? "{\\ul " : "} ", start);
            return;
        case DocKind::kCode:
            if (start) {
                AddFontPiece("{\\f", courierNumber, " ");
            } else {
                AddText("} ", false);
            }
            return;
        case DocKind::kIndent:
            // RTF indents are absolute, not relative to the outer group, so the running total is
            // written: 624 for the first level and 1248 for one nested in it. The end takes the
            // step back, in line with the outer value that closing the group restores.
            indentTwips += start ? kIndentStep : -kIndentStep;
            if (start) {
                AddFontPiece("{\\li", indentTwips, " ");
            } else {
                AddText("}", true);
            }
            return;
        case DocKind::kFont:
            if (start) {
                WriteFontStart(element);
            } else {
                AddText("}", true);
            }
            return;
        case DocKind::kOrderedList:
        case DocKind::kUnorderedList:
            if (start) {
                indentTwips += kIndentStep;
                // Opens two groups, both closed by the end mark. With a total of 624 and a
                // first-line indent of -288, the first line of an item starts at 336 twips.
                piece.Assign("{\\fi-");
                piece.AppendNumber(kFirstLineIndent);
                piece.Append("\\li");
                piece.AppendNumber(indentTwips);
                piece.Append(" {");
                AddPiece(true);
            } else {
                AddText("}}", true);
                indentTwips -= kIndentStep;
            }
            FlushLine();
            return;
        case DocKind::kListItem:
            if (start) {
                const auto& item = static_cast<const DocListItem&>(element);
                FlushLine();
                if (item.IsOrdered()) {
                    // The number comes from the item itself, so a third ordered item begins with
                    // "3. ".
                    AddFontPiece("{\\par ", item.GetNumber(), ". ");
                } else {
                    AddText("{\\par *   ", true);
                }
            } else {
                AddText("\\par}", true);
                FlushLine();
            }
            return;
        case DocKind::kAnchor:
            // The check pass gave every anchor mark its partner.
            if (start && IsLocalLink(element)) {
                if (help) {
                    // Windows Help shows double-underlined text as a jump; its target follows in
                    // WriteLinkEnd.
                    AddText("{\\uldb", true);
                } else {
                    AddFontPiece("{\\ul\\cf", kLinkColor, "");
                }
            } else if (!start && IsLocalLink(*element.GetPartner())) {
                WriteLinkEnd(*static_cast<const DocAnchor*>(element.GetPartner()), content);
            }
            return;
        default:
            if (element.IsHeadline()) {
                if (start) {
                    WriteHeadlineStart(element);
                } else {
                    WriteHeadlineEnd();
                }
            }
            return;
    }
}

void DocRtfFormat::WriteParagraph(const DocElement& element) {
    // The end mark looks up the alignment at its start, because it has none of its own. Without a
    // partner it counts as left.
    const DocElement* start = element.IsStart() ? &element : element.GetPartner();
    const int32_t alignment =
        start != nullptr ? static_cast<const DocParagraph*>(start)->GetAlignment() : 0;
    const bool isStart = element.IsStart();
    if (alignment == DocParagraph::kRight) {
        AddText(isStart ? "{\\par\\qr " : "}\\par", true);
    } else if (alignment == DocParagraph::kCentred) {
        AddText(isStart ? "{\\par\\qc " : "\\par}", true);
    } else if (textWritten) {
        // Left-aligned paragraphs open no group, just a break at each end, and the break is left
        // out while no text has been written.
        AddText("\\par ", true);
    } else {
        return;
    }
    if (isStart) {
        FlushLine();
    }
}

void DocRtfFormat::WriteHeadlineStart(const DocElement& element) {
    const auto& headline = static_cast<const DocHeadline&>(element);
    const int level = headline.Level();
    // From here to WriteHeadlineEnd, WriteElement gathers the headline's text.
    collecting = true;
    headlineText.Clear();
    piece.Clear();
    if (help) {
        // A headline with an anchor name opens a topic under that name. Another one gets a made-up
        // name with a running number, such as XDummyPageAnchorX000012, except the first, which
        // stays in the topic that Write began.
        if (headline.HasAnchorName()) {
            StartTopic(headline.GetAnchorName());
        } else if (!firstHeadline) {
            char name[40];
            std::snprintf(name, sizeof name, "XDummyPageAnchorX%06ld",
                          static_cast<long>(topicCounter));
            ++topicCounter;
            StartTopic(name);
        }
        // StartTopic has left its own text in the piece.
        piece.Clear();
    } else {
        piece.Assign(textWritten ? "\\par" : "");
        // Opens an entry for the table of contents around the headline. Plain mode thus has two
        // groups open and help mode one, which WriteHeadlineEnd has to match.
        piece.Append("{\\tc\\tcl");
        piece.AppendNumber(level);
    }
    piece.Append("{\\outlinelevel");
    // RTF counts outline levels from 0 but contents levels from 1.
    piece.AppendNumber(level - 1);
    piece.Append("\\adjustright\\b\\f");
    piece.AppendNumber(timesNumber);
    piece.Append("\\fs");
    piece.AppendNumber(HeadlineSize(level, baseSize));
    piece.AppendChar(' ');
    AddPiece(true);
    firstHeadline = false;
}

void DocRtfFormat::WriteHeadlineEnd() {
    collecting = false;
    // Closes the outline group. The contents group of plain mode is closed further down.
    AddText("}", false);
    FlushLine();
    if (help) {
        piece.Clear();
        // The title is due once after each page break, so a later headline in the same topic does
        // not write a second one.
        if (titlePending) {
            piece.Append("${\\footnote ");
            // Already escaped when it was gathered; escaping it again would spoil its control
            // words.
            piece.Append(headlineText);
            piece.AppendChar('}');
            titlePending = false;
        }
        // The "K" footnote makes the headline a search keyword of the help file.
        piece.Append("K{\\footnote ");
        piece.Append(headlineText);
        piece.AppendChar('}');
        AddPiece(true);
        FlushLine();
    } else {
        AddText("}", false);
    }
    AddText("\\par", false);
    FlushLine();
}

void DocRtfFormat::WriteFontStart(const DocElement& element) {
    const auto& font = static_cast<const DocFont&>(element);
    // The group opens even when the font sets nothing, because the end mark closes one in any
    // case.
    piece.Assign("{");
    if (font.IsColorSet()) {
        piece.Append("\\cf");
        // Finds the entry made by WriteHeader. The first colour and face of a document, in size 5
        // with a base of 24, give "{\cf3\f3\fs48 ".
        piece.AppendNumber(ColorNumber(font.GetRed(), font.GetGreen(), font.GetBlue(), colors));
    }
    if (font.HasFace()) {
        piece.Append("\\f");
        piece.AppendNumber(FontNumber(font.GetFace(), fonts));
    }
    if (font.IsSizeSet()) {
        piece.Append("\\fs");
        piece.AppendNumber(FontSize(font.GetSize(), baseSize));
    }
    piece.AppendChar(' ');
    AddPiece(true);
}

// Closes the group that the link's start opened. In help mode the target follows as hidden text,
// which Windows Help reads as the topic to jump to.
void DocRtfFormat::WriteLinkEnd(const DocAnchor& link, const DocContent& content) {
    if (!help) {
        AddText("} ", false);
        return;
    }
    const DocAnchor* target = FindAnchorNoCase(content, link.GetTargetAnchor());
    // The jump needs a topic, so the anchor found is asked for its topic name. When the document
    // has no such anchor, the link's own target is written.
    escaped.Assign(target != nullptr ? target->GetTopicName() : link.GetTargetAnchor());
    EscapeText(escaped);
    piece.Assign("}{\\v ");
    piece.Append(escaped);
    piece.Append("} ");
    AddPiece(false);
}
