/*
 * Carries out the store's operations on its tree of pools, objects and fields. An operation
 * typically turns an id into an object with FindObject, or a name into a pool with FindPool or
 * GetOrCreatePool, and then works on the child and field lists found there. Pools and objects draw
 * their ids from the same counter and are found through the same index, so an id passed in may
 * name a pool, and operations that treat pools differently ask IsPool. Walks that destroy or
 * relink children read the next sibling beforehand. Callers hold the lock around a whole sequence,
 * because the pointers handed out stay valid only while nobody destroys what they point to.
 */
#include "datastores/objects/ObjectStore.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <utility>

#include "datastores/objects/ObjectLines.h"
#include "platform/tasking/WaitObject.h"

void ObjectStore::Lock() {
    // Waits without a time limit; the state set by Unlock is what lets a waiting task go on.
    lock.WaitForState(platform::INFINITE);
}

void ObjectStore::Unlock() {
    lock.SetState();
}

// ---- Ids ----

int32_t ObjectStore::NextObjectId() {
    // Until the first wrap the counter only rises, so ids are given out without a lookup; from the
    // initial counter of 1 the first id is 2.
    if (!wrapped) {
        if (nextId < kHighestId) {
            return ++nextId;
        }
        // From here on nextId holds the next candidate to try, no longer the last id handed out.
        wrapped = true;
        nextId = 1;
    }
    // The bound on the probes makes a full store end with 0 instead of circling forever.
    for (int32_t probes = 0; probes < kHighestId - 1; ++probes) {
        const int32_t candidate = nextId;
        // The counter moves on before the test, so the next call resumes behind this candidate,
        // whether or not it was free.
        nextId = candidate >= kHighestId ? 1 : candidate + 1;
        if (FindObject(candidate) == nullptr) {
            return candidate;
        }
    }
    return 0;
}

int32_t ObjectStore::IdFromText(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        // Once the value exceeds 32 bits further digits are skipped, which keeps the 64-bit sum
        // from overflowing. For "99999999999" it stops at 9999999999 after ten digits, and the
        // clamp below returns 2147483647.
        if (value <= INT32_MAX) {
            value = value * 10 + (*text - '0');
        }
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(value < INT32_MIN   ? INT32_MIN
                                : value > INT32_MAX ? INT32_MAX
                                                    : value);
}

// ---- Pools ----

StoreObject* ObjectStore::FindObject(int32_t id) const {
    // 0 stands for "no object" and is shared by copies set aside, so it must not reach the index.
    return id != 0 ? index.Find(id) : nullptr;
}

ObjectPool* ObjectStore::FindPool(const char* name) const {
    for (ObjectPool* pool = GetFirstPool(); pool != nullptr; pool = NextPool(pool)) {
        if (pool->HasName(name)) {
            return pool;
        }
    }
    return nullptr;
}

ObjectPool* ObjectStore::GetOrCreatePool(const char* name) {
    if (ObjectPool* pool = FindPool(name)) {
        return pool;
    }
    const int32_t id = NextObjectId();
    if (id == 0) {
        return nullptr;
    }
    return pools.AppendItem(std::make_unique<ObjectPool>(id, name, *this));
}

void ObjectStore::DestroyPool(ObjectPool* pool) {
    // RemoveObject hands the ownership back, and reset destroys the pool at once.
    pools.RemoveObject(pool).reset();
}

void ObjectStore::DeletePool(const char* name) {
    // Null and the empty text differ here: null clears the whole store, while "" goes on to look
    // for a pool of that name.
    if (name == nullptr) {
        pools.Clear();
        return;
    }
    if (ObjectPool* pool = FindPool(name)) {
        DestroyPool(pool);
    }
}

// The new name is not compared with those of other pools. If it is already in use, FindPool
// returns whichever of the two stands earlier in the list.
void ObjectStore::RenamePool(const char* oldName, const char* newName) {
    if (ObjectPool* pool = FindPool(oldName)) {
        pool->Rename(newName);
    }
}

void ObjectStore::GetPoolNames(StringList& variable) const {
    variable.Clear();
    for (ObjectPool* pool = GetFirstPool(); pool != nullptr; pool = NextPool(pool)) {
        AppendLine(variable, pool->GetName());
    }
}

