#include <array>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "documents/DocAnchor.h"
#include "documents/DocContent.h"
#include "documents/DocFileMark.h"
#include "documents/DocFileName.h"
#include "documents/DocHeadline.h"
#include "documents/DocListItem.h"
#include "documents/DocParagraph.h"

// The check pass: eleven walks over the element list, each from the first element, in a fixed
// order. Readers and statements add marks as they come; only this pass repairs them.
namespace {

bool IsListKind(int32_t kind) {
    return kind == DocKind::kOrderedList || kind == DocKind::kUnorderedList ||
           kind == DocKind::kListItem;
}

bool IsListStart(const DocElement* element) {
    return element->IsStartOf(DocKind::kOrderedList) || element->IsStartOf(DocKind::kUnorderedList);
}

bool EqualNoCase(const char* a, const char* b) {
    return TextString(a).IsEqual(b, false);
}

class CheckPass {
public:
    explicit CheckPass(DocContent& content) : content(content) {}

    void Run() {
        CloseSelfNesting();
        CloseParagraphsAtHeadlines();
        PairMarks();
        UntangleCrossings();
        RepairLists();
        LocaliseOwnFileLinks();
        StretchEmptyLinks();
        DropDuplicateAnchors();
        AssignHeadlineAnchors();
        DropDuplicateFileMarks();
        DropEmptyRanges();
    }

private:
    void Destroy(DocElement* element) { content.RemoveElement(element).reset(); }

    // Destroys a start mark with its end mark; returns the element that followed the start.
    DocElement* DestroyPair(DocElement* start) {
        DocElement* end = start->GetPartner();
        DocElement* next = start->Next() == end ? end->Next() : start->Next();
        Destroy(end);
        Destroy(start);
        return next;
    }

    void MoveBefore(DocElement* element, DocElement* position) {
        content.InsertBefore(content.RemoveElement(element), position);
    }

    void MoveAfter(DocElement* element, DocElement* position) {
        content.InsertAfter(content.RemoveElement(element), position);
    }

    void MoveToEnd(DocElement* element) { content.AppendElement(content.RemoveElement(element)); }

    // Paragraphs, preformatted ranges, headlines of one level and anchors do not nest with
    // themselves: a second start closes the open range, a stray end goes.
    void CloseSelfNesting() {
        std::array<bool, DocKind::kFileMark + 1> open{};
        auto tracked = [](int32_t kind) {
            return kind == DocKind::kParagraph || kind == DocKind::kPreformatted ||
                   (kind >= DocKind::kHeadline1 && kind <= DocKind::kHeadline9) ||
                   kind == DocKind::kAnchor;
        };
        for (DocElement* e = content.FirstElement(); e != nullptr;) {
            DocElement* next = e->Next();
            const int32_t kind = e->GetKind();
            if (tracked(kind) && e->IsStart()) {
                if (open[kind]) {
                    content.InsertBefore(e->MakeEndMark(), e);
                }
                open[kind] = true;
            } else if (tracked(kind) && e->IsEnd()) {
                if (open[kind]) {
                    open[kind] = false;
                } else {
                    Destroy(e);
                }
            }
            e = next;
        }
    }

    // A headline inside a paragraph ends it; a new left-aligned paragraph follows the headline.
    void CloseParagraphsAtHeadlines() {
        bool inParagraph = false;
        bool reopen = false;
        for (DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
            if (e->IsStartOf(DocKind::kParagraph)) {
                inParagraph = true;
            } else if (e->IsEndOf(DocKind::kParagraph)) {
                inParagraph = false;
            } else if (e->IsHeadlineStart() && inParagraph) {
                content.InsertBefore(std::make_unique<DocParagraph>(DocRole::kEnd), e);
                reopen = true;
            } else if (e->IsHeadlineEnd() && reopen) {
                e = content.InsertAfter(std::make_unique<DocParagraph>(DocRole::kStart), e);
                reopen = false;
            }
        }
    }

    // Every start gets the first free end of its kind after it, or a new end at the end of the
    // document (the range opened last closed first); ends without start go. Starts wait in
    // one queue per kind, so the earliest waiting start takes the next end: the same pairs as
    // a search from every start, in one walk. From here on every mark has its partner.
    void PairMarks() {
        std::array<std::deque<DocElement*>, DocKind::kFileMark + 1> waiting;
        for (DocElement* e = content.FirstElement(); e != nullptr;) {
            DocElement* next = e->Next();
            e->SetPartner(nullptr);
            if (e->IsStart()) {
                waiting[e->GetKind()].push_back(e);
            } else if (e->IsEnd() && waiting[e->GetKind()].empty()) {
                Destroy(e);
            } else if (e->IsEnd()) {
                DocElement* start = waiting[e->GetKind()].front();
                waiting[e->GetKind()].pop_front();
                start->SetPartner(e);
                e->SetPartner(start);
            }
            e = next;
        }
        LinkedList created;
        for (DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
            if (e->IsStart() && e->GetPartner() == nullptr) {
                DocElement* end = created.AppendFirst(e->MakeEndMark());
                e->SetPartner(end);
                end->SetPartner(e);
            }
        }
        content.TakeAll(created);
    }

