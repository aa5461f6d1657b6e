/*
 * Turns HTML into document elements and back. Read takes one token at a time and appends elements
 * for texts and for the tags it knows. Write sends the page frame and the title, then walks the
 * element chain and passes each element to the line builder as text or tag pieces. The members
 * piece and quoted are shared work texts, one for the piece being built and one for an attribute
 * value, so each use overwrites the last. On both sides a flag tells whether a preformatted range
 * is open, which changes how line ends and breaks are treated.
 */
#include "documents/DocHtmlFormat.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "documents/DocAnchor.h"
#include "documents/DocBreak.h"
#include "documents/DocContent.h"
#include "documents/DocFont.h"
#include "documents/DocHeadline.h"
#include "documents/DocLine.h"
#include "documents/DocListItem.h"
#include "documents/DocParagraph.h"
#include "documents/DocPlainMark.h"
#include "documents/DocText.h"
#include "documents/HtmlEntityTable.h"
#include "documents/HtmlTokenizer.h"
#include "foundation/TextEncoding.h"

namespace {

// The tag of a start or end mark that carries nothing but its kind; null for other kinds. A
// preformatted range is written by its own rules.
const char* PlainTag(int32_t kind) {
    // The null also makes WriteStart and WriteEnd pass over kinds that have no tag of their own.
    return kind == DocKind::kPreformatted ? nullptr : DocPlainMarkKeyword(kind);
}

// An attribute value in double quotes. A quote or an ampersand inside is written as an entity
// reference, as browsers expect (the reader also takes quotes doubled, as older pages hold
// them); tab, line feed and carriage return as escapes.
void QuoteAttributeValue(TextString& value) {
    // Ampersands must go first, or the one in each inserted quote entity would be encoded again.
    value.Replace("&", "&amp;", true);
    value.Replace("\"", "&quot;", true);
    value.Quote(false, true);
}

// Headline level of a tag name "H1" to "H9"; 0 for any other name.
int HeadlineLevel(const char* name) {
    // The tests run from left to right, so the zero byte of a shorter name ends them before
    // anything behind it is read. "H10" fails on its third character.
    if (name[0] == 'H' && name[1] >= '1' && name[1] <= '9' && name[2] == 0) {
        return name[1] - '0';
    }
    return 0;
}

// A mark for the tags whose start and end differ only in role; null for other tags.
std::unique_ptr<DocElement> MakeSimpleMark(const char* name, int role) {
    // The names are compared exactly, so they must arrive in upper case.
    if (int level = HeadlineLevel(name)) {
        return std::make_unique<DocHeadline>(level, role);
    }
    const std::string_view tag(name);
    if (tag == "B")
        return std::make_unique<DocBold>(role);
    if (tag == "I")
        return std::make_unique<DocItalic>(role);
    if (tag == "U")
        return std::make_unique<DocUnderline>(role);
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
    return nullptr;
}

std::unique_ptr<DocElement> MakeFontStart(const HtmlToken& token) {
    auto font = std::make_unique<DocFont>(DocRole::kStart);
    const char* color = token.GetAttribute("COLOR");
    // An empty value counts as no attribute and leaves the font's field unset; the same goes for
    // the face and the size below.
    if (*color != 0) {
        // SetColorText reads digits from the first character on, so a leading hash sign has to be
        // skipped: "#FF0000" is passed on as "FF0000".
        font->SetColorText(*color == '#' ? color + 1 : color);
    }
    const char* face = token.GetAttribute("FACE");
    if (*face != 0) {
        font->SetFace(face);
    }
    const char* size = token.GetAttribute("SIZE");
    if (*size != 0) {
        // A text without a number reads as 0, which SetSize raises to 1, and "12" is held at 7. A
        // size that is given therefore always counts as set.
        font->SetSize(DocFormat::ReadDecimal(size));
    }
    return font;
}

std::unique_ptr<DocElement> MakeAnchorStart(const HtmlToken& token) {
    auto anchor = std::make_unique<DocAnchor>(DocRole::kStart);
    const char* name = token.GetAttribute("NAME");
    if (*name != 0) {
        anchor->SetName(name);
    }
    const TextString reference(token.GetAttribute("HREF"));
    // The first hash sign divides file and anchor: "page.htm#top" gives "page.htm" and "top",
    // while "#top" gives an empty file and the anchor "top". Without a hash sign the whole
    // reference is the file.
    const int32_t hash = reference.Find('#');
    if (hash < 0) {
        anchor->SetTargetFile(reference);
    } else {
        TextString part;
        reference.GetMid(0, hash, part);
        anchor->SetTargetFile(part);
        reference.GetFrom(hash + 1, part);
        anchor->SetTargetAnchor(part);
    }
    return anchor;
}

int32_t ParagraphAlignment(const HtmlToken& token) {
    TextString align(token.GetAttribute("ALIGN"));
    // Upper-casing lets "center" match as well; a missing or unknown value falls through to left.
    align.MakeUpper();
    if (align == "CENTER") {
        return DocParagraph::kCentred;
    }
    return align == "RIGHT" ? DocParagraph::kRight : DocParagraph::kLeft;
}

}  // namespace

