/*
 * Turns a document into keyword lines and back. Write puts out the title and the file name first
 * and then walks the element list, building each mark's line in the shared work text before
 * handing it to WriteAligned. Read takes the keyword off each line, picks the element from it and
 * appends that to the document, so the order of lines is the order of elements. Both directions
 * must agree on the keywords, on the order of the arguments and on "-" as the sign for an unset
 * argument. Texts pass through EscapeText and UnescapeText, which keep a line feed inside a text
 * from ending its line.
 */
#include "documents/DocInternalFormat.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "documents/DocAnchor.h"
#include "documents/DocBreak.h"
#include "documents/DocContent.h"
#include "documents/DocFileMark.h"
#include "documents/DocFileName.h"
#include "documents/DocFont.h"
#include "documents/DocHeadline.h"
#include "documents/DocLine.h"
#include "documents/DocListItem.h"
#include "documents/DocParagraph.h"
#include "documents/DocPlainMark.h"
#include "documents/DocText.h"

namespace {

// Maps a keyword to a mark that needs no arguments. The keyword must already be in upper case and
// free of its slash, as Read prepares it; the slash decides the role instead. The keywords match
// those of DocPlainMarkKeyword, so a new plain mark has to be added in both places.
std::unique_ptr<DocElement> MakePlainMark(std::string_view keyword, int role) {
    // Exactly one digit from 1 to 9 may follow the H, so "H3" gives level 3 while "HR", "H0" and
    // "H10" do not match here.
    if (keyword.size() == 2 && keyword[0] == 'H' && keyword[1] >= '1' && keyword[1] <= '9') {
        return std::make_unique<DocHeadline>(keyword[1] - '0', role);
    }
    if (keyword == "PRE")
        return std::make_unique<DocPreformatted>(role);
    if (keyword == "B")
        return std::make_unique<DocBold>(role);
    if (keyword == "I")
        return std::make_unique<DocItalic>(role);
    if (keyword == "U")
        return std::make_unique<DocUnderline>(role);
    if (keyword == "CODE")
        return std::make_unique<DocCode>(role);
    if (keyword == "DIR")
        return std::make_unique<DocIndent>(role);
    if (keyword == "OL")
        return std::make_unique<DocOrderedList>(role);
    if (keyword == "UL")
        return std::make_unique<DocUnorderedList>(role);
    if (keyword == "LI")
        return std::make_unique<DocListItem>(role);
    // Read drops a line whose keyword gives null here and goes on with the next one.
    return nullptr;
}

// Word n of the rest of a line; "-" counts as no word.
bool Field(const TextString& rest, int n, TextString& word) {
    // The words count from 1. The false result lets the caller leave the element's default in
    // place.
    rest.GetToken(word, n, ' ', nullptr, nullptr, true, nullptr, nullptr);
    return word.IsNotEmpty() && !(word == "-");
}

}  // namespace

// ---- Escapes of texts ----

void DocInternalFormat::EscapeText(TextString& text) {
    const std::string_view source(text.GetText(), static_cast<std::size_t>(text.GetLength()));
    // Most of the work can be skipped when neither character occurs; the text then stays
    // untouched.
    if (source.find_first_of("\\\n") == std::string_view::npos) {
        return;
    }
    // The result is built apart because source looks into the buffer of the text itself, which
    // must not change during the loop.
    TextString escaped;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') {
            escaped.Append("\\n");
            continue;
        }
        escaped.AppendChar(c);
        const char next = i + 1 < source.size() ? source[i + 1] : 0;
        // A backslash is doubled just where the reader would otherwise take it for an escape:
        // "C:\new" becomes "C:\\new", while "C:\dir" stays as it is. The line feed counts too,
        // because it is about to be written as a backslash and an n. A backslash at the end of the
        // text stays single.
        if (c == '\\' && (next == 'n' || next == '\\' || next == '\n')) {
            escaped.AppendChar('\\');
        }
    }
    text = escaped;
}

void DocInternalFormat::UnescapeText(TextString& text) {
    const std::string_view source(text.GetText(), static_cast<std::size_t>(text.GetLength()));
    if (source.find('\\') == std::string_view::npos) {
        return;
    }
    TextString plain;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char next = i + 1 < source.size() ? source[i + 1] : 0;
        // Scans from left to right and takes escapes in pairs, so "C:\\new" gives back "C:\new".
        if (source[i] == '\\' && (next == 'n' || next == '\\')) {
            plain.AppendChar(next == 'n' ? '\n' : '\\');
            // Skips the second character of the pair. Without this, the second backslash in "\\n"
            // would join the n and come out as a line feed.
            ++i;
        } else {
            plain.AppendChar(source[i]);
        }
    }
    text = plain;
}

