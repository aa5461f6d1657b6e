// The OBJ statements and the object functions over the run's object store. Each takes every
// option it owns first, then pops its operands, and holds the store's lock while it works.
// Failures are reported only through a STATUS variable; functions give an empty text, 0 or
// "FALSE". The forms that may go through an XML definition (SAVE, LOAD, SET TEXT, GET TEXT and
// OBJTEXT) are with the document statements, which own the definitions; OBJ EDIT is with the
// system statements, which own the object editor.
#include <cstdint>

#include "datastores/objectfile/ObjectFileException.h"
#include "datastores/objectfile/ObjectFileRequest.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/StringList.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

ObjectStore& StoreOf(ActionEnvironment& environment) {
    return environment.Family<ObjectStoreState>().GetStore();
}

// Null for an empty text: the option was not given.
const char* OrNull(const TextString& text) {
    return text.IsEmpty() ? nullptr : text.GetText();
}

// A value given as one expression or as the lines of a LIST variable.
struct ValueOperand {
    TextString text;
    StringList lines;
    bool isList = false;

    void Take(ActionEnvironment& environment) {
        text = environment.TakeText(OptionIndex::ObjExpressionAction);
        if (ScriptVariable* list = environment.TakeSlot(OptionIndex::ObjListAction)) {
            ScriptVariable::AddVariableLines(lines, list);
            isList = true;
        }
    }
    const StringList* Lines() const { return isList ? &lines : nullptr; }
};

// Fills a result variable with the lines a store operation wrote; no variable takes nothing.
void Deliver(const StringList& lines, ScriptVariable* variable) {
    ScriptVariable::CopyToVariable(lines, variable);
}

// The lines of the store's dump go to the run's output.
class EnvironmentConsole final : public ExternalFileConsole {
public:
    explicit EnvironmentConsole(ActionEnvironment& environment) : environment(environment) {
        SetEcho(false);
    }
    ~EnvironmentConsole() override { Flush(); }

protected:
    void OutputLine(const char* line) override {
        environment.WriteOutputLine(ActionEnvironment::kPlainLine, TextString(line));
    }

private:
    ActionEnvironment& environment;
};

}  // namespace

// ---- Statements ----

// OBJ CLEAR [POOL p]
void ObjClearAction::Perform(ActionEnvironment& environment) {
    const TextString pool = environment.TakeText(OptionIndex::ObjPoolAction);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    store.DeletePool(OrNull(pool));
}

// OBJ CREATE v [POOL p] [TO parent] [SET [FIELD] f TO value]
void ObjCreateAction::Perform(ActionEnvironment& environment) {
    const TextString pool = environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString parent = environment.TakeText(OptionIndex::ObjInAction);
    const TextString field = environment.TakeText(OptionIndex::ObjFieldNameAction);
    ValueOperand value;
    value.Take(environment);
    ScriptVariable* result = PopReference();
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    const int32_t id = store.CreateObject(pool.GetText(), ObjectStore::IdFromText(parent.GetText()),
                                          OrNull(field), value.text.GetText(), value.Lines());
    result->SetInteger(id);
}

// OBJ DELETE x [FIELD f] [VALUE v] [PATTERN] [CONTENTS]
void ObjDeleteAction::Perform(ActionEnvironment& environment) {
    TextString field = environment.TakeText(OptionIndex::ObjFieldNameAction);
    TextString value = environment.TakeText(OptionIndex::ObjValueAction);
    const bool pattern = environment.TakeFlag(OptionIndex::ObjPatternAction);
    const bool contents = environment.TakeFlag(OptionIndex::ObjContentsAction);
    TextString idText;
    PopText(idText);
    field.Trim();
    value.Trim();
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    const int32_t id = ObjectStore::IdFromText(idText.GetText());
    if (contents || field.IsEmpty()) {
        store.DeleteObject(id, contents, OrNull(field), value.GetText());
    } else if (StoreObject* object = store.FindObject(id)) {
        object->DeleteFields(field.GetText(), pattern);
    }
}

// OBJ CURRENT p SET name TO value
void ObjCurrentSetAction::Perform(ActionEnvironment& environment) {
    TextString value;
    TextString name;
    TextString pool;
    PopText(value);
    PopText(name);
    PopText(pool);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    if (ObjectPool* target = store.GetOrCreatePool(pool.GetText())) {
        target->SetCurrent(name.GetText(), value.GetText());
    }
}