    // A range that starts inside another and ends after it is straightened where only marks
    // have to move. A document without such ranges is left as it is at once.
    void UntangleCrossings() {
        if (!HasCrossingRanges()) {
            return;
        }
        NumberTextGaps();
        // Untangling many ranges that all cross each other moves a pair at a time; a hostile
        // page is stopped after a bounded effort, well-formed but with crossings left alone.
        stepsLeft = kCrossingRepairSteps +
                    kCrossingRepairStepsPerElement * static_cast<int64_t>(content.ElementCount());
        RepairCrossings();
    }

    void RepairCrossings() {
        uint64_t range = 0;
        for (DocElement* s = content.FirstElement(); s != nullptr; s = s->Next()) {
            if (!s->IsStart()) {
                continue;
            }
            DocElement* e = s->GetPartner();
            MarkInside(s, e, ++range);
            for (DocElement* m = s->Next(); m != nullptr && m != e;) {
                if (--stepsLeft < 0) {
                    return;
                }
                DocElement* f = m->GetPartner();
                if (!m->IsStart() || f->GetCheckPlace().range == range) {
                    m = m->Next();
                } else if (SameGap(e, f)) {
                    MoveBefore(f, e);
                    f->GetCheckPlace().range = range;
                    m = m->Next();
                } else if (SameGap(s, m)) {
                    DocElement* oldStart = s;
                    MoveBefore(m, s);
                    e->GetCheckPlace().range = range;
                    MarkInside(e, f, range);
                    s = m;
                    e = f;
                    m = oldStart->Next();
                } else if (m->Next() == e) {
                    MoveBefore(e, m);
                    break;
                } else {
                    m = m->Next();
                }
            }
        }
    }

    // Whether some range starts inside another and ends after it; every mark has its partner.
    bool HasCrossingRanges() const {
        std::vector<const DocElement*> open;
        for (const DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
            if (e->IsStart()) {
                open.push_back(e);
            } else if (e->IsEnd()) {
                if (open.empty() || open.back() != e->GetPartner()) {
                    return true;
                }
                open.pop_back();
            }
        }
        return false;
    }

    // The crossing repair moves marks only between the same two texts, so the number of texts
    // before a mark tells in one step whether only marks stand between two of them.
    void NumberTextGaps() {
        int64_t texts = 0;
        for (DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
            texts += e->IsText() ? 1 : 0;
            e->GetCheckPlace() = {texts, 0};
        }
    }

    static bool SameGap(DocElement* first, DocElement* last) {
        return first->GetCheckPlace().textsBefore == last->GetCheckPlace().textsBefore;
    }

    // Stamps the elements strictly between first and last as inside the range being repaired,
    // so that whether an end lies inside it is known without a walk.
    void MarkInside(const DocElement* first, const DocElement* last, uint64_t range) {
        for (DocElement* e = first->Next(); e != nullptr && e != last; e = e->Next()) {
            e->GetCheckPlace().range = range;
            --stepsLeft;
        }
    }

    void RepairLists() {
        for (DocElement* e = content.FirstElement(); e != nullptr;) {
            if (e->IsStart() && IsListKind(e->GetKind())) {
                while (e->Next() != nullptr && e->Next()->IsEnd() &&
                       !IsListKind(e->Next()->GetKind())) {
                    MoveAfter(e, e->Next());
                }
            }
            if (e->IsStartOf(DocKind::kListItem) && !static_cast<DocListItem*>(e)->IsInList()) {
                e = DestroyPair(e);
                continue;
            }
            if (IsListStart(e)) {
                NumberItems(e);
            }
            e = e->Next();
        }
    }

    static void NumberItems(DocElement* list) {
        const bool ordered = list->GetKind() == DocKind::kOrderedList;
        int32_t number = 0;
        for (DocElement* e = list->Next(); e != nullptr && e != list->GetPartner(); e = e->Next()) {
            if (IsListStart(e)) {
                e = e->GetPartner();
            } else if (e->IsStartOf(DocKind::kListItem)) {
                auto* item = static_cast<DocListItem*>(e);
                item->SetNumber(++number);
                item->SetOrdered(ordered);
            }
        }
    }

    // Links to one of the document's own files become local links; links below the directory
    // named like one of its files lose that leading part.
    void LocaliseOwnFileLinks() {
        for (DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
            if (e->IsStartOf(DocKind::kAnchor) && static_cast<DocAnchor*>(e)->HasTargetFile()) {
                LocaliseLink(static_cast<DocAnchor*>(e));
            }
        }
    }