// ---- Writing ----

void DocInternalFormat::WriteLine(const char* keyword, const char* argument) {
    // The argument must not point into this work text, since it is overwritten before the argument
    // is appended. Callers therefore prepare arguments in the other work text.
    line.Assign(keyword);
    if (argument != nullptr) {
        line.AppendChar(' ');
        line.Append(argument);
    }
    WriteAligned(line);
}

// Adds one argument to the line begun by WriteElement. Arguments are found again by their
// position, so an unset one still takes its place as "-": a font with nothing but size 5 is
// written as "FONT - - 5".
void DocInternalFormat::AppendField(const char* value, bool quote) {
    line.AppendChar(' ');
    if (value == nullptr || *value == 0) {
        line.AppendChar('-');
        return;
    }
    field.Assign(value);
    if (quote) {
        field.Quote(false, true);
    }
    line.Append(field);
}

// The file name has to come before the first element, because ReadFileName takes a name found
// there as that of the document and a later one as a file mark.
void DocInternalFormat::Write(DocContent& content) {
    if (*content.GetExplicitTitle() != 0) {
        field.Assign(content.GetExplicitTitle());
        EscapeText(field);
        WriteLine("TIT", field);
    }
    if (content.FileNames().GetCount() > 0) {
        WriteLine("FILE", content.GetFileName());
    }
    for (const DocElement* element = content.FirstElement(); element != nullptr;
         element = element->Next()) {
        WriteElement(*element, content);
    }
}

void DocInternalFormat::WriteElement(const DocElement& element, const DocContent& content) {
    const int32_t kind = element.GetKind();
    const bool end = element.IsEnd();
    switch (kind) {
        case DocKind::kText:
            // Escaping works in place, so it is done on a copy and the element keeps its text.
            field.Assign(element.GetText());
            EscapeText(field);
            WriteLine("TXT", field);
            return;
        case DocKind::kBreak:
            WriteLine("BR", nullptr);
            return;
        case DocKind::kLine:
            WriteLine("HR", nullptr);
            return;
        case DocKind::kFileMark: {
            const char* name = static_cast<const DocFileMark&>(element).GetFileName();
            // The document's own name already stands in the line at the top, so a mark that
            // repeats it, case aside, is left out.
            if (!TextString(name).IsEqual(content.GetFileName(), false)) {
                WriteLine("FILE", name);
            }
            return;
        }
        default:
            break;
    }
    // What is left to write below are start and end marks; any other element has no line in this
    // format.
    if (!element.IsStart() && !end) {
        return;
    }
    // End marks are written as slash and keyword alone. Their arguments belong to the start mark.
    line.Assign(end ? "/" : "");
    if (int level = DocHeadline::Level(&element)) {
        line.AppendChar('H');
        line.AppendNumber(level);
    } else if (const char* keyword = DocPlainMarkKeyword(kind)) {
        line.Append(keyword);
    } else if (kind == DocKind::kParagraph) {
        line.AppendChar('P');
        if (!end) {
            const int32_t alignment = static_cast<const DocParagraph&>(element).GetAlignment();
            // An alignment other than centred or right is written as LEFT, which matches the
            // default on reading.
            line.Append(alignment == DocParagraph::kCentred ? " CENTER"
                        : alignment == DocParagraph::kRight ? " RIGHT"
                                                            : " LEFT");
        }
    } else if (kind == DocKind::kFont) {
        line.Append("FONT");
        if (!end) {
            const auto& font = static_cast<const DocFont&>(element);
            AppendField(font.IsColorSet() ? font.GetColorText() : nullptr, false);
            AppendField(font.GetFace(), true);
            // Stays empty when no size is set, which AppendField turns into "-".
            char size[16] = "";
            if (font.IsSizeSet()) {
                std::snprintf(size, sizeof size, "%d", static_cast<int>(font.GetSize()));
            }
            AppendField(size, false);
        }
    } else if (kind == DocKind::kAnchor) {
        line.AppendChar('A');
        if (!end) {
            const auto& anchor = static_cast<const DocAnchor&>(element);
            AppendField(anchor.GetName(), true);
            AppendField(anchor.GetTargetFile(), true);
            AppendField(anchor.GetTargetAnchor(), true);
        }
    } else {
        // The line begun above is dropped without being written; the next element assigns it anew.
        return;
    }
    WriteAligned(line);
}

