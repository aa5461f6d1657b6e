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

struct FamilyKeyword {
    const char* keyword;
    const char* family;
};

constexpr std::array<FamilyKeyword, 15> kFamilies = {{{"times", "roman"},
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
                                                      {"english", "decor"}}};

constexpr int32_t kIndentStep = 624;
constexpr int32_t kFirstLineIndent = 288;
constexpr int32_t kLinkColor = 2;
constexpr char32_t kNoBreakSpace = 160;

// Half-points of a headline of the level.
int32_t HeadlineSize(int level, int32_t base) {
    switch (level) {
        case 1:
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
    out.AppendNumber(static_cast<int16_t>(static_cast<uint16_t>(character)));
    out.AppendChar('?');
}

// The first anchor start named like the target (case aside); null when none.
const DocAnchor* FindAnchorNoCase(const DocContent& content, const char* name) {
    const TextString target(name);
    for (const DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
        if (e->IsStartOf(DocKind::kAnchor)) {
            const auto* anchor = static_cast<const DocAnchor*>(e);
            if (anchor->IsNamed() && target.IsEqual(anchor->GetName(), false)) {
                return anchor;
            }
        }
    }
    return nullptr;
}

bool IsLocalLink(const DocElement* element) {
    if (element == nullptr || element->GetKind() != DocKind::kAnchor) {
        return false;
    }
    const auto* anchor = static_cast<const DocAnchor*>(element);
    return anchor->HasTargetAnchor() && !anchor->HasTargetFile();
}

}  // namespace

// ---- Tables and escapes ----

const char* DocRtfFormat::FontFamily(const char* face) {
    TextString lower(face);
    lower.MakeLower();
    for (const FamilyKeyword& entry : kFamilies) {
        if (lower.Find(entry.keyword, 0, true) >= 0) {
            return entry.family;
        }
    }
    return "roman";
}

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
    const int32_t number = static_cast<int32_t>(colors.size()) + 1;
    colors.push_back(RtfColorEntry{number, red, green, blue});
    return number;
}

