/*
 * Keeps a tree of objects in step with a shared index and with the records of an object file. An
 * object that is relinked goes through Unlink, which leaves its parent pointer standing, and then
 * joins a child list again. MarkChanged climbs the parent pointers to the pool and queues the
 * object's file id there. A copy whose target lies inside its source is first built beside the
 * tree and then adopted. The editor methods work through cursors kept in the object itself, so
 * starting a walk replaces the one before.
 */
#include "datastores/objects/StoreObject.h"

#include <utility>
#include <vector>

#include "datastores/objects/ObjectIdIndex.h"
#include "datastores/objects/ObjectPool.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/SubtreeWalk.h"

StoreObject::StoreObject(int32_t id, ObjectIdIndex& index) : id(id), index(index) {
    index.Insert(*this);
}

StoreObject::~StoreObject() {
    // Flatten the subtree into one list, so that no destructor has children to recurse into.
    LinkedList pending;
    pending.TakeAll(children);
    while (!pending.IsEmpty()) {
        std::unique_ptr<ListItem> item = pending.PopHead();
        // Once its children have moved to pending, the item dies childless at the end of this
        // pass. Parents die before their children here, so the destructor must not follow the
        // parent pointer.
        pending.TakeAll(AsObject(item.get())->children);
    }
    index.Remove(*this);
}

ObjectField* StoreObject::FindField(const char* name) const {
    for (ObjectField* field = GetFirstField(); field != nullptr; field = field->NextField()) {
        if (field->HasName(name)) {
            return field;
        }
    }
    return nullptr;
}

ObjectField* StoreObject::GetOrCreateField(const char* name) {
    ObjectField* field = FindField(name);
    if (field == nullptr) {
        // Reached only for a missing field. An existing one is returned without marking the
        // object, which is why AddLine and AddValueLine call MarkChanged themselves.
        MarkChanged();
        index.NoteChange();
        field = fields.AppendItem(std::make_unique<ObjectField>(name, &index));
    }
    return field;
}

void StoreObject::DeleteFields(const char* name, bool pattern) {
    // The cursors may point at a field about to be destroyed or at one of its lines, so they are
    // dropped before the first removal.
    ResetLineCursors();
    selectedField = nullptr;
    keyFieldCursor = nullptr;
    keyFieldFilled = nullptr;
    ObjectField* field = GetFirstField();
    while (field != nullptr) {
        // Read before the removal, because the field and its link are gone afterwards.
        ObjectField* next = field->NextField();
        const bool selected =
            pattern ? field->GetName().MatchWildcard(name, false) : field->HasName(name);
        if (selected) {
            index.NoteChange();
            fields.RemoveObject(field).reset();
            if (!pattern) {
                break;
            }
        }
        field = next;
    }
    MarkChanged();
}

void StoreObject::ClearFieldLines(ObjectField& field) {
    // The cursors do not record which field they belong to, so all three are dropped before the
    // lines they may point at are freed.
    ResetLineCursors();
    field.ClearLines();
}

void StoreObject::LimitChildCount(int32_t n) {
    if (n < 0) {
        n = 0;
    }
    while (children.GetCount() > n) {
        StoreObject* first = GetFirstChild();
        // Must come before the reset, which destroys the object. With five children and n = 2, the
        // first three go and the last two stay.
        first->MarkChanged();
        first->Unlink().reset();
    }
}

std::unique_ptr<StoreObject> StoreObject::Unlink() {
    if (parent == nullptr) {
        return nullptr;
    }
    // The parent's child cursor must not outlive the child's place in the list. After this,
    // NextChild returns null until FirstChild starts a new walk.
    if (parent->childCursor == this) {
        parent->childCursor = nullptr;
    }
    index.NoteChange();
    return parent->children.RemoveObject(this);
}

void StoreObject::LinkTo(StoreObject* newParent, bool atHead) {
    if (newParent == nullptr || parent == nullptr) {
        return;
    }
    LinkTo(Unlink(), newParent, atHead);
}

void StoreObject::LinkTo(std::unique_ptr<StoreObject> object, StoreObject* newParent, bool atHead) {
    StoreObject& moved = *object;
    // Marked while it still names its old parent: its record belongs to the old pool's file.
    moved.MarkChanged();
    moved.parent = newParent;
    if (atHead) {
        newParent->children.AppendFirst(std::move(object));
    } else {
        newParent->children.AppendItem(std::move(object));
    }
}