// ---- Reading ----

void DocInternalFormat::ReadFileName(DocContent& content, TextString& rest) {
    rest.RemoveQuotes(true);
    if (rest.IsEmpty()) {
        return;
    }
    // The load gave the document its file name; file lines before any element rename it.
    if (content.ElementCount() == 0) {
        // Several file lines ahead of the first element overwrite one another, so the last one
        // counts.
        content.SetFileName(rest);
        return;
    }
    DocElement* last = content.LastElement();
    // Two file lines with no element between them would leave a mark for a file without content.
    // The newer name replaces the older one, and mark and name list are changed together so that
    // they stay in step.
    if (last->GetKind() == DocKind::kFileMark) {
        (void)content.RemoveElement(last);
        content.RemoveLastFileName();
    }
    content.AppendElement(std::make_unique<DocFileMark>(rest));
    content.AddFileName(rest);
}

void DocInternalFormat::Read(DocContent& content) {
    // Hides the member of the same name, which serves the writing methods.
    TextString line;
    TextString keyword;
    TextString word;
    while (ReadLine(line)) {
        keyword.Clear();
        // Takes the keyword out of the line, so that the arguments left behind count from 1 in
        // Field.
        line.TakeToken(keyword, ' ', false, nullptr, nullptr);
        keyword.MakeUpper();
        // The slash is taken off before the comparisons, so start and end marks share one branch.
        // Keywords without a role, such as BR or TXT, ignore it.
        const bool end = keyword.GetAt(0) == '/';
        if (end) {
            keyword.DeleteLeft(1);
        }
        if (keyword == "TXT" || keyword == "TIT") {
            // Texts keep their blanks: only the one blank after the keyword separates.
            line.DeleteLeft(1);
            UnescapeText(line);
            if (keyword == "TIT") {
                content.SetTitle(line);
            } else {
                content.AppendElement(std::make_unique<DocText>(line, false));
            }
            continue;
        }
        // Done after the branch for texts, whose trailing blanks are content.
        line.TrimRight();
        if (keyword == "FILE") {
            ReadFileName(content, line);
        } else if (keyword == "P") {
            int32_t alignment = DocParagraph::kLeft;
            if (!end) {
                // The result is not needed: whatever is neither CENTER nor RIGHT, "-" included,
                // reads as left.
                Field(line, 1, word);
                word.MakeUpper();
                alignment = word == "CENTER"  ? DocParagraph::kCentred
                            : word == "RIGHT" ? DocParagraph::kRight
                                              : DocParagraph::kLeft;
            }
            content.AppendElement(
                std::make_unique<DocParagraph>(end ? DocRole::kEnd : DocRole::kStart, alignment));
        } else if (keyword == "FONT") {
            auto font = std::make_unique<DocFont>(end ? DocRole::kEnd : DocRole::kStart);
            // The fields are read in the order in which WriteElement writes them: colour, face,
            // size. One that is missing or "-" leaves the font's own default unset.
            if (!end) {
                if (Field(line, 1, word))
                    font->SetColorText(word);
                if (Field(line, 2, word))
                    font->SetFace(word);
                if (Field(line, 3, word))
                    font->SetSize(ReadDecimal(word));
            }
            content.AppendElement(std::move(font));
        } else if (keyword == "A") {
            auto anchor = std::make_unique<DocAnchor>(end ? DocRole::kEnd : DocRole::kStart);
            // The order is that of WriteElement: name, target file, target anchor.
            if (!end) {
                if (Field(line, 1, word))
                    anchor->SetName(word);
                if (Field(line, 2, word))
                    anchor->SetTargetFile(word);
                if (Field(line, 3, word))
                    anchor->SetTargetAnchor(word);
            }
            content.AppendElement(std::move(anchor));
        } else if (keyword == "BR") {
            content.AppendElement(std::make_unique<DocBreak>());
        } else if (keyword == "HR") {
            content.AppendElement(std::make_unique<DocLine>());
        } else if (auto mark = MakePlainMark(std::string_view(keyword.GetText()),
                                             end ? DocRole::kEnd : DocRole::kStart)) {
            content.AppendElement(std::move(mark));
        }
    }
}