// ---- Objects and fields ----

int32_t ObjectStore::CreateObject(const char* poolName, int32_t parentId, const char* fieldName,
                                  const char* text, const StringList* lines) {
    // An existing parent takes precedence and poolName is then ignored, so no pool is created for
    // it. The parent may itself be a pool, given by its id.
    StoreObject* parent = FindObject(parentId);
    if (parent == nullptr) {
        parent = GetOrCreatePool(poolName);
    }
    const int32_t id = parent != nullptr ? NextObjectId() : 0;
    if (id == 0) {
        return 0;
    }
    StoreObject* object = parent->AppendChild(std::make_unique<StoreObject>(id, index));
    if (!IsEmptyText(fieldName)) {
        ObjectField* field = object->GetOrCreateField(fieldName);
        object->ClearFieldLines(*field);
        // The lines take precedence over the text; with neither, the field is still created but no
        // line is added.
        if (lines != nullptr) {
            for (ListItem* line = lines->GetFirst(); line != nullptr; line = line->GetNext()) {
                field->AddLine(static_cast<TextItem*>(line)->text);
            }
        } else if (text != nullptr) {
            field->AddLine(TextString(text));
        }
    }
    return id;
}

void ObjectStore::DeleteObject(int32_t id, bool children, const char* fieldName,
                               const char* value) {
    StoreObject* object = FindObject(id);
    if (object == nullptr) {
        return;
    }
    if (!children) {
        // A pool is owned by the pool list and not by a parent object, so it has to leave through
        // DestroyPool.
        if (object->IsPool()) {
            DestroyPool(static_cast<ObjectPool*>(object));
            return;
        }
        // The mark comes first, while the object still hangs in its pool; after Unlink the
        // returned owner is reset, which destroys the object with its subtree.
        object->MarkChanged();
        object->Unlink().reset();
        return;
    }
    TextString childValue;
    StoreObject* child = object->GetFirstChild();
    while (child != nullptr) {
        // Read now, because the child may be destroyed before the loop steps on.
        StoreObject* next = child->GetNextSibling();
        bool selected = IsEmptyText(fieldName);
        if (!selected) {
            // A field of several lines gives null and so is not selected. A child without the
            // field gives the empty text and is selected when value is empty.
            const TextString* line = SingleLineOf(child->FindField(fieldName));
            if (line != nullptr) {
                // Trimming works on a copy, so the stored line keeps its blanks.
                childValue = *line;
                childValue.Trim();
                selected = childValue.IsEqual(value, false);
            }
        }
        if (selected) {
            child->MarkChanged();
            child->Unlink().reset();
        }
        child = next;
    }
}

bool ObjectStore::SetFieldValue(int32_t id, const char* fieldName, const char* text,
                                const StringList* lines, bool replace, int /*notifyArgument*/) {
    StoreObject* object = FindObject(id);
    if (object == nullptr) {
        return false;
    }
    ObjectField* field = object->GetOrCreateField(fieldName);
    // Asked before a line is touched, so a refusal leaves the existing lines as they were.
    if (!field->MayUpdate()) {
        return false;
    }
    if (replace) {
        object->ClearFieldLines(*field);
    }
    // With replace, an empty list leaves the field without lines, whereas an empty text leaves it
    // with one empty line.
    if (lines != nullptr) {
        for (ListItem* line = lines->GetFirst(); line != nullptr; line = line->GetNext()) {
            field->AddLine(static_cast<TextItem*>(line)->text);
        }
    } else {
        field->AddLine(TextString(text));
    }
    // The mark and the notice follow the last line, so a watching group sees the finished contents
    // and hears once per call, not once per line.
    object->MarkChanged();
    field->NotifyChanged();
    return true;
}

void ObjectStore::GetFieldLines(int32_t id, const char* fieldName, StringList& variable) const {
    variable.Clear();
    const StoreObject* object = FindObject(id);
    const ObjectField* field = object != nullptr ? object->FindField(fieldName) : nullptr;
    // A missing object, a missing field and a field without lines look the same to the caller: an
    // empty list.
    if (field == nullptr) {
        return;
    }
    for (TextElement* line = field->GetFirstLine(); line != nullptr; line = line->Next()) {
        AppendLine(variable, line->text);
    }
}