// OBJ CURRENT p GET NAMES TO v
void ObjCurrentGetNamesAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* result = PopReference();
    TextString pool;
    PopText(pool);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList names;
    if (const ObjectPool* found = store.FindPool(pool.GetText())) {
        for (const CurrentSetting* setting = found->GetFirstSetting(); setting != nullptr;
             setting = static_cast<const CurrentSetting*>(setting->GetNext())) {
            names.AddString(setting->name.GetText());
        }
    }
    Deliver(names, result);
}

// OBJ CURRENT p GET name TO v
void ObjCurrentGetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* result = PopReference();
    TextString name;
    TextString pool;
    PopText(name);
    PopText(pool);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    if (const ObjectPool* found = store.FindPool(pool.GetText())) {
        result->SetText(found->GetCurrent(name.GetText()));
    } else {
        result->Clear();
    }
}

// OBJ SET x FIELD f (TO | ADD) value
void ObjSetAction::Perform(ActionEnvironment& environment) {
    environment.TakeFlag(OptionIndex::ObjSetToAction);
    const bool add = environment.TakeFlag(OptionIndex::ObjSetAddAction);
    ValueOperand value;
    value.Take(environment);
    TextString field;
    TextString idText;
    PopText(field);
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    store.SetFieldValue(ObjectStore::IdFromText(idText.GetText()), field.GetText(),
                        value.text.GetText(), value.Lines(), !add, 0);
}

// OBJ GET POOLS TO v
void ObjPoolnamesAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* result = PopReference();
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList names;
    store.GetPoolNames(names);
    Deliver(names, result);
}

// OBJ GET (POOL p | x) FIELD f TO v: objects are read by id only, so a pool gives nothing.
void ObjGetFieldAction::Perform(ActionEnvironment& environment) {
    environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString idText = environment.TakeText(OptionIndex::ObjExpressionAction);
    ScriptVariable* result = PopReference();
    TextString field;
    PopText(field);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList lines;
    store.GetFieldLines(ObjectStore::IdFromText(idText.GetText()), field.GetText(), lines);
    Deliver(lines, result);
}

// OBJ GET (POOL p | x) FIELDS TO v
void ObjGetFieldnamesAction::Perform(ActionEnvironment& environment) {
    environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString idText = environment.TakeText(OptionIndex::ObjExpressionAction);
    ScriptVariable* result = PopReference();
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList names;
    store.GetFieldNames(ObjectStore::IdFromText(idText.GetText()), names);
    Deliver(names, result);
}

// OBJ GET (POOL p | x) OBJECTS [RECURSIVE] [FIELD f] [VALUE v] [NOCASE] [PATTERN] TO v
void ObjGetObjectsAction::Perform(ActionEnvironment& environment) {
    const TextString pool = environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString idText = environment.TakeText(OptionIndex::ObjExpressionAction);
    const bool recursive = environment.TakeFlag(OptionIndex::ObjRecursiveAction);
    const TextString field = environment.TakeText(OptionIndex::ObjFieldNameAction);
    const TextString value = environment.TakeText(OptionIndex::ObjValueAction);
    const bool noCase = environment.TakeFlag(OptionIndex::ObjNocaseAction);
    const bool pattern = environment.TakeFlag(OptionIndex::ObjPatternAction);
    ScriptVariable* result = PopReference();
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList ids;
    store.GetObjects(idText.IsEmpty() ? pool.GetText() : nullptr,
                     ObjectStore::IdFromText(idText.GetText()), ids, field.GetText(),
                     value.GetText(), noCase, pattern, recursive);
    Deliver(ids, result);
}

// OBJ MOVE x [CONTENTS [FIELD f VALUE v]] TO (POOL p | y)
void ObjInsertAction::Perform(ActionEnvironment& environment) {
    const bool contents = environment.TakeFlag(OptionIndex::ObjContentsAction);
    const TextString field = environment.TakeText(OptionIndex::ObjFieldNameAction);
    const TextString value = environment.TakeText(OptionIndex::ObjValueAction);
    const TextString pool = environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString target = environment.TakeText(OptionIndex::ObjExpressionAction);
    TextString idText;
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    const int32_t id = ObjectStore::IdFromText(idText.GetText());
    const int32_t targetId = ObjectStore::IdFromText(target.GetText());
    if (contents) {
        if (target.IsNotEmpty()) {
            store.MoveChildrenUnder(id, OrNull(field), value.GetText(), targetId);
        } else {
            store.MoveChildrenToPool(id, OrNull(field), value.GetText(), pool.GetText());
        }
    } else if (target.IsNotEmpty()) {
        store.MoveObjectUnder(id, targetId);
    } else {
        store.MoveObjectToPool(id, pool.GetText());
    }
}

