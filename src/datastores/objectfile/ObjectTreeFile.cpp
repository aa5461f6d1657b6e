/*
 * Stores a tree of objects as chains that name each other in both directions. A level chain holds
 * a count, the object chain that owns it (0 at the top) and a FOID and object chain for each
 * child; an object chain begins with its child list and the list it stands in. Writing fills in
 * the upward references afterwards, once the chains above have numbers. Removing and adding
 * rewrite level chains, and when a rewritten chain gets a new number, FollowMovedList corrects the
 * references to it.
 */
#include "datastores/objectfile/ObjectTreeFile.h"

#include <utility>

#include "datastores/objectfile/LevelChainData.h"
#include "datastores/objectfile/ObjectChainData.h"
#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectFileWords.h"
#include "datastores/objects/ElementInterface.h"
#include "datastores/objects/FieldInterface.h"
#include "datastores/objects/ObjectFileNode.h"
#include "foundation/LittleEndian.h"

namespace {

[[noreturn]] void FailMissingTarget() {
    throw ObjectFileException("Missing target object for Object File Load");
}

// The offset counts bytes, not words, and the four bytes must already be in the data: nothing is
// checked or extended here.
void PutWordAt(TextString& data, int offset, int32_t value) {
    PutLe32(reinterpret_cast<uint8_t*>(data.GetBuffer()) + offset, static_cast<uint32_t>(value));
}

}  // namespace

ObjectTreeFile::Descent::Descent(ObjectTreeFile& file) : file(file) {
    // A constructor that throws gets no destructor call, so the count is taken back by hand. Level
    // 1000 passes, level 1001 throws.
    if (++file.depth > kMaxDepth) {
        --file.depth;
        throw ObjectFileException("Object tree too deep for Object File");
    }
}

// ---- Writing ----

int32_t ObjectTreeFile::WriteChildren(ObjectFileNode& node) {
    int32_t count = 0;
    for (ObjectFileNode* child = node.FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        ++count;
    }
    if (count == 0) {
        return 0;
    }
    TextString list;
    AppendChainWord(list, count);
    AppendChainWord(list, 0);
    std::vector<int32_t> objects;
    objects.reserve(static_cast<size_t>(count));
    for (ObjectFileNode* child = node.FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        const int32_t foid = Allocate();
        // WriteObject enters the chain in the index under the node's FOID, so the FOID must be set
        // first.
        child->SetFileObjectId(foid);
        const int32_t chain = WriteObject(*child, 0);
        AppendChainWord(list, foid);
        AppendChainWord(list, chain);
        objects.push_back(chain);
    }
    const int32_t listChain = WriteChain(list, kLevelBlock);
    // The list needs its objects' chains and the objects need the list's chain, so the objects
    // were written with parent list 0 and get the real one now.
    for (const int32_t chain : objects) {
        SetChainWord1(chain, listChain);
    }
    return listChain;
}

int32_t ObjectTreeFile::WriteObject(ObjectFileNode& node, int32_t parentList) {
    Descent descent(*this);
    int32_t fieldCount = 0;
    for (FieldInterface* field = node.FirstField(); field != nullptr; field = field->NextField()) {
        ++fieldCount;
    }
    TextString data;
    AppendChainWord(data, 0);
    AppendChainWord(data, parentList);
    AppendChainWord(data, fieldCount);
    // Room for three words a field: name offset, line count, offset of the lines. They are filled
    // in as the texts are appended; with two fields, 3 + 6 words put the first name at byte 36.
    for (int32_t i = 0; i < 3 * fieldCount; ++i) {
        AppendChainWord(data, 0);
    }
    TextString text;
    int entry = ObjectChainData::kHeaderSize;
    for (FieldInterface* field = node.FirstField(); field != nullptr; field = field->NextField()) {
        PutWordAt(data, entry, data.GetLength());
        field->CopyName(text);
        data.AppendBytes(text.GetText(), text.GetLength());
        data.AppendChar('\0');
        PutWordAt(data, entry + 8, data.GetLength());
        int32_t lineCount = 0;
        for (ElementInterface* line = field->FirstLine(); line != nullptr; line = line->Next()) {
            line->CopyText(text);
            // The length goes before the text so that a line may hold zero bytes, whereas a name
            // ends at its zero byte.
            AppendChainWord(data, text.GetLength());
            data.AppendBytes(text.GetText(), text.GetLength());
            ++lineCount;
        }
        PutWordAt(data, entry + 4, lineCount);
        entry += ObjectChainData::kFieldEntrySize;
    }
    // Children come first because word 0 must name their list before this chain is written; their
    // list learns its owner below, when this chain has a number.
    const int32_t childList = WriteChildren(node);
    PutWordAt(data, 0, childList);
    const int32_t chain = WriteChain(data, kObjectBlock);
    Set(node.GetFileObjectId(), chain);
    if (childList != 0) {
        SetChainWord1(childList, chain);
    }
    return chain;
}

