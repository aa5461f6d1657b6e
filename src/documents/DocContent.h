#pragma once

#include <cstdint>
#include <memory>

#include "documents/DocContentsOptions.h"
#include "documents/DocElement.h"
#include "foundation/LinkedList.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

class DocAnchor;

// The content of one document: title, file names and the flat element list, which the content
// owns. Building operations append at the end and never repair anything; Check normalises the
// list so that every writer can rely on balanced, paired marks.
class DocContent {
public:
    DocContent() = default;
    DocContent(const DocContent&) = delete;
    DocContent& operator=(const DocContent&) = delete;

    // ---- Element list ----

    DocElement* FirstElement() const { return static_cast<DocElement*>(elements.GetFirst()); }
    DocElement* LastElement() const { return static_cast<DocElement*>(elements.GetLast()); }
    int32_t ElementCount() const { return elements.GetCount(); }
    DocElement* AppendElement(std::unique_ptr<DocElement> element);
    DocElement* InsertBefore(std::unique_ptr<DocElement> element, DocElement* existing);
    DocElement* InsertAfter(std::unique_ptr<DocElement> element, DocElement* existing);
    // Unlinks the element; the caller owns it.
    [[nodiscard]] std::unique_ptr<DocElement> RemoveElement(DocElement* element);
    // Moves every element of the list, from its head, to the end of this content.
    void TakeAll(LinkedList& list) { elements.TakeAll(list); }
    // Empties the title and deletes every element and file name.
    void Clear();

    // ---- Building ----

    void AddText(const char* text);  // nothing for an empty text
    void AddBreak();
    void AddLine();
    void AddPreformattedStart();
    void AddPreformattedEnd();
    void AddParagraph(bool start);
    void AddBold(bool start);
    void AddItalic(bool start);
    void AddUnderline(bool start);
    void AddIndent(bool start);
    void AddCode(bool start);
    void AddOrderedList(bool start);
    void AddUnorderedList(bool start);
    void AddListItem(bool start);
    // Start, text (even an empty one) and end; the level is clamped to 1..9.
    void AddHeadline(int32_t level, const char* text);
    void AddColor(int32_t number);
    void AddSize(int32_t size);  // clamped to 1..6
    void AddFont(const char* face);
    void AddFontEnd();
    void AddAnchor(const char* name);
    void AddHypertext(const char* text, const char* targetAnchor, const char* targetFile);

    // ---- Title and files ----

    void SetTitle(const char* title) { this->title.Assign(title); }
    // Replaces the first file name, or adds it when there is none.
    void SetFileName(const char* name);
    // Adds a file name after the others / deletes the last one (a reader's file parts).
    void AddFileName(const char* name);
    void RemoveLastFileName();
    // The explicit title, else the texts of the first headline joined by blanks.
    const char* GetTitle();
    const char* GetExplicitTitle() const { return title.GetText(); }
    const char* GetFileName() const;
    // The directory of the first file name; null when the document has no file name.
    const char* GetDirectory();
    // Every file name, the document's own first.
    const LinkedList& FileNames() const { return fileNames; }
    // Splits a path at its last separator ('\' or '/') into the directory, with '/' as
    // separator and parent steps folded, and the name; both trimmed of blanks and tabs. Names
    // keep their case; the operations that compare them ignore case.
    static void SplitPath(const char* path, TextString& directory, TextString& name);

    // ---- Anchors, links and merging ----

    // The first named anchor start of exactly that name, or null.
    DocAnchor* FindAnchor(const char* name) const;
    // A new anchor start named "anchor_<n>" with the first n that neither this content nor
    // the other holds, placed before the given element; its end follows the first text at or
    // after that element (or ends the document).
    DocAnchor* CreateAnchor(DocElement* before, const DocContent* other);
    // The name of the first named anchor start from the given element (the first one when
    // null) on; when a text comes first, it is wrapped in a new anchor. Empty when neither.
    void FirstAnchorName(TextString& name, const DocContent* other, DocElement* from);
    // Whether a link target relative to this document's files names the file.
    bool SameFile(const char* target, const char* file) const;
    // Whether the target names one of the other content's files.
    bool PointsTo(const char* target, const DocContent& other) const;
    // Links whose target anchor is oldName get newName: local links when other is null, links
    // into the other content's files when it is given.
    void RetargetLinks(const char* oldName, const DocContent* other, const char* newName);
    // Links into the other content's files become local links to the anchors there.
    void ResolveLinks(DocContent& other);
    // Merges the other content into this one; the other content is normalised and its
    // clashing anchors renamed on the way.
    void Append(DocContent& other);
    // The files this document links to, web and mail addresses left out, each once.
    void CollectReferences(StringList& list) const;

    // ---- Table of contents and check pass ----

    void BuildContents(const char* label, const DocContentsOptions& options);
    void Check();

private:
    template <class Element, class... Args>
    Element* Add(Args&&... args);

    TextString title;
    TextString derivedTitle;
    TextString directory;
    LinkedList fileNames;
    LinkedList elements;
};