void StoreObject::MoveBefore(StoreObject& other) {
    StoreObject* newParent = other.parent;
    // Moving an object before one of its own descendants would hang it below itself and cut the
    // loop off from the pool, so that case is refused, as is moving it before itself.
    if (newParent == nullptr || parent == nullptr || &other == this || other.IsWithin(*this)) {
        return;
    }
    std::unique_ptr<StoreObject> self = Unlink();
    // Works after Unlink because parent still names the old parent. Setting the new parent first
    // would queue the file id in the wrong pool when the move crosses pools.
    MarkChanged();
    parent = newParent;
    newParent->children.InsertItemBefore(std::move(self), &other);
}

ObjectPool* StoreObject::GetPool() {
    StoreObject* top = this;
    while (top->parent != nullptr) {
        top = top->parent;
    }
    // A detached tree, such as one made by CopyAside, ends at a plain object and yields null, so
    // MarkChanged does nothing there.
    return top->IsPool() ? static_cast<ObjectPool*>(top) : nullptr;
}

ObjectStore* StoreObject::GetStore() {
    ObjectPool* pool = GetPool();
    return pool != nullptr ? &pool->GetStore() : nullptr;
}

bool StoreObject::IsWithin(const StoreObject& ancestor) const {
    for (const StoreObject* object = this; object != nullptr; object = object->parent) {
        if (object == &ancestor) {
            return true;
        }
    }
    return false;
}

void StoreObject::MarkChanged() {
    ObjectPool* pool = GetPool();
    if (pool != nullptr && GetFileObjectId() != 0) {
        pool->GetDeletedFileIds().push_back(GetFileObjectId());
        // Zero means no record, so further changes before the next update do not queue the same id
        // twice.
        SetFileObjectId(0);
    }
}

void StoreObject::CopyFieldsFrom(const StoreObject& source) {
    for (ObjectField* from = source.GetFirstField(); from != nullptr; from = from->NextField()) {
        ObjectField* to = GetOrCreateField(from->GetName().GetText());
        // The source must be another object: clearing a field of the same object would empty the
        // lines about to be copied. Fields that the source lacks stay as they are.
        ClearFieldLines(*to);
        for (TextElement* line = from->GetFirstLine(); line != nullptr; line = line->Next()) {
            to->AddLine(line->text);
        }
        to->NotifyChanged();
    }
}

void StoreObject::CopyContents(const StoreObject& source, ObjectStore& store) {
    if (IsWithin(source)) {
        // The copies would land in the subtree being copied (an object copied into itself
        // included): copy it aside first.
        AdoptContents(*CopyAside(source, store));
        return;
    }
    // The copy of each object at each depth; a child's copy goes under its parent's copy.
    std::vector<StoreObject*> copies;
    WalkSubtree(source, [&](const StoreObject& original, int depth) {
        StoreObject* copy = this;
        if (depth > 0) {
            copy = copies[depth - 1]->NewChild(store);
            if (copy == nullptr) {
                return;
            }
        }
        // Cuts the path back to the parent's level. For a source with children B and D, where B
        // has a child C, the list holds this, B', C' after C; D has depth 1, so it shrinks to this
        // before D' is added.
        copies.resize(depth);
        copies.push_back(copy);
        copy->CopyFieldsFrom(original);
    });
}

std::unique_ptr<StoreObject> StoreObject::CopyAside(const StoreObject& source, ObjectStore& store) {
    auto aside = std::make_unique<StoreObject>(0, store.GetIdIndex());
    // The holder has no parent and so lies outside the source, which keeps this call from coming
    // back to CopyAside. The copied children already get their final ids from the store.
    aside->CopyContents(source, store);
    return aside;
}

void StoreObject::AdoptContents(StoreObject& aside) {
    CopyFieldsFrom(aside);
    while (StoreObject* child = aside.GetFirstChild()) {
        // Taking the head and appending at the tail keeps the children's order, and each Unlink
        // shortens the list until the loop ends.
        LinkTo(child->Unlink(), this, false);
    }
}

StoreObject* StoreObject::NewChild(ObjectStore& store) {
    const int32_t newId = store.NextObjectId();
    if (newId == 0) {
        return nullptr;
    }
    return AppendChild(std::make_unique<StoreObject>(newId, store.GetIdIndex()));
}

StoreObject* StoreObject::AppendChild(std::unique_ptr<StoreObject> child) {
    child->parent = this;
    index.NoteChange();
    return children.AppendItem(std::move(child));
}

// ---- The object editor's interface ----

StoreObject* StoreObject::FirstChild() {
    childCursor = GetFirstChild();
    return childCursor;
}

