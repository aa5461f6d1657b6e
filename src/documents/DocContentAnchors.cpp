/*
 * Finds, creates and renames anchors, and merges documents so that links between them become
 * local. Append drives most of it: it checks both contents, renames clashing anchors in the other
 * one, resolves links in both directions and only then copies elements and file names. An anchor
 * keeps its first name through a rename, and ResolveLinks searches by that name. Files are
 * compared after resolving the link target against the directories of the content's own files, so
 * a content without file names matches none.
 */
#include <cstdio>

#include "documents/DocAnchor.h"
#include "documents/DocContent.h"
#include "documents/DocFileMark.h"
#include "documents/DocFileName.h"

namespace {

// Anchors and links share one kind, so callers still have to test for a name or a target. End
// marks give null; the element itself must not be null.
DocAnchor* AsAnchorStart(DocElement* element) {
    return element->IsStartOf(DocKind::kAnchor) ? static_cast<DocAnchor*>(element) : nullptr;
}

const DocFileName* FirstFile(const LinkedList& files) {
    return static_cast<const DocFileName*>(files.GetFirst());
}

const DocFileName* NextFile(const DocFileName* file) {
    return static_cast<const DocFileName*>(file->GetNext());
}

// The length must be that of the prefix. Only the head is compared, so "MAILTO:x" starts with
// "mailto:".
bool StartsWithNoCase(const TextString& text, const char* prefix, int length) {
    if (text.GetLength() < length) {
        return false;
    }
    TextString head;
    text.GetMid(0, length, head);
    return head.IsEqual(prefix, false);
}

// Accepts a backslash too, since CollectReferences asks before it unifies the separators. Callers
// pass a path that is not empty.
bool IsAbsolute(const TextString& path) {
    return path.GetAt(0) == '/' || path.GetAt(0) == '\\';
}

// A directory of a link target resolved against the directory of the linking file.
void ResolveDirectory(const TextString& targetDirectory, const TextString& base,
                      TextString& resolved) {
    // Nothing needs joining when one side is empty or the target is absolute: an empty target
    // directory means the linking file's own directory.
    if (targetDirectory.IsEmpty() || IsAbsolute(targetDirectory) || base.IsEmpty()) {
        resolved = targetDirectory.IsEmpty() ? base : targetDirectory;
        return;
    }
    resolved = base;
    if (resolved.GetLastChar() != '/') {
        resolved.AppendChar('/');
    }
    resolved.Append(targetDirectory);
    // Folding needs a separator after the last parent step.
    resolved.AppendChar('/');
    resolved.FoldParentDirectories();
    // Takes off the separator added for folding, but leaves a lone root. Base "docs/guide" with
    // target ".." becomes "docs/guide/../", then "docs/" and finally "docs".
    if (resolved.GetLength() > 1) {
        resolved.DeleteRight(1);
    }
}

}  // namespace

DocAnchor* DocContent::FindAnchor(const char* name) const {
    const TextString key(name);
    for (DocElement* e = FirstElement(); e != nullptr; e = e->Next()) {
        DocAnchor* anchor = AsAnchorStart(e);
        // The test for a name keeps links, whose name is empty, from matching an empty key.
        if (anchor != nullptr && anchor->IsNamed() && key.IsEqual(anchor->GetName())) {
            return anchor;
        }
    }
    return nullptr;
}

DocAnchor* DocContent::CreateAnchor(DocElement* before, const DocContent* other) {
    char name[32];
    for (long n = 1;; ++n) {
        std::snprintf(name, sizeof name, "anchor_%ld", n);
        if (FindAnchor(name) == nullptr &&
            (other == nullptr || other->FindAnchor(name) == nullptr)) {
            break;
        }
    }
    auto created = std::make_unique<DocAnchor>(DocRole::kStart);
    created->SetName(name);
    std::unique_ptr<DocElement> end = created->MakeEndMark();
    // The plain pointer stays valid after the move, as only ownership passes to the list.
    DocAnchor* start = created.get();
    InsertBefore(std::move(created), before);
    // The search starts at the given element itself, so a text passed in is enclosed by the new
    // anchor.
    DocElement* text = before;
    while (text != nullptr && !text->IsText()) {
        text = text->Next();
    }
    DocElement* endMark =
        text != nullptr ? InsertAfter(std::move(end), text) : AppendElement(std::move(end));
    // Paired here, so that the new marks refer to each other without waiting for a Check.
    start->SetPartner(endMark);
    endMark->SetPartner(start);
    return start;
}

