#pragma once

#include <cstdint>

#include "datastores/objects/FieldValueIndex.h"
#include "datastores/objects/ObjectIdIndex.h"
#include "datastores/objects/ObjectPool.h"
#include "datastores/objects/StoreObject.h"
#include "foundation/LinkedList.h"
#include "foundation/MultiTaskingLock.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

class ExternalFileConsole;

// The in-memory tree database of a run: named pools of numbered objects, each object with
// named fields of text lines and child objects. Ids are unique across the store; pool and
// field names compare without regard to case.
//
// Callers bracket their work with Lock and Unlock; no operation takes the lock itself. The
// operations raise no errors: a missing object, pool or field gives null, 0, false or an
// empty result. Results that a script variable receives are written to a list of lines,
// which the operation clears first.
class ObjectStore {
public:
    // Ids run from 2 to kHighestId, then wrap to 1 and reuse free ids.
    static constexpr int32_t kHighestId = 2147483645;

    ObjectStore() = default;
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    void Lock();
    void Unlock();

    // ---- Ids ----

    // The next free id; 0 only when no id at all is free.
    int32_t NextObjectId();
    // Sets the id counter (the last id handed out): for restoring a store's numbering.
    void SetIdCounter(int32_t lastId) { nextId = lastId; }
    ObjectIdIndex& GetIdIndex() { return index; }
    // The number at the start of a text: blanks skipped, an optional sign and the digits that
    // follow; 0 without digits. Values beyond 32 bits are clamped.
    static int32_t IdFromText(const char* text);

    // ---- Pools ----

    StoreObject* FindObject(int32_t id) const;
    bool ObjectExists(int32_t id) const { return FindObject(id) != nullptr; }
    // The first pool of that name.
    ObjectPool* FindPool(const char* name) const;
    // Null only when no id is free.
    ObjectPool* GetOrCreatePool(const char* name);
    // The first pool of that name, or with null every pool.
    void DeletePool(const char* name);
    void RenamePool(const char* oldName, const char* newName);
    void GetPoolNames(StringList& variable) const;
    ObjectPool* GetFirstPool() const { return static_cast<ObjectPool*>(pools.GetFirst()); }
    static ObjectPool* NextPool(const ObjectPool* pool) {
        return static_cast<ObjectPool*>(pool->GetNext());
    }

    // ---- Objects and fields ----

    // A new object under the object parentId (when it exists) or else at the top of the pool;
    // with a field name the field receives the lines, or without lines the text (when not
    // null). Returns the new id; 0 when no id is free.
    int32_t CreateObject(const char* poolName, int32_t parentId, const char* fieldName,
                         const char* text, const StringList* lines);
    // Without children: the object with its subtree (a pool is deleted like DeletePool).
    // With children: the children whose field (trimmed first line) equals value without
    // regard to case, or all children without a field name.
    void DeleteObject(int32_t id, bool children, const char* fieldName, const char* value);
    // Replaces (or appends to) the field's lines; false when the object is missing or the
    // field's group refuses.
    bool SetFieldValue(int32_t id, const char* fieldName, const char* text, const StringList* lines,
                       bool replace, int notifyArgument);
    void GetFieldLines(int32_t id, const char* fieldName, StringList& variable) const;
    // The lines joined, a blank before each line once the text is not empty.
    void GetFieldText(int32_t id, const char* fieldName, TextString& out) const;
    void GetFieldNames(int32_t id, StringList& variable) const;
    ObjectField* GetOrCreateObjectField(int32_t id, const char* name);
    // The first child of the pool (when poolName is not empty or id is 0) or of the object
    // whose two fields' first lines equal the texts without regard to case; 0 when none does.
    int32_t FindObjectByFieldPair(const char* poolName, int32_t id, const char* firstField,
                                  const char* firstText, const char* secondField,
                                  const char* secondText);

    // ---- Moves and copies ----
    // A move that would put an object into its own subtree, or move a pool, does nothing.