StoreObject* StoreObject::NextChild() {
    if (childCursor != nullptr) {
        // The step starts from the child's current place, so a child moved by MoveUp or MoveDown
        // during the walk changes which one comes next.
        childCursor = childCursor->GetNextSibling();
    }
    return childCursor;
}

void StoreObject::DeleteChild(StoreObjectInterface* child) {
    auto* object = dynamic_cast<StoreObject*>(child);
    // A null argument or an object of another class fails the cast, and a child of some other
    // parent is left alone.
    if (object == nullptr || object->parent != this) {
        return;
    }
    object->MarkChanged();
    object->Unlink().reset();
}

StoreObject* StoreObject::CreateChild(StoreObjectInterface* source) {
    // The editor cannot add objects directly under a pool; the overload without a source can.
    if (IsPool()) {
        return nullptr;
    }
    ObjectStore* store = GetStore();
    if (store == nullptr) {
        return nullptr;
    }
    auto* original = dynamic_cast<StoreObject*>(source);
    // A copy of this object or of one above it is taken before the new child joins it.
    std::unique_ptr<StoreObject> aside =
        original != nullptr && IsWithin(*original) ? CopyAside(*original, *store) : nullptr;
    StoreObject* child = NewChild(*store);
    if (child != nullptr && aside != nullptr) {
        child->AdoptContents(*aside);
    } else if (child != nullptr && original != nullptr) {
        child->CopyContents(*original, *store);
    }
    return child;
}

void StoreObject::SelectField(const char* name, bool existingOnly) {
    // Dropped first, so that no cursor into the previous field remains when the selection is
    // cleared or the name is not found.
    lineCursor = nullptr;
    if (name == nullptr || *name == 0) {
        selectedField = nullptr;
        return;
    }
    selectedField = existingOnly ? FindField(name) : GetOrCreateField(name);
    if (selectedField != nullptr) {
        lineCursor = selectedField->GetFirstLine();
    }
}

bool StoreObject::NextLine(TextString& out) {
    if (selectedField == nullptr || lineCursor == nullptr) {
        // The end of the lines and a missing selection look the same to the caller: empty text and
        // false.
        out.Clear();
        return false;
    }
    out = lineCursor->text;
    lineCursor = lineCursor->Next();
    return true;
}

// An edited field makes a stored object one that the next update of its file writes anew.
void StoreObject::ClearField() {
    // Also drops the key field cursors, which ClearFieldLines leaves alone. The selection stays,
    // so AddLine can refill the field.
    ResetTagCursors();
    if (selectedField != nullptr) {
        ClearFieldLines(*selectedField);
        MarkChanged();
    }
}

void StoreObject::AddLine(const TextString& text) {
    valueCursor = nullptr;
    keyLineCursor = nullptr;
    keyFieldCursor = nullptr;
    if (selectedField != nullptr) {
        selectedField->AddLine(text);
        MarkChanged();
    }
}

bool StoreObject::MoveUp() {
    StoreObject* previous = GetPreviousSibling();
    if (parent == nullptr || previous == nullptr) {
        return false;
    }
    MarkChanged();
    // The object trades places inside the list without Unlink, so the index has to be told here.
    index.NoteChange();
    return parent->children.MoveTowardHead(this);
}

bool StoreObject::MoveDown() {
    if (parent == nullptr || GetNextSibling() == nullptr) {
        return false;
    }
    MarkChanged();
    index.NoteChange();
    return parent->children.MoveTowardTail(this);
}

bool StoreObject::MoveFirst() {
    if (parent == nullptr || GetPreviousSibling() == nullptr) {
        return false;
    }
    // Linking to the same parent takes the object out and puts it back at the head; LinkTo marks
    // it changed and Unlink notifies the index.
    LinkTo(parent, true);
    return true;
}

bool StoreObject::MoveLast() {
    if (parent == nullptr || GetNextSibling() == nullptr) {
        return false;
    }
    LinkTo(parent, false);
    return true;
}

// ---- The object file's interface ----

StoreObject* StoreObject::CreateChild() {
    ObjectStore* store = GetStore();
    return store != nullptr ? NewChild(*store) : nullptr;
}

// ---- Cursors ----

void StoreObject::ResetLineCursors() {
    // Covers the editor's and the XML side's line pointers, but not the pointers to fields.
    lineCursor = nullptr;
    valueCursor = nullptr;
    keyLineCursor = nullptr;
}

// Ends a running XML read or fill. AddKeyLine then returns false until BeginKey is called again.
void StoreObject::ResetTagCursors() {
    valueCursor = nullptr;
    keyLineCursor = nullptr;
    keyFieldCursor = nullptr;
    keyFieldFilled = nullptr;
}