    void LocaliseLink(DocAnchor* link) {
        TextString target(link->GetTargetFile());
        target.MakeUpper();
        for (auto* file = static_cast<const DocFileName*>(content.FileNames().GetFirst());
             file != nullptr; file = static_cast<const DocFileName*>(file->GetNext())) {
            TextString name(file->GetText());
            name.MakeUpper();
            if (name.IsEmpty()) {
                continue;
            }
            if (target.IsEqual(name)) {
                link->SetTargetFile("");
                if (!link->HasTargetAnchor()) {
                    TextString anchor;
                    content.FirstAnchorName(anchor, nullptr, FileMarkOf(file));
                    link->SetTargetAnchor(anchor);
                }
                return;
            }
            // Only a whole leading path component counts, so that A.HTM does not cut A.HTML.
            const char after = target.GetAt(name.GetLength());
            if (target.CommonPrefixLength(name) == name.GetLength() &&
                (after == '\\' || after == '/')) {
                TextString rest;
                TextString(link->GetTargetFile()).GetFrom(name.GetLength() + 1, rest);
                link->SetTargetFile(rest);
                return;
            }
        }
    }

    // The first file mark of the file, found once per file (the links of a page to its own
    // file may be many).
    DocElement* FileMarkOf(const DocFileName* file) {
        auto [known, added] = fileMarks.try_emplace(file, nullptr);
        if (!added) {
            return known->second;
        }
        for (DocElement* e = content.FirstElement(); e != nullptr; e = e->Next()) {
            if (e->GetKind() == DocKind::kFileMark &&
                EqualNoCase(static_cast<DocFileMark*>(e)->GetFileName(), file->GetText())) {
                known->second = e;
                break;
            }
        }
        return known->second;
    }

    // A link that covers no text is stretched over the next text.
    void StretchEmptyLinks() {
        for (DocElement* a = content.FirstElement(); a != nullptr; a = a->Next()) {
            if (!a->IsStartOf(DocKind::kAnchor)) {
                continue;
            }
            DocElement* end = a->GetPartner();
            DocElement* e = a->Next();
            while (e != nullptr && !e->IsText() && e != end) {
                e = e->Next();
            }
            if (e != end) {
                continue;
            }
            DocElement* text = end->Next();
            while (text != nullptr && !text->IsText()) {
                text = text->Next();
            }
            if (text != nullptr) {
                MoveAfter(end, text);
            } else {
                MoveToEnd(end);
            }
        }
    }

    void DropDuplicateAnchors() {
        std::unordered_set<std::string_view> names;
        for (DocElement* a = content.FirstElement(); a != nullptr;) {
            if (!a->IsStartOf(DocKind::kAnchor)) {
                a = a->Next();
                continue;
            }
            auto* anchor = static_cast<DocAnchor*>(a);
            if (anchor->IsNamed() && !names.insert(anchor->GetName()).second) {
                a = DestroyPair(a);
                continue;
            }
            anchor->SetAlias("");
            a = a->Next();
        }
    }

    // Every headline takes the first named anchor of its section; further named anchors there
    // get that name as their alias.
    void AssignHeadlineAnchors() {
        for (DocElement* h = content.FirstElement(); h != nullptr; h = h->Next()) {
            if (h->IsHeadlineStart()) {
                AssignSectionAnchor(static_cast<DocHeadline*>(h));
            }
        }
    }

    static void AssignSectionAnchor(DocHeadline* headline) {
        DocElement* first = headline->Previous() != nullptr ? headline->Previous() : headline;
        while (!first->IsText() && !first->IsHeadline() && first->Previous() != nullptr) {
            first = first->Previous();
        }
        DocElement* limit = headline->Next();
        while (limit != nullptr && !limit->IsHeadlineStart() && limit->Next() != nullptr) {
            limit = limit->Next();
        }
        while (limit != nullptr && !limit->IsText() && limit->Previous() != nullptr) {
            limit = limit->Previous();
        }
        headline->SetAnchorName("");
        const DocAnchor* sectionAnchor = nullptr;
        for (DocElement* e = first; e != nullptr && e != limit; e = e->Next()) {
            if (!e->IsStartOf(DocKind::kAnchor) || !static_cast<DocAnchor*>(e)->IsNamed()) {
                continue;
            }
            auto* anchor = static_cast<DocAnchor*>(e);
            if (sectionAnchor == nullptr) {
                sectionAnchor = anchor;
                headline->SetAnchorName(anchor->GetName());
            } else {
                anchor->SetAlias(sectionAnchor->GetName());
            }
        }
    }

    void DropDuplicateFileMarks() {
        std::unordered_set<std::string_view> names;
        for (DocElement* mark = content.FirstElement(); mark != nullptr;) {
            DocElement* next = mark->Next();
            if (mark->GetKind() == DocKind::kFileMark &&
                !names.insert(static_cast<DocFileMark*>(mark)->GetFileName()).second) {
                Destroy(mark);
            }
            mark = next;
        }
    }

    void DropEmptyRanges() {
        for (DocElement* e = content.FirstElement(); e != nullptr;) {
            if (e->IsStart() && e->Next() == e->GetPartner()) {
                e = DestroyPair(e);
            } else {
                e = e->Next();
            }
        }
    }

    static constexpr int64_t kCrossingRepairSteps = 8'000'000;
    static constexpr int64_t kCrossingRepairStepsPerElement = 16;

    DocContent& content;
    int64_t stepsLeft = 0;
    std::unordered_map<const DocFileName*, DocElement*> fileMarks;
};

}  // namespace

void DocContent::Check() {
    CheckPass(*this).Run();
}