void DocContent::FirstAnchorName(TextString& name, const DocContent* other, DocElement* from) {
    for (DocElement* e = from != nullptr ? from : FirstElement(); e != nullptr; e = e->Next()) {
        const DocAnchor* anchor = AsAnchorStart(e);
        if (anchor != nullptr && anchor->IsNamed()) {
            name = anchor->GetName();
            return;
        }
        if (e->IsText()) {
            // The new name is kept free in both contents, because the anchor may end up in a
            // merged document.
            name = CreateAnchor(e, other)->GetName();
            return;
        }
    }
    name.Clear();
}

bool DocContent::SameFile(const char* target, const char* file) const {
    TextString targetDirectory, targetName, fileDirectory, fileName;
    SplitPath(target, targetDirectory, targetName);
    SplitPath(file, fileDirectory, fileName);
    if (!targetName.IsEqual(fileName, false)) {
        return false;
    }
    TextString ownDirectory, ownName, resolved;
    // A link is not tied to one of several own files, so a match from any of their directories is
    // enough. From "docs/a.txt", the target "../img/b.txt" resolves to directory "img" and matches
    // the file "img/b.txt".
    for (const DocFileName* own = FirstFile(fileNames); own != nullptr; own = NextFile(own)) {
        SplitPath(own->GetText(), ownDirectory, ownName);
        ResolveDirectory(targetDirectory, ownDirectory, resolved);
        if (resolved.IsEqual(fileDirectory, false)) {
            return true;
        }
    }
    return false;
}

bool DocContent::PointsTo(const char* target, const DocContent& other) const {
    for (const DocFileName* file = FirstFile(other.fileNames); file != nullptr;
         file = NextFile(file)) {
        if (SameFile(target, file->GetText())) {
            return true;
        }
    }
    return false;
}

void DocContent::RetargetLinks(const char* oldName, const DocContent* other, const char* newName) {
    const TextString old(oldName);
    for (DocElement* e = FirstElement(); e != nullptr; e = e->Next()) {
        DocAnchor* link = AsAnchorStart(e);
        if (link == nullptr || !link->HasTargetAnchor() || !old.IsEqual(link->GetTargetAnchor())) {
            continue;
        }
        // A link that names a file follows only when the other content is given and holds that
        // file; a link without a file follows only when none is given. The two calls in Append
        // therefore never touch the same kind of link.
        const bool follows = link->HasTargetFile()
                                 ? other != nullptr && PointsTo(link->GetTargetFile(), *other)
                                 : other == nullptr;
        if (follows) {
            link->SetTargetAnchor(newName);
        }
    }
}

void DocContent::ResolveLinks(DocContent& other) {
    TextString anchorName;
    for (DocElement* e = FirstElement(); e != nullptr; e = e->Next()) {
        DocAnchor* link = AsAnchorStart(e);
        if (link == nullptr || !link->HasTargetFile() || !PointsTo(link->GetTargetFile(), other)) {
            continue;
        }
        DocElement* from = other.FirstElement();
        // A content merged earlier holds several files, each later one introduced by a file mark.
        // For a link to one of those the search begins at its mark, so that an equal first name in
        // an earlier file is not taken. If no mark fits, it begins at the head.
        if (other.fileNames.GetCount() > 1 &&
            !SameFile(link->GetTargetFile(), other.GetFileName())) {
            for (DocElement* m = other.FirstElement(); m != nullptr; m = m->Next()) {
                if (m->GetKind() == DocKind::kFileMark &&
                    SameFile(link->GetTargetFile(), static_cast<DocFileMark*>(m)->GetFileName())) {
                    from = m;
                    break;
                }
            }
        }
        if (link->HasTargetAnchor()) {
            // The search includes the starting element: a document may begin with the anchor.
            const TextString wanted(link->GetTargetAnchor());
            for (DocElement* a = from; a != nullptr; a = a->Next()) {
                const DocAnchor* anchor = AsAnchorStart(a);
                // Compares first names, because the link may still use the name from before a
                // rename, and then stores the current one. When nothing matches, the link keeps
                // its anchor name.
                if (anchor != nullptr && anchor->IsNamed() &&
                    wanted.IsEqual(anchor->GetFirstName())) {
                    link->SetTargetAnchor(anchor->GetName());
                    break;
                }
            }
        } else {
            // A link to a whole file needs a place to jump to once the files are one, so it gets
            // the first anchor there, made on the spot if a text comes first.
            other.FirstAnchorName(anchorName, this, from);
            link->SetTargetAnchor(anchorName);
        }
        // Cleared last, since the lookups above still need the file; from here on the link is
        // local.
        link->SetTargetFile("");
    }
}