namespace {

template <void (ObjectStore::*Move)(int32_t)>
void MoveInPlace(Action& action, ActionEnvironment& environment) {
    TextString idText;
    action.PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    (store.*Move)(ObjectStore::IdFromText(idText.GetText()));
}

}  // namespace

// OBJ MOVE x UP / DOWN / FIRST / LAST
void ObjUpAction::Perform(ActionEnvironment& environment) {
    MoveInPlace<&ObjectStore::MoveObjectUp>(*this, environment);
}

void ObjDownAction::Perform(ActionEnvironment& environment) {
    MoveInPlace<&ObjectStore::MoveObjectDown>(*this, environment);
}

void ObjFirAction::Perform(ActionEnvironment& environment) {
    MoveInPlace<&ObjectStore::MoveObjectFirst>(*this, environment);
}

void ObjLaAction::Perform(ActionEnvironment& environment) {
    MoveInPlace<&ObjectStore::MoveObjectLast>(*this, environment);
}

// OBJ MOVE x BEFORE y
void ObjBeforeAction::Perform(ActionEnvironment& environment) {
    TextString other;
    TextString idText;
    PopText(other);
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    store.MoveObjectBefore(ObjectStore::IdFromText(idText.GetText()),
                           ObjectStore::IdFromText(other.GetText()));
}

// OBJ FIND v FIELD (f | LIST(l)) VALUE v [NOCASE] [POOL p] [TO x] [PATTERN] [CHECKFIELD c]
// [CHECKVALUE cv]
void ObjFindAction::Perform(ActionEnvironment& environment) {
    ValueOperand field;
    field.Take(environment);
    const bool noCase = environment.TakeFlag(OptionIndex::ObjNocaseAction);
    const TextString pool = environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString start = environment.TakeText(OptionIndex::ObjIntoExpAction);
    const bool pattern = environment.TakeFlag(OptionIndex::ObjPatternAction);
    const TextString checkField = environment.TakeText(OptionIndex::ObjFieldNameAction);
    const TextString checkValue = environment.TakeText(OptionIndex::ObjValueAction);
    TextString value;
    PopText(value);
    ScriptVariable* result = PopReference();
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList ids;
    store.FindObjects(field.text.GetText(), value.GetText(), ids, noCase, pool.GetText(),
                      start.GetText(), pattern, checkField.GetText(), checkValue.GetText(),
                      field.Lines());
    Deliver(ids, result);
}

// OBJ FILE f [LOAD] [SAVE] [STATUS s] [DUMP d] [POOL p] [PASSWORD w]: the first that applies
// of dump, save, load, and else update.
void ObjFilePoolAction::Perform(ActionEnvironment& environment) {
    const bool load = environment.TakeFlag(OptionIndex::ObjFloadAction);
    const bool save = environment.TakeFlag(OptionIndex::ObjFnewAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ObjStatusAction);
    const TextString dumpFile = environment.TakeText(OptionIndex::ObjFdumpAction);
    const TextString poolName = environment.TakeText(OptionIndex::ObjFpoolAction);
    const TextString password = environment.TakeText(OptionIndex::ObjFpasswordAction);
    TextString fileName;
    PopText(fileName);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    ObjectPool* pool = store.GetOrCreatePool(poolName.GetText());
    SetClauseText(status, "OK");
    ObjectFileRequest request(
        fileName.GetText(), pool, pool != nullptr ? &pool->GetDeletedFileIds() : nullptr,
        password.GetText(), pool != nullptr ? &pool->GetBoundObjectFile() : nullptr);
    try {
        if (dumpFile.IsNotEmpty()) {
            request.Dump(dumpFile.GetText());
        } else if (save) {
            request.Save();
        } else if (load) {
            request.Load();
        } else {
            request.Update();
        }
    } catch (const ObjectFileException& error) {
        SetClauseText(status, error.GetText());
    }
}

