#include <vector>

#include "documents/DocAnchor.h"
#include "documents/DocBreak.h"
#include "documents/DocContent.h"
#include "documents/DocHeadline.h"
#include "documents/DocParagraph.h"
#include "documents/DocPlainMark.h"
#include "documents/DocText.h"

// The table of contents: blocks of links to headlines, made of ordinary elements and inserted
// into the element list while it is walked. The inserted elements hold no headline, so the
// walk passes over them.
namespace {

// Where the block of a headline goes: after the end marks that follow the headline's end
// (top), or after the end marks that follow the last text of its section. Null when there is
// no such place.
DocElement* InsertionPoint(DocElement* headline, bool top) {
    DocElement* point = headline->Next();
    while (point != nullptr && !point->IsHeadlineEnd()) {
        point = point->Next();
    }
    if (point == nullptr) {
        return nullptr;
    }
    while (point->Next() != nullptr && point->Next()->IsEnd()) {
        point = point->Next();
    }
    if (top) {
        return point;
    }
    DocElement* lastText = nullptr;
    for (DocElement* e = point->Next(); e != nullptr && !e->IsHeadlineStart(); e = e->Next()) {
        if (e->IsText()) {
            lastText = e;
        }
    }
    if (lastText == nullptr) {
        return nullptr;
    }
    point = lastText;
    while (point->Next() != nullptr && point->Next()->IsEnd()) {
        point = point->Next();
    }
    return point;
}

// The headlines a block lists, in document order.
std::vector<DocElement*> ListedHeadlines(DocElement* owner, DocElement* scanStart,
                                         const DocContentsOptions& options) {
    std::vector<DocElement*> listed;
    const int level = DocHeadline::Level(owner);
    for (DocElement* e = scanStart; e != nullptr; e = e->Next()) {
        if (!e->IsHeadlineStart()) {
            continue;
        }
        const int depth = DocHeadline::Level(e);
        bool included;
        if (options.all) {
            included = true;
        } else if (depth <= level) {
            if (!options.current) {
                break;
            }
            included = depth == level;
        } else {
            // Without SUB a headline deeper than the last one listed is left out.
            included = listed.empty() || depth <= DocHeadline::Level(listed.back()) || options.sub;
        }
        if (e == owner) {
            included = options.current;
        }
        if (included) {
            listed.push_back(e);
        }
    }
    return listed;
}

// The texts of the headline, joined by blanks.
TextString HeadlineWords(const DocElement* headline) {
    TextString words;
    for (const DocElement* e = headline->Next(); e != nullptr && !e->IsHeadline(); e = e->Next()) {
        if (e->IsText()) {
            if (words.IsNotEmpty()) {
                words.AppendChar(' ');
            }
            words.Append(e->GetText());
        }
    }
    return words;
}

// Builds one block: every element goes right after the one inserted before it.
class ContentsBlock {
public:
    ContentsBlock(DocContent& content, DocElement* point) : content(content), cursor(point) {}

    void Build(const char* label, const std::vector<DocElement*>& listed) {
        int baseLevel = 0;
        for (DocElement* headline : listed) {
            const int depth = DocHeadline::Level(headline);
            if (headline == listed.front()) {
                baseLevel = depth;
                Open(label);
            } else {
                Insert(std::make_unique<DocBreak>());
            }
            AddEntry(headline, depth - baseLevel);
        }
        if (!listed.empty()) {
            Insert(std::make_unique<DocParagraph>(DocRole::kEnd));
            Insert(std::make_unique<DocIndent>(DocRole::kEnd));
        }
    }

private:
    DocElement* Insert(std::unique_ptr<DocElement> element) {
        cursor = content.InsertAfter(std::move(element), cursor);
        return cursor;
    }

    void Open(const char* label) {
        if (label != nullptr && *label != '\0') {
            Insert(std::make_unique<DocParagraph>(DocRole::kStart));
            Insert(std::make_unique<DocItalic>(DocRole::kStart));
            Insert(std::make_unique<DocText>(label, true));
            Insert(std::make_unique<DocItalic>(DocRole::kEnd));
            Insert(std::make_unique<DocParagraph>(DocRole::kEnd));
        }
        Insert(std::make_unique<DocIndent>(DocRole::kStart));
        Insert(std::make_unique<DocParagraph>(DocRole::kStart));
    }

    // Entries at the first listed level (or above) are bold, one level deeper plain, deeper
    // ones italic.
    void AddEntry(DocElement* headline, int levelDifference) {
        std::unique_ptr<DocElement> emphasis;
        if (levelDifference <= 0) {
            emphasis = std::make_unique<DocBold>(DocRole::kStart);
        } else if (levelDifference >= 2) {
            emphasis = std::make_unique<DocItalic>(DocRole::kStart);
        }
        std::unique_ptr<DocElement> emphasisEnd;
        if (emphasis != nullptr) {
            emphasisEnd = emphasis->MakeEndMark();
            Insert(std::move(emphasis));
        }
        auto link = std::make_unique<DocAnchor>(DocRole::kStart);
        link->SetTargetAnchor(HeadlineAnchor(headline));
        std::unique_ptr<DocElement> linkEnd = link->MakeEndMark();
        Insert(std::move(link));
        Insert(std::make_unique<DocText>(HeadlineWords(headline), true));
        if (emphasisEnd != nullptr) {
            Insert(std::move(emphasisEnd));
        }
        Insert(std::move(linkEnd));
    }

    // The named anchor standing before the headline with only marks between, or the one that
    // an earlier block made around the headline's first text; else a new one there.
    const char* HeadlineAnchor(DocElement* headline) {
        for (DocElement* e = headline->Previous(); e != nullptr && !e->IsText() && !e->IsHeadline();
             e = e->Previous()) {
            if (IsNamedAnchorStart(e)) {
                return static_cast<DocAnchor*>(e)->GetName();
            }
        }
        DocElement* firstText = headline->Next();
        for (; firstText != nullptr && !firstText->IsText() && !firstText->IsHeadline();
             firstText = firstText->Next()) {
            if (IsNamedAnchorStart(firstText)) {
                return static_cast<DocAnchor*>(firstText)->GetName();
            }
        }
        const bool hasText = firstText != nullptr && firstText->IsText();
        return content.CreateAnchor(hasText ? firstText : headline, nullptr)->GetName();
    }

    static bool IsNamedAnchorStart(const DocElement* element) {
        return element->IsStartOf(DocKind::kAnchor) &&
               static_cast<const DocAnchor*>(element)->IsNamed();
    }

    DocContent& content;
    DocElement* cursor;
};

}  // namespace

void DocContent::BuildContents(const char* label, const DocContentsOptions& options) {
    for (DocElement* headline = FirstElement(); headline != nullptr; headline = headline->Next()) {
        if (!headline->IsHeadlineStart()) {
            continue;
        }
        DocElement* point = InsertionPoint(headline, options.top);
        if (point == nullptr) {
            point = LastElement();
        }
        DocElement* scanStart = options.all || options.current ? FirstElement() : point->Next();
        ContentsBlock(*this, point).Build(label, ListedHeadlines(headline, scanStart, options));
        if (!options.every) {
            break;
        }
    }
}
