/*
 * Builds and edits the element list and works out the title, file name and directory. The list is
 * flat: a range is only a start mark, whatever follows it and an end mark, so the order of the
 * building calls is the structure. Building calls create elements through Add or take a ready end
 * mark from its start, and the list owns the result at once. The title and directory getters work
 * in member texts, so what they return holds only until the next such call or change.
 */
#include "documents/DocContent.h"

#include <algorithm>
#include <cstdio>

#include "documents/DocAnchor.h"
#include "documents/DocBreak.h"
#include "documents/DocFileName.h"
#include "documents/DocFont.h"
#include "documents/DocHeadline.h"
#include "documents/DocLine.h"
#include "documents/DocListItem.h"
#include "documents/DocParagraph.h"
#include "documents/DocPlainMark.h"
#include "documents/DocText.h"

namespace {

int Role(bool start) {
    return start ? DocRole::kStart : DocRole::kEnd;
}

}  // namespace

// Returns the concrete type, so that a caller can go on filling in an element the list already
// owns.
template <class Element, class... Args>
Element* DocContent::Add(Args&&... args) {
    return elements.AppendItem(std::make_unique<Element>(std::forward<Args>(args)...));
}

DocElement* DocContent::AppendElement(std::unique_ptr<DocElement> element) {
    return elements.AppendItem(std::move(element));
}

DocElement* DocContent::InsertBefore(std::unique_ptr<DocElement> element, DocElement* existing) {
    return elements.InsertItemBefore(std::move(element), existing);
}

DocElement* DocContent::InsertAfter(std::unique_ptr<DocElement> element, DocElement* existing) {
    return elements.InsertItemAfter(std::move(element), existing);
}

std::unique_ptr<DocElement> DocContent::RemoveElement(DocElement* element) {
    // The list deals in ListItem. The cast down requires that elements holds nothing but
    // DocElement objects, which callers of TakeAll must respect too.
    std::unique_ptr<ListItem> item = elements.Remove(element);
    return std::unique_ptr<DocElement>(static_cast<DocElement*>(item.release()));
}

// derivedTitle and directory may keep old text, since GetTitle and GetDirectory refill them before
// returning them.
void DocContent::Clear() {
    title.Clear();
    elements.Clear();
    fileNames.Clear();
}

void DocContent::AddText(const char* text) {
    if (text != nullptr && *text != '\0') {
        Add<DocText>(text, true);
    }
}

void DocContent::AddBreak() {
    Add<DocBreak>();
}
void DocContent::AddLine() {
    Add<DocLine>();
}
void DocContent::AddPreformattedStart() {
    Add<DocPreformatted>(DocRole::kStart);
}
void DocContent::AddPreformattedEnd() {
    Add<DocPreformatted>(DocRole::kEnd);
}
void DocContent::AddParagraph(bool start) {
    Add<DocParagraph>(Role(start));
}
void DocContent::AddBold(bool start) {
    Add<DocBold>(Role(start));
}
void DocContent::AddItalic(bool start) {
    Add<DocItalic>(Role(start));
}
void DocContent::AddUnderline(bool start) {
    Add<DocUnderline>(Role(start));
}
void DocContent::AddIndent(bool start) {
    Add<DocIndent>(Role(start));
}
void DocContent::AddCode(bool start) {
    Add<DocCode>(Role(start));
}
void DocContent::AddOrderedList(bool start) {
    Add<DocOrderedList>(Role(start));
}
void DocContent::AddUnorderedList(bool start) {
    Add<DocUnorderedList>(Role(start));
}
void DocContent::AddListItem(bool start) {
    Add<DocListItem>(Role(start));
}

void DocContent::AddHeadline(int32_t level, const char* text) {
    const DocHeadline* start = Add<DocHeadline>(std::clamp(level, 1, 9), DocRole::kStart);
    // Added directly, because AddText would drop an empty text.
    Add<DocText>(text, true);
    AppendElement(start->MakeEndMark());
}

void DocContent::AddColor(int32_t number) {
    // At least six digits, padded with zeros: 255 gives "0000FF". A negative number gives eight
    // digits, which still fit.
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(number));
    Add<DocFont>(DocRole::kStart)->SetColorText(text);
}

