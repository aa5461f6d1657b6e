/*
 * Collects the ids of matching objects below a start object or pool, then serves them from its own
 * list. The store is read only in the constructor, so Next needs no lock, and an id may name an
 * object that has changed since.
 */
#include "engine/ForObjectsIterator.h"

#include "datastores/objects/ObjectLines.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/SubtreeWalk.h"

ForObjectsIterator::ForObjectsIterator(ScriptVariable* variable, int32_t level, ObjectStore& store,
                                       const TextString& start, const TextString& fieldName,
                                       const TextString& value, bool pool, bool recursive)
    : ForLoopIterator(variable, level), fieldName(fieldName), wanted(value) {
    // Brought once to the form that Matches gives each field text, so " Red " and "RED" are equal.
    wanted.Trim();
    wanted.MakeUpper();
    const ObjectStoreLock lock(store);
    const StoreObject* parent = pool ? store.FindPool(start.GetText())
                                     : store.FindObject(ObjectStore::IdFromText(start.GetText()));
    // An unknown start leaves the list empty, and the loop ends at its first Next.
    if (parent == nullptr) {
        return;
    }
    const auto collect = [this](const StoreObject& object, int) {
        if (Matches(object)) {
            AppendNumberLine(ids, object.GetId());
        }
    };
    for (const StoreObject* child = parent->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (recursive) {
            WalkSubtree(*child, collect);
        } else {
            collect(*child, 0);
        }
    }
}

bool ForObjectsIterator::Matches(const StoreObject& object) {
    if (fieldName.IsEmpty()) {
        return true;
    }
    const ObjectField* field = object.FindField(fieldName.GetText());
    if (field == nullptr || field->GetLineCount() > 1) {
        return false;
    }
    // The buffer is shared between calls, so it is cleared first; a field without lines then
    // compares as empty text.
    fieldText.Clear();
    if (const TextElement* line = field->GetFirstLine()) {
        fieldText = line->text;
    }
    fieldText.Trim();
    fieldText.MakeUpper();
    return fieldText.IsEqual(wanted.GetText());
}

bool ForObjectsIterator::Next() {
    TextString id;
    if (!ids.TakeFirstText(id)) {
        return false;
    }
    SetLoopVariable(id);
    return true;
}