// ---- Loading ----

void ObjectTreeFile::LoadChildren(ObjectFileNode& node, int32_t levelChain) {
    if (levelChain == 0) {
        return;
    }
    TextString data;
    ReadChain(levelChain, kLevelBlock, data);
    const LevelChainData list(data);
    for (int32_t i = 0; i < list.GetChildCount(); ++i) {
        LoadObject(node, list.GetObjectChain(i), list.GetFileObjectId(i));
    }
}

void ObjectTreeFile::LoadObject(ObjectFileNode& parent, int32_t objectChain, int32_t foid) {
    if (objectChain == 0) {
        return;
    }
    Descent descent(*this);
    // Each object is listed once, under the FOID that the index gives it.
    if (!loadedChains.insert(objectChain).second || foid <= 0 || Lookup(foid) != objectChain) {
        FailObjectFileFormat();
    }
    TextString data;
    // Reading comes before CreateChild, so a chain that cannot be read leaves no empty child in
    // the pool.
    ReadChain(objectChain, kObjectBlock, data);
    ObjectChainData object(data);
    ObjectFileNode* child = parent.CreateChild();
    if (child == nullptr) {
        FailMissingTarget();
    }
    TextString line;
    for (int32_t i = 0; i < object.GetFieldCount(); ++i) {
        FieldInterface* field = child->GetOrCreateField(object.GetFieldName(i));
        const int32_t lineCount = object.GetLineCount(i);
        object.BeginLines(i);
        for (int32_t n = 0; n < lineCount; ++n) {
            object.NextLine(line);
            field->AddLine(line);
        }
    }
    LoadChildren(*child, object.GetChildList());
    child->SetFileObjectId(foid);
}

// ---- Removing ----

void ObjectTreeFile::RemoveDeleted(std::vector<int32_t>& list) {
    for (const int32_t foid : list) {
        const int32_t chain = Lookup(foid);
        // A chain of 0 means there is nothing left to free, as when a listed ancestor has already
        // taken this object along.
        if (chain != 0) {
            RemoveObject(chain, true);
        }
        Remove(foid);
    }
    list.clear();
}

void ObjectTreeFile::RemoveObject(int32_t objectChain, bool unlink) {
    Descent descent(*this);
    TextString data;
    ReadChain(objectChain, kObjectBlock, data);
    const ObjectChainData object(data);
    // Unlinking is for the top of a removed subtree; the lists below it are freed whole, so taking
    // out single entries would be wasted. The object's own FOID is left to the caller.
    if (unlink) {
        RemoveFromList(object.GetParentList(), objectChain);
    }
    const int32_t childList = object.GetChildList();
    if (childList != 0) {
        TextString listData;
        ReadChain(childList, kLevelBlock, listData);
        const LevelChainData list(listData);
        for (int32_t i = 0; i < list.GetChildCount(); ++i) {
            if (list.GetObjectChain(i) != 0) {
                RemoveObject(list.GetObjectChain(i), false);
            }
            Remove(list.GetFileObjectId(i));
        }
        FreeChain(childList);
    }
    FreeChain(objectChain);
}