void DocContent::AddSize(int32_t size) {
    Add<DocFont>(DocRole::kStart)->SetSize(std::clamp(size, 1, 6));
}

void DocContent::AddFont(const char* face) {
    Add<DocFont>(DocRole::kStart)->SetFace(face);
}

// Ends a range begun by AddColor, AddSize or AddFont alike, as all three make the same kind of
// mark. A colour followed by a size opens two ranges and so takes two ends.
void DocContent::AddFontEnd() {
    Add<DocFont>(DocRole::kEnd);
}

void DocContent::AddAnchor(const char* name) {
    DocAnchor* start = Add<DocAnchor>(DocRole::kStart);
    start->SetName(name);
    AppendElement(start->MakeEndMark());
}

void DocContent::AddHypertext(const char* text, const char* targetAnchor, const char* targetFile) {
    DocAnchor* start = Add<DocAnchor>(DocRole::kStart);
    start->SetTargetAnchor(targetAnchor);
    // Without a file the target stays empty, which makes the link local to this document.
    if (targetFile != nullptr && *targetFile != '\0') {
        start->SetTargetFile(targetFile);
    }
    Add<DocText>(text, true);
    AppendElement(start->MakeEndMark());
}

void DocContent::SetFileName(const char* name) {
    // Only the head of the list is replaced; names added after it stay.
    auto* first = static_cast<DocFileName*>(fileNames.GetFirst());
    if (first != nullptr) {
        first->SetText(name);
    } else {
        fileNames.AddTail(std::make_unique<DocFileName>(name));
    }
}

void DocContent::AddFileName(const char* name) {
    fileNames.AddTail(std::make_unique<DocFileName>(name));
}

void DocContent::RemoveLastFileName() {
    (void)fileNames.RemoveTail();
}

const char* DocContent::GetTitle() {
    if (title.IsNotEmpty()) {
        return title;
    }
    const DocElement* element = FirstElement();
    while (element != nullptr && !element->IsHeadlineStart()) {
        element = element->Next();
    }
    if (element == nullptr) {
        return "";
    }
    // Joins the texts between the first headline's start and end, skipping marks in between: "New"
    // and "Features" give "New Features". The end mark stops the loop; without one, every later
    // text would join the title.
    derivedTitle.Clear();
    for (; element != nullptr; element = element->Next()) {
        if (element->IsText()) {
            if (derivedTitle.IsNotEmpty()) {
                derivedTitle.AppendChar(' ');
            }
            derivedTitle.Append(element->GetText());
        } else if (element->IsHeadlineEnd()) {
            break;
        }
    }
    return derivedTitle;
}

const char* DocContent::GetFileName() const {
    const auto* first = static_cast<const DocFileName*>(fileNames.GetFirst());
    return first != nullptr ? first->GetText() : "";
}

// Null means no file name at all, while a file name without a directory gives an empty text.
// Callers have to tell the two apart.
const char* DocContent::GetDirectory() {
    const char* fileName = GetFileName();
    if (*fileName == '\0') {
        return nullptr;
    }
    TextString name;
    SplitPath(fileName, directory, name);
    return directory;
}

void DocContent::SplitPath(const char* path, TextString& directory, TextString& name) {
    const TextString whole(path);
    // The later of the two separators counts, so mixed paths work: "docs\img/a.txt" splits at
    // index 8 into "docs/img" and "a.txt". With no separator the whole path is the name.
    const int separator = std::max(whole.ReverseFind('\\'), whole.ReverseFind('/'));
    if (separator < 0) {
        directory.Clear();
        name = whole;
    } else {
        // The root keeps its separator, so that an absolute path stays absolute.
        whole.GetMid(0, separator == 0 ? 1 : separator, directory);
        whole.GetFrom(separator + 1, name);
    }
    directory.Trim();
    name.Trim();
    // Separators are unified before folding, so that folding meets only one kind.
    directory.Translate("\\", "/");
    directory.FoldParentDirectories();
}