    void MoveObjectToPool(int32_t id, const char* poolName);
    void MoveObjectUnder(int32_t id, int32_t targetId);
    void MoveChildrenToPool(int32_t id, const char* fieldName, const char* value,
                            const char* poolName);
    void MoveChildrenUnder(int32_t id, const char* fieldName, const char* value, int32_t targetId);
    void MoveObjectUp(int32_t id);
    void MoveObjectDown(int32_t id);
    void MoveObjectFirst(int32_t id);
    void MoveObjectLast(int32_t id);
    void MoveObjectBefore(int32_t id, int32_t otherId);
    // 0 for a pool, a top-level object or a missing id.
    int32_t ParentObjectId(int32_t id) const;
    TextString PoolNameOf(int32_t id) const;
    // A copy at the top of the pool (the source's own pool when the name is empty); the
    // variable receives its id.
    void CopyObject(int32_t id, StringList& variable, const char* poolName);
    void CopyPool(const char* sourceName, const char* targetName);

    // ---- Text format and dump ----

    // Writes the pool's objects in the object text format to the variable (when given) or the
    // file. The file is replaced as a whole: until the new contents are complete the old file
    // stays. Fields whose names match a pattern are coded with the key. The status (when
    // given) becomes "OK" or the failure.
    void SavePool(const char* poolName, const char* fileName, StringList* variable,
                  const char* patternText, const StringList* patternLines, const char* keyText,
                  bool passwordForm, TextString* status);
    // Re-creates the pool from the variable (when given) or the file. A file that cannot be
    // opened leaves the pool as it was.
    void LoadPool(const char* poolName, const char* fileName, const StringList* variable,
                  const char* patternText, const StringList* patternLines, const char* keyText,
                  bool passwordForm, TextString* status);
    // A readable listing of one object (idText), one pool or every pool, to the variable and
    // the file when given, else to the console.
    void Dump(const char* poolName, const char* idText, StringList* variable, const char* fileName,
              bool append, ExternalFileConsole& console);

    // ---- Queries ----

    // The children of the pool (when poolName is not null) or the object that match the field
    // value; with recursive their descendants too.
    void GetObjects(const char* poolName, int32_t id, StringList& variable, const char* fieldName,
                    const char* value, bool noCase, bool pattern, bool recursive) const;
    void FindObjects(const char* fieldName, const char* value, StringList& variable, bool noCase,
                     const char* poolName, const char* idText, bool pattern, const char* checkField,
                     const char* checkValue, const StringList* fieldNameLines) const;
    // Follows a path such as "POOL orders/state=open/kind=\"a b\"".
    void LocateObjects(const char* path, const char* fieldName, StringList& variable) const;
    void SortChildren(int32_t id, const char* sortField, const char* filterField,
                      const char* filterValue, bool first, bool descending, bool numeric);
    void AddToCompare(const char* idText);
    // The names of the fields in which the objects given to AddToCompare differ.
    void CompareObjects(StringList& variable, bool noCase, const char* ignoreText);

    void FirstChildId(int32_t id, const char* fieldName, const char* value, TextString& out) const;
    void LastChildId(int32_t id, const char* fieldName, const char* value, TextString& out) const;
    void NextSiblingId(int32_t id, const char* fieldName, const char* value, TextString& out) const;
    void PreviousSiblingId(int32_t id, const char* fieldName, const char* value,
                           TextString& out) const;
    void FirstPoolObjectId(const char* poolName, const char* fieldName, const char* value,
                           TextString& out) const;
    int CountChildren(int32_t id, const char* fieldName, const char* value) const;
    int CountPoolObjects(const char* poolName, const char* fieldName, const char* value) const;

private:
    void DestroyPool(ObjectPool* pool);
    // The object to move, unless it is a pool or target lies within it.
    StoreObject* MovableObject(int32_t id, const StoreObject* target) const;
    void MoveChildren(StoreObject* source, const char* fieldName, const char* value,
                      StoreObject* target);

    // The lock is created before and destroyed after everything it guards; the index
    // outlives the pools, which leave it as they go.
    MultiTaskingLock lock;
    ObjectIdIndex index;
    // Repeated finds of a value read it instead of walking (FindObjects).
    mutable FieldValueIndex findIndex;
    LinkedList pools;
    LinkedList compareList;
    int32_t nextId = 1;
    bool wrapped = false;
};