// OBJ DUMP [TO v] [ID x] [POOL p] [FILE f] [APPEND]
void ObjDumpAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* result = environment.TakeSlot(OptionIndex::ObjIntoAction);
    const TextString idText = environment.TakeText(OptionIndex::ObjIdAction);
    const TextString pool = environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString fileName = environment.TakeText(OptionIndex::ObjFileAction);
    const bool append = environment.TakeFlag(OptionIndex::ObjAppendAction);
    ObjectStore& store = StoreOf(environment);
    StringList lines;
    {
        EnvironmentConsole console(environment);
        ObjectStoreLock lock(store);
        store.Dump(pool.GetText(), idText.GetText(), result != nullptr ? &lines : nullptr,
                   fileName.GetText(), append, console);
    }
    Deliver(lines, result);
}

// OBJ LOCATE path [FIELD f] TO v
void ObjLocateAction::Perform(ActionEnvironment& environment) {
    const TextString field = environment.TakeText(OptionIndex::ObjFieldNameAction);
    ScriptVariable* result = PopReference();
    TextString path;
    PopText(path);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList ids;
    store.LocateObjects(path.GetText(), field.GetText(), ids);
    Deliver(ids, result);
}

// OBJ COPY POOL p TO [POOL] q
void ObjCopyPoolAction::Perform(ActionEnvironment& environment) {
    TextString target;
    TextString source;
    PopText(target);
    PopText(source);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    store.CopyPool(source.GetText(), target.GetText());
}

// OBJ COPY x TO v [POOL p]
void ObjCopyAction::Perform(ActionEnvironment& environment) {
    const TextString pool = environment.TakeText(OptionIndex::ObjPoolAction);
    ScriptVariable* result = PopReference();
    TextString idText;
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList ids;
    store.CopyObject(ObjectStore::IdFromText(idText.GetText()), ids, pool.GetText());
    Deliver(ids, result);
}

// OBJ RENAME POOL p TO [POOL] q
void ObjRenameAction::Perform(ActionEnvironment& environment) {
    TextString newName;
    TextString oldName;
    PopText(newName);
    PopText(oldName);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    store.RenamePool(oldName.GetText(), newName.GetText());
}

// OBJ SORT x BY f [FIELD g] [VALUE v] [FIRST] [DESCENDING] [NUMERIC]
void ObjSortpAction::Perform(ActionEnvironment& environment) {
    const TextString field = environment.TakeText(OptionIndex::ObjFieldNameAction);
    const TextString value = environment.TakeText(OptionIndex::ObjValueAction);
    const bool first = environment.TakeFlag(OptionIndex::ObjFirstflagAction);
    const bool descending = environment.TakeFlag(OptionIndex::ObjDescendingAction);
    const bool numeric = environment.TakeFlag(OptionIndex::ObjNumericAction);
    TextString by;
    TextString idText;
    PopText(by);
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    store.SortChildren(ObjectStore::IdFromText(idText.GetText()), by.GetText(), OrNull(field),
                       value.GetText(), first, descending, numeric);
}

// One object of OBJ COMPARE, handed over as soon as it is evaluated.
void ObjCompareExpressionAction::Perform(ActionEnvironment& environment) {
    TextString idText;
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    store.AddToCompare(idText.GetText());
}

// OBJ COMPARE x [, y] FIELDS v [NOCASE] [IGNORE i]
void ObjCompareAction::Perform(ActionEnvironment& environment) {
    const bool noCase = environment.TakeFlag(OptionIndex::ObjNocaseAction);
    const TextString ignore = environment.TakeText(OptionIndex::ObjIgnoreAction);
    ScriptVariable* result = PopReference();
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    StringList names;
    store.CompareObjects(names, noCase, ignore.GetText());
    Deliver(names, result);
}

// ---- Functions ----

// OBJFIELD(x, f): the field's lines joined by blanks.
void ObjFieldAction::Perform(ActionEnvironment& environment) {
    TextString field;
    TextString idText;
    PopText(field);
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    TextString text;
    {
        ObjectStoreLock lock(store);
        store.GetFieldText(ObjectStore::IdFromText(idText.GetText()), field.GetText(), text);
    }
    PushText(std::move(text));
}

// OBJEXIST(x)
void ObjExistAction::Perform(ActionEnvironment& environment) {
    TextString idText;
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    PushBool(store.ObjectExists(ObjectStore::IdFromText(idText.GetText())));
}