void ObjectStore::GetFieldText(int32_t id, const char* fieldName, TextString& out) const {
    out.Clear();
    const StoreObject* object = FindObject(id);
    const ObjectField* field = object != nullptr ? object->FindField(fieldName) : nullptr;
    if (field == nullptr) {
        return;
    }
    for (TextElement* line = field->GetFirstLine(); line != nullptr; line = line->Next()) {
        // The test looks at the text so far, not at the line's position, so empty lines at the
        // start leave no blank but later ones do: "", "a", "", "b" gives "a", two blanks and "b".
        if (out.IsNotEmpty()) {
            out.AppendChar(' ');
        }
        out.Append(line->text);
    }
}

void ObjectStore::GetFieldNames(int32_t id, StringList& variable) const {
    variable.Clear();
    const StoreObject* object = FindObject(id);
    if (object == nullptr) {
        return;
    }
    for (ObjectField* field = object->GetFirstField(); field != nullptr;
         field = field->NextField()) {
        AppendLine(variable, field->GetName());
    }
}

ObjectField* ObjectStore::GetOrCreateObjectField(int32_t id, const char* name) {
    StoreObject* object = FindObject(id);
    return object != nullptr ? object->GetOrCreateField(name) : nullptr;
}

int32_t ObjectStore::FindObjectByFieldPair(const char* poolName, int32_t id, const char* firstField,
                                           const char* firstText, const char* secondField,
                                           const char* secondText) {
    // A pool name wins over the id. Looking in a pool that does not exist creates it, which uses
    // up an id, and the search then finds no children.
    StoreObject* start =
        !IsEmptyText(poolName) || id == 0 ? GetOrCreatePool(poolName) : FindObject(id);
    if (start == nullptr) {
        return 0;
    }
    for (StoreObject* child = start->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        const ObjectField* first = child->FindField(firstField);
        const ObjectField* second = child->FindField(secondField);
        // Both fields must exist, even when an empty text is sought; a field without lines counts
        // as empty, and lines after the first are ignored.
        if (first != nullptr && second != nullptr && FirstLineOf(first).IsEqual(firstText, false) &&
            FirstLineOf(second).IsEqual(secondText, false)) {
            return child->GetId();
        }
    }
    return 0;
}

// ---- Moves and copies ----

StoreObject* ObjectStore::MovableObject(int32_t id, const StoreObject* target) const {
    StoreObject* object = FindObject(id);
    // Linking an object below its own descendant would close a ring and cut the subtree off from
    // its pool. A pool has no place under another object.
    if (object == nullptr || target == nullptr || object->IsPool() || target->IsWithin(*object)) {
        return nullptr;
    }
    return object;
}

void ObjectStore::MoveObjectToPool(int32_t id, const char* poolName) {
    // Checked before GetOrCreatePool, so that a missing id does not leave a new, empty pool
    // behind.
    if (FindObject(id) == nullptr) {
        return;
    }
    ObjectPool* pool = GetOrCreatePool(poolName);
    if (StoreObject* object = MovableObject(id, pool)) {
        object->LinkTo(pool, false);
    }
}

void ObjectStore::MoveObjectUnder(int32_t id, int32_t targetId) {
    StoreObject* target = FindObject(targetId);
    if (StoreObject* object = MovableObject(id, target)) {
        object->LinkTo(target, false);
    }
}

void ObjectStore::MoveChildren(StoreObject* source, const char* fieldName, const char* value,
                               StoreObject* target) {
    // With source and target the same, the loop would relink children within the very list it is
    // walking.
    if (source == nullptr || target == nullptr || source == target) {
        return;
    }
    StoreObject* child = source->GetFirstChild();
    while (child != nullptr) {
        // LinkTo changes the sibling links, so the way onward is taken before the move.
        StoreObject* next = child->GetNextSibling();
        bool selected = IsEmptyText(fieldName);
        if (!selected) {
            const ObjectField* field = child->FindField(fieldName);
            // Stricter than DeleteObject: case counts and blanks are not trimmed, but for a field
            // of several lines the first is compared. A child without the field or without lines
            // matches when value is empty.
            selected = field != nullptr && field->GetFirstLine() != nullptr
                           ? field->GetFirstLine()->text.IsEqual(value, true)
                           : IsEmptyText(value);
        }
        // A child that holds the target stays behind while its siblings still move. If A has
        // children B and C, and the target D lies under B, then C moves and B stays.
        if (selected && !target->IsWithin(*child)) {
            child->LinkTo(target, false);
        }
        child = next;
    }
}