void DocRtfFormat::EscapeText(TextString& text) {
    const std::string_view source(text.GetText(), static_cast<std::size_t>(text.GetLength()));
    TextString escaped;
    char hex[8];
    std::size_t position = 0;
    while (position < source.size()) {
        const char32_t c = DecodeUtf8Char(source, position);
        if (c == kNoBreakSpace) {
            escaped.AppendChar(' ');
        } else if (c > 255) {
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
    TextString line;
    while (ReadLine(line)) {
    }
}

// ---- Writing ----

void DocRtfFormat::AddPiece(bool separate) {
    AddText(piece_, separate);
}

void DocRtfFormat::AddFontPiece(const char* prefix, int32_t number, const char* suffix) {
    piece_.Assign(prefix);
    piece_.AppendNumber(number);
    piece_.Append(suffix);
    AddPiece(true);
}

void DocRtfFormat::WriteHeader(DocContent& content) {
    AddText(help_ ? "{\\rtf1\\ansi\\deff1" : "{\\rtf1\\ansi\\deff1\\uc1", true);
    FlushLine();
    escaped_.Assign(content.GetTitle());
    EscapeText(escaped_);
    piece_.Assign("{\\title ");
    piece_.Append(escaped_);
    piece_.AppendChar('}');
    AddPiece(true);
    FlushLine();

    fonts_.clear();
    colors_.clear();
    timesNumber_ = FontNumber("Times New Roman", fonts_);
    ColorNumber(0, 0, 0, colors_);
    ColorNumber(0, 128, 0, colors_);
    courierNumber_ = FontNumber("Courier New", fonts_);
    for (const DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
        if (e->IsStartOf(DocKind::kFont)) {
            const auto* font = static_cast<const DocFont*>(e);
            if (font->HasFace()) {
                FontNumber(font->GetFace(), fonts_);
            }
            if (font->IsColorSet()) {
                ColorNumber(font->GetRed(), font->GetGreen(), font->GetBlue(), colors_);
            }
        }
    }

    AddText("{\\fonttbl", true);
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        escaped_ = fonts_[i].face;
        EscapeText(escaped_);
        piece_.Assign("{\\f");
        piece_.AppendNumber(fonts_[i].number);
        piece_.Append("\\f");
        piece_.Append(fonts_[i].family);
        piece_.Append("\\fcharset0\\fprq2 ");
        piece_.Append(escaped_);
        piece_.Append(i + 1 == fonts_.size() ? ";}}" : ";}");
        AddPiece(true);
        FlushLine();
    }
    AddText("{\\colortbl;", true);
    FlushLine();
    for (const RtfColorEntry& color : colors_) {
        piece_.Assign("\\red");
        piece_.AppendNumber(color.red);
        piece_.Append("\\green");
        piece_.AppendNumber(color.green);
        piece_.Append("\\blue");
        piece_.AppendNumber(color.blue);
        piece_.AppendChar(';');
        AddPiece(true);
        FlushLine();
    }
    AddText("}", true);
    FlushLine();
    piece_.Assign("{\\f");
    piece_.AppendNumber(timesNumber_);
    piece_.Append("\\fs");
    piece_.AppendNumber(baseSize_);
    AddPiece(true);
    FlushLine();
}

void DocRtfFormat::Write(DocContent& content) {
    textWritten_ = false;
    browsePending_ = true;
    titlePending_ = true;
    indentTwips_ = 0;
    headlineText_.Clear();
    collecting_ = false;
    firstHeadline_ = true;
    topicCounter_ = 1;
    WriteHeader(content);
    StartTopic(firstTopicName_);
    for (const DocElement* element = content.FirstElement(); element != nullptr;
         element = element->Next()) {
        WriteElement(*element, content);
    }
    AddText("}}", true);
    FlushLine();
}

void DocRtfFormat::StartTopic(const char* name) {
    if (!help_) {
        return;
    }
    piece_.Clear();
    if (textWritten_) {
        piece_.Append("\\page");
        browsePending_ = true;
        titlePending_ = true;
    }
    escaped_.Assign(name);
    EscapeText(escaped_);
    piece_.Append("#{\\footnote ");
    piece_.Append(escaped_);
    piece_.AppendChar('}');
    if (browsePending_) {
        piece_.Append("+{\\footnote XBrowseLabelX}");
        browsePending_ = false;
    }
    AddPiece(true);
    FlushLine();
}

void DocRtfFormat::WriteElement(const DocElement& element, const DocContent& content) {
    switch (element.GetKind()) {
        case DocKind::kText:
            escaped_.Assign(element.GetText());
            EscapeText(escaped_);
            if (collecting_) {
                if (headlineText_.IsNotEmpty()) {
                    headlineText_.AppendChar(' ');
                }
                headlineText_.Append(escaped_);
            }
            AddText(escaped_, true);
            textWritten_ = true;
            return;
        case DocKind::kBreak:
            if (textWritten_) {
                AddText("{\\line}", true);
                FlushLine();
            }
            return;
        case DocKind::kLine:
            AddText("{\\nowidctlpar\\brdrb\\brdrs\\brdrw10\\brsp20\\adjustright{\\par}}", false);
            FlushLine();
            return;
        default:
            WriteMark(element, content);
            return;
    }
}

void DocRtfFormat::WriteMark(const DocElement& element, const DocContent& content) {
    const bool start = element.IsStart();
    if (!start && !element.IsEnd()) {
        return;
    }
    switch (element.GetKind()) {
        case DocKind::kPreformatted:
            if (start) {
                AddFontPiece("{\\f", courierNumber_, " ");
            }
            if (textWritten_) {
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
                AddFontPiece("{\\f", courierNumber_, " ");
            } else {
                AddText("} ", false);
            }
            return;
        case DocKind::kIndent:
            indentTwips_ += start ? kIndentStep : -kIndentStep;
            if (indentTwips_ < 0) {
                indentTwips_ = 0;
            }
            if (start) {
                AddFontPiece("{\\li", indentTwips_, " ");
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
                indentTwips_ += kIndentStep;
                piece_.Assign("{\\fi-");
                piece_.AppendNumber(kFirstLineIndent);
                piece_.Append("\\li");
                piece_.AppendNumber(indentTwips_);
                piece_.Append(" {");
                AddPiece(true);
            } else {
                AddText("}}", true);
                indentTwips_ -= kIndentStep;
            }
            FlushLine();
            return;
        case DocKind::kListItem:
            if (start) {
                const auto& item = static_cast<const DocListItem&>(element);
                FlushLine();
                if (item.IsOrdered()) {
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
            if (start && IsLocalLink(&element)) {
                if (help_) {
                    AddText("{\\uldb", true);
                } else {
                    AddFontPiece("{\\ul\\cf", kLinkColor, "");
                }
            } else if (!start && IsLocalLink(element.GetPartner())) {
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
    const DocElement* start = element.IsStart() ? &element : element.GetPartner();
    const int32_t alignment =
        start != nullptr ? static_cast<const DocParagraph*>(start)->GetAlignment() : 0;
    const bool isStart = element.IsStart();
    if (alignment == DocParagraph::kRight) {
        AddText(isStart ? "{\\par\\qr " : "}\\par", true);
    } else if (alignment == DocParagraph::kCentred) {
        AddText(isStart ? "{\\par\\qc " : "\\par}", true);
    } else if (textWritten_) {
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
    collecting_ = true;
    headlineText_.Clear();
    piece_.Clear();
    if (help_) {
        if (headline.HasAnchorName()) {
            StartTopic(headline.GetAnchorName());
        } else if (!firstHeadline_) {
            char name[40];
            std::snprintf(name, sizeof name, "XDummyPageAnchorX%06ld",
                          static_cast<long>(topicCounter_));
            ++topicCounter_;
            StartTopic(name);
        }
        piece_.Clear();
    } else {
        piece_.Assign(textWritten_ ? "\\par" : "");
        piece_.Append("{\\tc\\tcl");
        piece_.AppendNumber(level);
    }
    piece_.Append("{\\outlinelevel");
    piece_.AppendNumber(level - 1);
    piece_.Append("\\adjustright\\b\\f");
    piece_.AppendNumber(timesNumber_);
    piece_.Append("\\fs");
    piece_.AppendNumber(HeadlineSize(level, baseSize_));
    piece_.AppendChar(' ');
    AddPiece(true);
    firstHeadline_ = false;
}

void DocRtfFormat::WriteHeadlineEnd() {
    collecting_ = false;
    AddText("}", false);
    FlushLine();
    if (help_) {
        piece_.Clear();
        if (titlePending_) {
            piece_.Append("${\\footnote ");
            piece_.Append(headlineText_);
            piece_.AppendChar('}');
            titlePending_ = false;
        }
        piece_.Append("K{\\footnote ");
        piece_.Append(headlineText_);
        piece_.AppendChar('}');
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
    piece_.Assign("{");
    if (font.IsColorSet()) {
        piece_.Append("\\cf");
        piece_.AppendNumber(
            ColorNumber(font.GetRed(), font.GetGreen(), font.GetBlue(), colors_));
    }
    if (font.HasFace()) {
        piece_.Append("\\f");
        piece_.AppendNumber(FontNumber(font.GetFace(), fonts_));
    }
    if (font.IsSizeSet()) {
        piece_.Append("\\fs");
        piece_.AppendNumber(FontSize(font.GetSize(), baseSize_));
    }
    piece_.AppendChar(' ');
    AddPiece(true);
}

void DocRtfFormat::WriteLinkEnd(const DocAnchor& link, const DocContent& content) {
    if (!help_) {
        AddText("} ", false);
        return;
    }
    const DocAnchor* target = FindAnchorNoCase(content, link.GetTargetAnchor());
    escaped_.Assign(target != nullptr ? target->GetTopicName() : link.GetTargetAnchor());
    EscapeText(escaped_);
    piece_.Assign("}{\\v ");
    piece_.Append(escaped_);
    piece_.Append("} ");
    AddPiece(false);
}