void ObjectTreeFile::RemoveFromList(int32_t list, int32_t objectChain) {
    if (list == 0 || objectChain == 0) {
        return;
    }
    TextString data;
    ReadChain(list, kLevelBlock, data);
    const LevelChainData entries(data);
    const int32_t count = entries.GetChildCount();
    int32_t found = 0;
    while (found < count && entries.GetObjectChain(found) != objectChain) {
        ++found;
    }
    if (found == count) {
        return;
    }
    const int32_t owner = entries.GetParentChain();
    std::vector<int32_t> remaining;
    TextString rewritten;
    // Removing the last remaining entry writes a list of count 0, which the owner goes on naming.
    // With three entries and found 1, entries 0 and 2 stay, in that order.
    AppendChainWord(rewritten, count - 1);
    AppendChainWord(rewritten, owner);
    for (int32_t i = 0; i < count; ++i) {
        if (i != found) {
            AppendChainWord(rewritten, entries.GetFileObjectId(i));
            AppendChainWord(rewritten, entries.GetObjectChain(i));
            remaining.push_back(entries.GetObjectChain(i));
        }
    }
    const int32_t newList = RewriteChain(list, rewritten, kLevelBlock);
    if (newList != list) {
        FollowMovedList(owner, newList, remaining);
    }
}

void ObjectTreeFile::FollowMovedList(int32_t owner, int32_t newList,
                                     const std::vector<int32_t>& objects) {
    // Owner 0 stands for the pool itself, whose list is named by the top level block instead of an
    // object chain's word 0.
    if (owner == 0) {
        SetTopLevelBlock(newList);
    } else {
        SetChainWord0(owner, newList);
    }
    for (const int32_t chain : objects) {
        SetChainWord1(chain, newList);
    }
}

// ---- Adding ----

void ObjectTreeFile::AddNew(ObjectFileNode& node, bool isPool) {
    Descent descent(*this);
    // This pass runs before the new children of this level get FOIDs, so it enters stored objects
    // only; WriteObject writes the subtrees of new ones whole.
    for (ObjectFileNode* child = node.FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        if (child->GetFileObjectId() != 0) {
            AddNew(*child, false);
        }
    }
    bool loaded = false;
    int32_t owner = 0;
    int32_t list = 0;
    std::vector<std::pair<int32_t, int32_t>> entries;
    size_t lastInsert = 0;
    int32_t previous = 0;
    for (ObjectFileNode* child = node.FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        if (child->GetFileObjectId() != 0) {
            previous = child->GetFileObjectId();
            continue;
        }
        // The stored list is read when the first new child turns up, so a node without new
        // children costs no reading of its own.
        if (!loaded) {
            TextString data;
            if (isPool) {
                list = GetTopLevelBlock();
            } else {
                owner = Lookup(node.GetFileObjectId());
                ReadChain(owner, kObjectBlock, data);
                list = ObjectChainData(data).GetChildList();
            }
            if (list != 0) {
                ReadChain(list, kLevelBlock, data);
                const LevelChainData stored(data);
                for (int32_t i = 0; i < stored.GetChildCount(); ++i) {
                    entries.emplace_back(stored.GetFileObjectId(i), stored.GetObjectChain(i));
                }
            }
            loaded = true;
        }
        const int32_t foid = Allocate();
        child->SetFileObjectId(foid);
        const int32_t chain = WriteObject(*child, list);
        // Mostly the entry of the preceding sibling is the one inserted last.
        size_t at = 0;
        // A new child goes right behind its preceding sibling, to the front without one, and to
        // the end when the list lacks that sibling. Stored FOIDs 5 and 8 with two new children
        // between them: the first finds 5 at index 0 and goes to 1, the second matches lastInsert
        // 1 and goes to 2.
        if (previous != 0) {
            if (lastInsert < entries.size() && entries[lastInsert].first == previous) {
                at = lastInsert + 1;
            } else {
                at = entries.size();
                for (size_t i = 0; i < entries.size(); ++i) {
                    if (entries[i].first == previous) {
                        at = i + 1;
                        break;
                    }
                }
            }
        }
        entries.emplace(entries.begin() + static_cast<std::ptrdiff_t>(at), foid, chain);
        lastInsert = at;
        previous = foid;
    }
    if (!loaded) {
        return;
    }
    TextString data;
    AppendChainWord(data, static_cast<int32_t>(entries.size()));
    AppendChainWord(data, owner);
    std::vector<int32_t> objects;
    objects.reserve(entries.size());
    for (const auto& [foid, chain] : entries) {
        AppendChainWord(data, foid);
        AppendChainWord(data, chain);
        objects.push_back(chain);
    }
    // A node that had no list passes 0 here; the new chain differs from that, so the owner gets
    // its first child list the same way as a moved one.
    const int32_t newList = RewriteChain(list, data, kLevelBlock);
    if (newList != list) {
        FollowMovedList(owner, newList, objects);
    }
}