// ---- Reading ----

void DocHtmlFormat::Read(DocContent& content) {
    HtmlTokenizer tokenizer(*this);
    bool preformatted = false;
    while (std::unique_ptr<HtmlToken> token = tokenizer.NextToken()) {
        // The name is taken from the token, which is destroyed at the end of each round, so the
        // pointer must not be used beyond it.
        const char* name = token->GetText();
        switch (token->GetKind()) {
            case HtmlToken::kLineEnd:
                // Line ends carry meaning only inside a preformatted range, where each becomes a
                // break; elsewhere HTML treats them as white space.
                if (preformatted) {
                    content.AppendElement(std::make_unique<DocBreak>());
                }
                break;
            case HtmlToken::kText:
                // The blank between two tags leaves an empty text, which carries nothing.
                if (*name != 0) {
                    content.AppendElement(std::make_unique<DocText>(name, true));
                }
                break;
            // Tags that no branch knows, such as HTML, HEAD, BODY and TITLE, add no element, yet
            // the text between them still arrives as text tokens.
            case HtmlToken::kStartTag:
                if (token->IsStartTag("PRE")) {
                    content.AppendElement(std::make_unique<DocPreformatted>(DocRole::kStart));
                    preformatted = true;
                } else if (token->IsStartTag("P")) {
                    // Inside a preformatted range paragraph tags are dropped, the end tag below as
                    // well, so no paragraph mark is left without its partner when both lie within
                    // the range.
                    if (!preformatted) {
                        content.AppendElement(std::make_unique<DocParagraph>(
                            DocRole::kStart, ParagraphAlignment(*token)));
                    }
                } else if (token->IsStartTag("BR")) {
                    // Inside a preformatted range the line ends already supply the breaks, so a BR
                    // tag adds none.
                    if (!preformatted) {
                        content.AppendElement(std::make_unique<DocBreak>());
                    }
                } else if (token->IsStartTag("FONT")) {
                    content.AppendElement(MakeFontStart(*token));
                } else if (token->IsStartTag("A")) {
                    content.AppendElement(MakeAnchorStart(*token));
                } else if (token->IsStartTag("HR")) {
                    content.AppendElement(std::make_unique<DocLine>());
                } else if (auto mark = MakeSimpleMark(name, DocRole::kStart)) {
                    content.AppendElement(std::move(mark));
                }
                break;
            case HtmlToken::kEndTag:
                if (token->IsEndTag("TITLE")) {
                    // The start tag left no element, so the title's text was appended like body
                    // text. It is taken back out here and would otherwise show up in the document
                    // as well. If the last element is not a text, the title stays as it was.
                    DocElement* last = content.LastElement();
                    if (last != nullptr && last->IsText()) {
                        // The title is set before the removal because last must not be used once
                        // its element is gone.
                        content.SetTitle(last->GetText());
                        (void)content.RemoveElement(last);
                    }
                } else if (token->IsEndTag("PRE")) {
                    content.AppendElement(std::make_unique<DocPreformatted>(DocRole::kEnd));
                    preformatted = false;
                } else if (token->IsEndTag("P")) {
                    if (!preformatted) {
                        content.AppendElement(std::make_unique<DocParagraph>(DocRole::kEnd));
                    }
                } else if (token->IsEndTag("FONT")) {
                    content.AppendElement(std::make_unique<DocFont>(DocRole::kEnd));
                } else if (token->IsEndTag("A")) {
                    content.AppendElement(std::make_unique<DocAnchor>(DocRole::kEnd));
                } else if (token->IsEndTag("HR")) {
                    content.AppendElement(std::make_unique<DocLine>());
                } else if (auto mark = MakeSimpleMark(name, DocRole::kEnd)) {
                    content.AppendElement(std::move(mark));
                }
                break;
            default:
                break;
        }
    }
}