namespace {

using ChildQuery = void (ObjectStore::*)(int32_t, const char*, const char*, TextString&) const;

// OBJFIRST, OBJLAST, OBJNEXT and OBJPREV: the id of the matching object, or the empty text.
void PushRelative(Action& action, ActionEnvironment& environment, ChildQuery query) {
    const TextString field = environment.TakeText(OptionIndex::ObjNextFieldAction);
    const TextString value = environment.TakeText(OptionIndex::ObjNextValueAction);
    TextString idText;
    action.PopText(idText);
    ObjectStore& store = StoreOf(environment);
    TextString id;
    {
        ObjectStoreLock lock(store);
        (store.*query)(ObjectStore::IdFromText(idText.GetText()), field.GetText(), value.GetText(),
                       id);
    }
    action.PushText(std::move(id));
}

}  // namespace

void ObjFirstAction::Perform(ActionEnvironment& environment) {
    PushRelative(*this, environment, &ObjectStore::FirstChildId);
}

void ObjLastAction::Perform(ActionEnvironment& environment) {
    PushRelative(*this, environment, &ObjectStore::LastChildId);
}

void ObjNextAction::Perform(ActionEnvironment& environment) {
    PushRelative(*this, environment, &ObjectStore::NextSiblingId);
}

void ObjPrevAction::Perform(ActionEnvironment& environment) {
    PushRelative(*this, environment, &ObjectStore::PreviousSiblingId);
}

// POOLFIRST(p [FIELD f] [VALUE v])
void ObjPoolfirstAction::Perform(ActionEnvironment& environment) {
    const TextString field = environment.TakeText(OptionIndex::ObjNextFieldAction);
    const TextString value = environment.TakeText(OptionIndex::ObjNextValueAction);
    TextString pool;
    PopText(pool);
    ObjectStore& store = StoreOf(environment);
    TextString id;
    {
        ObjectStoreLock lock(store);
        store.FirstPoolObjectId(pool.GetText(), field.GetText(), value.GetText(), id);
    }
    PushText(std::move(id));
}

// OBJCOUNT(x [FIELD f] [VALUE v])
void ObjCountAction::Perform(ActionEnvironment& environment) {
    const TextString field = environment.TakeText(OptionIndex::ObjNextFieldAction);
    const TextString value = environment.TakeText(OptionIndex::ObjNextValueAction);
    TextString idText;
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    PushInteger(store.CountChildren(ObjectStore::IdFromText(idText.GetText()), field.GetText(),
                                    value.GetText()));
}

// POOLCOUNT(p [FIELD f] [VALUE v])
void ObjPoolcountAction::Perform(ActionEnvironment& environment) {
    const TextString field = environment.TakeText(OptionIndex::ObjNextFieldAction);
    const TextString value = environment.TakeText(OptionIndex::ObjNextValueAction);
    TextString pool;
    PopText(pool);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    PushInteger(store.CountPoolObjects(pool.GetText(), field.GetText(), value.GetText()));
}

// OBJCURRENT(p, name)
void ObjCurrentAction::Perform(ActionEnvironment& environment) {
    TextString name;
    TextString pool;
    PopText(name);
    PopText(pool);
    ObjectStore& store = StoreOf(environment);
    TextString value;
    {
        ObjectStoreLock lock(store);
        if (const ObjectPool* found = store.FindPool(pool.GetText())) {
            value = found->GetCurrent(name.GetText());
        }
    }
    PushText(std::move(value));
}

// ISOBJECT(x TO parent): true when the parent is the object (never a pool) of that id.
void ObjIsObjectAction::Perform(ActionEnvironment& environment) {
    TextString parentText;
    TextString idText;
    PopText(parentText);
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    const StoreObject* object = store.FindObject(ObjectStore::IdFromText(idText.GetText()));
    const StoreObject* parent = object != nullptr ? object->GetParent() : nullptr;
    PushBool(parent != nullptr && !parent->IsPool() &&
             parent->GetId() == ObjectStore::IdFromText(parentText.GetText()));
}

// OBJPOOL(x)
void ObjGetObjPoolAction::Perform(ActionEnvironment& environment) {
    TextString idText;
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    TextString name;
    {
        ObjectStoreLock lock(store);
        name = store.PoolNameOf(ObjectStore::IdFromText(idText.GetText()));
    }
    PushText(std::move(name));
}

// OBJPARENT(x)
void ObjParentAction::Perform(ActionEnvironment& environment) {
    TextString idText;
    PopText(idText);
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    PushInteger(store.ParentObjectId(ObjectStore::IdFromText(idText.GetText())));
}