void ObjectStore::MoveChildrenToPool(int32_t id, const char* fieldName, const char* value,
                                     const char* poolName) {
    StoreObject* source = FindObject(id);
    // As in MoveObjectToPool, the pool is not created unless there is a source to move from.
    if (source != nullptr) {
        MoveChildren(source, fieldName, value, GetOrCreatePool(poolName));
    }
}

void ObjectStore::MoveChildrenUnder(int32_t id, const char* fieldName, const char* value,
                                    int32_t targetId) {
    // Either lookup may give null, which MoveChildren takes as nothing to do.
    MoveChildren(FindObject(id), fieldName, value, FindObject(targetId));
}

void ObjectStore::MoveObjectUp(int32_t id) {
    if (StoreObject* object = FindObject(id)) {
        object->MoveUp();
    }
}

void ObjectStore::MoveObjectDown(int32_t id) {
    if (StoreObject* object = FindObject(id)) {
        object->MoveDown();
    }
}

void ObjectStore::MoveObjectFirst(int32_t id) {
    if (StoreObject* object = FindObject(id)) {
        object->MoveFirst();
    }
}

void ObjectStore::MoveObjectLast(int32_t id) {
    if (StoreObject* object = FindObject(id)) {
        object->MoveLast();
    }
}

void ObjectStore::MoveObjectBefore(int32_t id, int32_t otherId) {
    StoreObject* other = FindObject(otherId);
    StoreObject* object = FindObject(id);
    // An object cannot stand before itself, so equal ids change nothing.
    if (object != nullptr && other != nullptr && object != other) {
        object->MoveBefore(*other);
    }
}

int32_t ObjectStore::ParentObjectId(int32_t id) const {
    const StoreObject* object = FindObject(id);
    const StoreObject* parent = object != nullptr ? object->GetParent() : nullptr;
    // Pools have ids too, but a pool as parent is reported as 0, so a caller climbing upwards
    // stops at the top-level object; PoolNameOf tells which pool that is.
    return parent != nullptr && !parent->IsPool() ? parent->GetId() : 0;
}

// Returns a copy of the name, which stays usable after the pool is renamed or deleted.
TextString ObjectStore::PoolNameOf(int32_t id) const {
    StoreObject* object = FindObject(id);
    const ObjectPool* pool = object != nullptr ? object->GetPool() : nullptr;
    return pool != nullptr ? pool->GetName() : TextString();
}

void ObjectStore::CopyObject(int32_t id, StringList& variable, const char* poolName) {
    variable.Clear();
    StoreObject* source = FindObject(id);
    if (source == nullptr) {
        return;
    }
    // Either way the copy goes to the top level of a pool, even if the source lies deeper in the
    // tree.
    ObjectPool* pool = !IsEmptyText(poolName) ? GetOrCreatePool(poolName) : source->GetPool();
    const int32_t copyId = pool != nullptr ? NextObjectId() : 0;
    // The variable was cleared above and gets the id at the very end, so an empty list tells the
    // caller that no copy was made.
    if (copyId == 0) {
        return;
    }
    StoreObject* copy = pool->AppendChild(std::make_unique<StoreObject>(copyId, index));
    copy->CopyContents(*source, *this);
    AppendNumberLine(variable, copyId);
}

void ObjectStore::CopyPool(const char* sourceName, const char* targetName) {
    ObjectPool* source = FindPool(sourceName);
    // The target is not created when the source is missing, so a mistyped source name adds no
    // pool.
    ObjectPool* target = source != nullptr ? GetOrCreatePool(targetName) : nullptr;
    if (target != nullptr) {
        target->CopyContents(*source, *this);
    }
}