// ---- Writing ----

void DocHtmlFormat::EncodeEntities(TextString& text) {
    const std::string_view source(text.GetText(), static_cast<std::size_t>(text.GetLength()));
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, which may have an entity too. The
    // cast is needed where char is signed, since such bytes would compare as negative. Text
    // without any of these characters is left as it stands, with no copy built.
    const bool plain = std::none_of(source.begin(), source.end(), [](char c) {
        return c == '"' || c == '&' || c == '<' || c == '>' ||
               static_cast<unsigned char>(c) >= 0x80;
    });
    if (plain) {
        return;
    }
    TextString encoded;
    std::size_t position = 0;
    while (position < source.size()) {
        const std::size_t start = position;
        // Decoding moves position past the character, so the bytes from start to position are
        // exactly that character and can be copied unchanged when it has no entity.
        const char32_t character = DecodeUtf8Char(source, position);
        const int32_t row =
            character == ' ' ? HtmlEntityTable::kNone : HtmlEntityTable::FindCharacter(character);
        if (row == HtmlEntityTable::kNone) {
            encoded.AppendBytes(source.data() + start, static_cast<int>(position - start));
        } else {
            encoded.AppendChar('&');
            encoded.Append(HtmlEntityTable::Name(row));
            encoded.AppendChar(';');
        }
    }
    // Replaced only after the loop, since source is a view of the bytes of text.
    text = encoded;
}

void DocHtmlFormat::Write(DocContent& content) {
    inPreformatted = false;
    AddText("<HTML>", true);
    FlushLine();
    AddText("<HEAD>", true);
    FlushLine();
    piece.Assign(content.GetTitle());
    if (piece.IsNotEmpty()) {
        // The title is encoded like any text: raw markup characters in it would end the title
        // early when the page is read back.
        // The reader takes only the last line before </TITLE> as the title, so the title line
        // is never broken.
        EncodeEntities(piece);
        // Only the first two pieces ask for a blank, so the closing tag follows the title's last
        // character directly.
        AddUnbroken("<TITLE>", true);
        AddUnbroken(piece, true);
        AddUnbroken("</TITLE>", false);
        FlushLine();
    }
    AddText("</HEAD>", false);
    FlushLine();
    AddText("<BODY>", true);
    for (const DocElement* element = content.FirstElement(); element != nullptr;
         element = element->Next()) {
        WriteElement(*element);
    }
    AddText("</BODY>", true);
    FlushLine();
    AddText("</HTML>", true);
    FlushLine();
}

void DocHtmlFormat::WriteElement(const DocElement& element) {
    // Texts, breaks and rules are finished in this switch. What remains is written as a start or
    // end mark, and an element that is neither writes nothing.
    switch (element.GetKind()) {
        case DocKind::kText:
            piece.Assign(element.GetText());
            EncodeEntities(piece);
            AddText(piece, true);
            return;
        case DocKind::kBreak:
            // Inside a preformatted range the line end is itself the break. Elsewhere it means
            // nothing to a browser, so a BR tag opens the next line.
            FlushLine();
            if (!inPreformatted) {
                AddText("<BR>", true);
            }
            return;
        case DocKind::kLine:
            AddText("<HR>", true);
            return;
        default:
            break;
    }
    if (element.IsStart()) {
        WriteStart(element);
    } else if (element.IsEnd()) {
        WriteEnd(element);
    }
}