void DocContent::Append(DocContent& other) {
    // Appending to itself would lengthen the very list being walked, so the loop would not end.
    // The copy is a separate content, and its anchors are renamed like any others.
    if (&other == this) {
        DocContent copy;
        copy.Append(*this);
        Append(copy);
        return;
    }
    Check();
    other.Check();
    TextString oldName, newName;
    for (DocElement* e = other.FirstElement(); e != nullptr; e = e->Next()) {
        DocAnchor* anchor = AsAnchorStart(e);
        if (anchor == nullptr || !anchor->IsNamed() || FindAnchor(anchor->GetName()) == nullptr) {
            continue;
        }
        oldName = anchor->GetName();
        // The suffix must be free in both contents: "top" becomes "top_1", or "top_2" if "top_1"
        // is taken on either side.
        for (long n = 1;; ++n) {
            newName = oldName;
            newName.AppendChar('_');
            newName.AppendInt64(n);
            if (FindAnchor(newName) == nullptr && other.FindAnchor(newName) == nullptr) {
                break;
            }
        }
        // Links are moved while oldName still identifies them: local ones in the other content,
        // and those in this content that name one of its files.
        other.RetargetLinks(oldName, nullptr, newName);
        RetargetLinks(oldName, &other, newName);
        anchor->SetName(newName);
    }
    // Both directions run before anything is copied, so that the clones already carry local
    // targets and any anchors created on the way. The file names must still be separate too, since
    // they decide which links cross over.
    ResolveLinks(other);
    other.ResolveLinks(*this);
    if (!other.fileNames.IsEmpty()) {
        // Marks where the other document begins, which lets a later ResolveLinks find its part of
        // the merged list.
        AppendElement(std::make_unique<DocFileMark>(other.GetFileName()));
    }
    for (const DocElement* e = other.FirstElement(); e != nullptr; e = e->Next()) {
        AppendElement(e->Clone());
    }
    if (title.IsEmpty()) {
        title = other.title;
    }
    for (const DocFileName* file = FirstFile(other.fileNames); file != nullptr;
         file = NextFile(file)) {
        fileNames.AddTail(std::make_unique<DocFileName>(file->GetText()));
    }
    // The clones are new objects in a new list, so the marks have to be balanced and paired again.
    Check();
}

void DocContent::CollectReferences(StringList& list) const {
    TextString directory, name;
    SplitPath(GetFileName(), directory, name);
    // An empty directory stays empty, because a lone separator would turn relative paths into
    // absolute ones.
    if (directory.IsNotEmpty() && directory.GetLastChar() != '/') {
        directory.AppendChar('/');
    }
    list.Clear();
    TextString path;
    for (DocElement* e = FirstElement(); e != nullptr; e = e->Next()) {
        const DocAnchor* link = AsAnchorStart(e);
        if (link == nullptr || !link->HasTargetFile()) {
            continue;
        }
        path = link->GetTargetFile();
        if (StartsWithNoCase(path, "http:", 5) || StartsWithNoCase(path, "mailto:", 7)) {
            continue;
        }
        // Only a plain relative path gets the document's directory: with "docs/a.txt" as the
        // document, "img\b.gif" becomes "docs/img/b.gif". Paths with a colon, a doubled separator
        // or a leading separator are kept as they are.
        if (!path.ContainsChar(':') && path.Find("\\\\", 0, true) < 0 &&
            path.Find("//", 0, true) < 0 && !IsAbsolute(path)) {
            path.Translate("\\", "/");
            path.Prepend(directory);
        }
        path.FoldParentDirectories();
        // Compared after prefixing and folding, so that different spellings of one path are listed
        // once.
        if (list.FindText(path) == nullptr) {
            list.AddString(path);
        }
    }
}