void DocHtmlFormat::WriteStart(const DocElement& element) {
    const int32_t kind = element.GetKind();
    if (kind == DocKind::kFont) {
        WriteFontStart(element);
        return;
    }
    if (kind == DocKind::kAnchor) {
        WriteAnchorStart(element);
        return;
    }
    piece.Clear();
    if (kind == DocKind::kPreformatted) {
        // Whatever is pending is written first, so the tag stands on a line of its own. The flag
        // then makes the breaks that follow come out as bare line ends.
        FlushLine();
        AddText("<PRE>", true);
        FlushLine();
        inPreformatted = true;
        return;
    }
    if (kind == DocKind::kParagraph) {
        const int32_t alignment = static_cast<const DocParagraph&>(element).GetAlignment();
        piece.Assign("<P");
        if (alignment == DocParagraph::kRight) {
            piece.Append(" ALIGN=\"RIGHT\"");
        } else if (alignment == DocParagraph::kCentred) {
            piece.Append(" ALIGN=\"CENTER\"");
        }
        piece.AppendChar('>');
    } else if (int level = DocHeadline::Level(&element)) {
        piece.Assign("<H");
        piece.AppendNumber(level);
        piece.AppendChar('>');
    } else if (const char* tag = PlainTag(kind)) {
        piece.Assign("<");
        piece.Append(tag);
        piece.AppendChar('>');
    } else {
        // Leaving before the flush keeps a kind without a tag from ending the pending line.
        return;
    }
    // Paragraphs, headlines and plain marks begin a new output line; font and anchor starts have
    // returned above and stay in the running text.
    FlushLine();
    AddText(piece, true);
}

void DocHtmlFormat::WriteEnd(const DocElement& element) {
    const int32_t kind = element.GetKind();
    if (kind == DocKind::kPreformatted) {
        // Ends the last preformatted line, so that the closing tag does not join its text.
        FlushLine();
        AddText("</PRE>", false);
        FlushLine();
        inPreformatted = false;
        return;
    }
    if (kind == DocKind::kParagraph) {
        piece.Assign("</P>");
    } else if (kind == DocKind::kFont) {
        piece.Assign("</FONT>");
    } else if (kind == DocKind::kAnchor) {
        piece.Assign("</A>");
    } else if (int level = DocHeadline::Level(&element)) {
        piece.Assign("</H");
        piece.AppendNumber(level);
        piece.AppendChar('>');
    } else if (const char* tag = PlainTag(kind)) {
        piece.Assign("</");
        piece.Append(tag);
        piece.AppendChar('>');
    } else {
        return;
    }
    // Added without a blank, so the end tag sits right behind the text it closes.
    AddText(piece, false);
}

void DocHtmlFormat::WriteFontStart(const DocElement& element) {
    const auto& font = static_cast<const DocFont&>(element);
    piece.Assign("<FONT");
    // The colour needs no encoding: its text only ever holds six hexadecimal digits.
    if (font.IsColorSet()) {
        piece.Append(" COLOR=\"#");
        piece.Append(font.GetColorText());
        piece.AppendChar('"');
    }
    if (font.HasFace()) {
        quoted.Assign(font.GetFace());
        // A raw quote in the value would end the attribute early and also upset the count of
        // quotes by which BreakPosition can keep quoted text together.
        QuoteAttributeValue(quoted);
        piece.Append(" FACE=");
        piece.Append(quoted);
    }
    if (font.IsSizeSet()) {
        piece.Append(" SIZE=");
        piece.AppendNumber(font.GetSize());
    }
    piece.AppendChar('>');
    // The tag is one piece, but AddText may still break it at the blanks between attributes, and
    // inside quoted values too unless keepQuotedTogether is set.
    AddText(piece, true);
}

void DocHtmlFormat::WriteAnchorStart(const DocElement& element) {
    const auto& anchor = static_cast<const DocAnchor&>(element);
    piece.Assign("<A");
    if (anchor.IsNamed()) {
        quoted.Assign(anchor.GetName());
        QuoteAttributeValue(quoted);
        piece.Append(" NAME=");
        piece.Append(quoted);
    }
    // Joins what MakeAnchorStart splits: "page.htm" and "top" become "page.htm#top", and an anchor
    // alone becomes "#top". With neither part there is no HREF, and the tag only names a place.
    if (anchor.HasTargetFile() || anchor.HasTargetAnchor()) {
        quoted.Assign(anchor.GetTargetFile());
        if (anchor.HasTargetAnchor()) {
            quoted.AppendChar('#');
            quoted.Append(anchor.GetTargetAnchor());
        }
        // Quoted after the parts are joined, so that one pair of quotes encloses the whole
        // reference.
        QuoteAttributeValue(quoted);
        piece.Append(" HREF=");
        piece.Append(quoted);
    }
    piece.AppendChar('>');
    AddText(piece, true);
}
