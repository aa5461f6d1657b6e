// The OBJ statements and the object function that may go through an XML definition of the run:
// OBJ SAVE and OBJ LOAD (the object text format, or XML with the XML option), OBJ SET TEXT,
// OBJ GET TEXT and OBJTEXT. They live with the document statements because the definitions
// belong to them. SAVE and LOAD hold the store's lock; the text forms leave it to the
// definition's routines, which take it themselves.
#include <cstdint>

#include "datastores/objects/FieldCoder.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/ObjectStoreState.h"
#include "documents/xml/XmlAccessList.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/StringList.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

ObjectStore& StoreOf(ActionEnvironment& environment) {
    return environment.Family<ObjectStoreState>().GetStore();
}

// The definition that OBJ SET TEXT, OBJ GET TEXT and OBJTEXT use: the one of that name,
// created with every default when there is none (the empty name when none is given).
XmlAccess& TextDefinition(ActionEnvironment& environment, int32_t nameIndex) {
    return environment.Family<XmlAccessList>().FindOrCreate(environment.TakeText(nameIndex));
}

// The options and operands shared by OBJ SAVE and OBJ LOAD.
struct PoolTransfer {
    ScriptVariable* status = nullptr;
    ScriptVariable* variable = nullptr;
    TextString fileName;
    TextString patternText;
    StringList patternLines;
    bool patternIsList = false;
    TextString key;
    bool password = false;
    bool xml = false;
    TextString xmlName;
    TextString poolName;

    void Take(ActionEnvironment& environment, Action& action) {
        status = environment.TakeSlot(OptionIndex::ObjStatusAction);
        variable = environment.TakeSlot(OptionIndex::ObjVarAction);
        fileName = environment.TakeText(OptionIndex::ObjFileAction);
        patternText = environment.TakeText(OptionIndex::ObjExpressionAction);
        if (ScriptVariable* list = environment.TakeSlot(OptionIndex::ObjListAction)) {
            ScriptVariable::AddVariableLines(patternLines, list);
            patternIsList = true;
        }
        key = environment.TakeText(OptionIndex::ObjWithAction);
        password = environment.TakeFlag(OptionIndex::ObjPasswordAction);
        xml = environment.TakeFlag(OptionIndex::ObjXmlAction);
        xmlName = environment.TakeText(OptionIndex::ObjXmlIdAction);
        xmlName.Trim();
        action.PopText(poolName);
    }

    // Takes the statement's options and operands and chooses its XML definition; false, with
    // the status set, when the named definition was not made. The statement sets the status at
    // its end, when it has read the VAR, which may be the STATUS variable.
    bool Begin(ActionEnvironment& environment, Action& action, XmlAccess*& definition) {
        Take(environment, action);
        return ChooseXmlDefinition(environment, definition);
    }

    const StringList* PatternLines() const { return patternIsList ? &patternLines : nullptr; }
    FieldCoder MakeCoder() const {
        return FieldCoder(patternText.GetText(), PatternLines(), key.GetText(), password);
    }

    // The XML definition the statement names into definition: none without the XML option,
    // the built-in one for an empty name. False, with the status set, when no definition of
    // that name was made.
    bool ChooseXmlDefinition(ActionEnvironment& environment, XmlAccess*& definition) const {
        definition = nullptr;
        if (!xml) {
            return true;
        }
        auto& definitions = environment.Family<XmlAccessList>();
        if (xmlName.IsEmpty()) {
            definition = &definitions.GetDefaultDefinition();
            return true;
        }
        definition = definitions.Find(xmlName);
        if (definition == nullptr) {
            TextString text("XML format '");
            text.Append(xmlName);
            text.Append("' not previously defined");
            SetClauseText(status, text);
        }
        return definition != nullptr;
    }
};

void SavePoolAsXml(ObjectStore& store, const PoolTransfer& transfer, XmlAccess& definition) {
    TextString status("OK");
    ObjectPool* pool = store.FindPool(transfer.poolName.GetText());
    if (pool == nullptr) {
        status = "Pool named '";
        status.Append(transfer.poolName);
        status.Append("' not found");
    } else {
        FieldCoder coder = transfer.MakeCoder();
        if (transfer.variable != nullptr) {
            transfer.variable->Clear();
        }
        definition.WriteXml(transfer.variable, pool, transfer.fileName.GetText(), &coder, status);
    }
    SetClauseText(transfer.status, status);
}

bool CanOpenForReading(const TextString& fileName) {
    ExternalFile file(fileName.GetText());
    try {
        file.OpenInput(false);
    } catch (const ExternalFileException&) {
        return false;
    }
    return true;
}

// The pool is made afresh only once its input can be read: a file that cannot be opened
// leaves the pool as it was, and the read reports why.
void LoadPoolFromXml(ObjectStore& store, const PoolTransfer& transfer, XmlAccess& definition) {
    const char* poolName = transfer.poolName.GetText();
    if (transfer.variable != nullptr || CanOpenForReading(transfer.fileName)) {
        store.DeletePool(poolName);
    }
    ObjectPool* pool = store.GetOrCreatePool(poolName);
    if (pool == nullptr) {
        SetClauseText(transfer.status, TextString("OK"));
        return;
    }
    FieldCoder coder = transfer.MakeCoder();
    TextString status;
    definition.ReadXml(transfer.variable, *pool, transfer.fileName.GetText(), &coder, status);
    SetClauseText(transfer.status, status);
}

}  // namespace

// OBJ SAVE POOL p TO (VAR v | [FILE] f) [STATUS s] [ENCRYPT pattern WITH key] [XML [d]]
// [PASSWORD]
void ObjSaveAction::Perform(ActionEnvironment& environment) {
    PoolTransfer transfer;
    XmlAccess* definition = nullptr;
    if (!transfer.Begin(environment, *this, definition)) {
        return;
    }
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    if (definition != nullptr) {
        SavePoolAsXml(store, transfer, *definition);
        return;
    }
    StringList lines;
    TextString status;
    store.SavePool(transfer.poolName.GetText(), transfer.fileName.GetText(),
                   transfer.variable != nullptr ? &lines : nullptr, transfer.patternText.GetText(),
                   transfer.PatternLines(), transfer.key.GetText(), transfer.password, &status);
    if (transfer.variable != nullptr && status == "OK") {
        ScriptVariable::CopyToVariable(lines, transfer.variable);
    }
    SetClauseText(transfer.status, status);
}

// OBJ LOAD POOL p FROM (VAR v | [FILE] f) [STATUS s] [DECRYPT pattern WITH key] [XML [d]]
// [PASSWORD]
void ObjLoadAction::Perform(ActionEnvironment& environment) {
    PoolTransfer transfer;
    XmlAccess* definition = nullptr;
    if (!transfer.Begin(environment, *this, definition)) {
        return;
    }
    ObjectStore& store = StoreOf(environment);
    ObjectStoreLock lock(store);
    if (definition != nullptr) {
        LoadPoolFromXml(store, transfer, *definition);
        return;
    }
    StringList lines;
    if (transfer.variable != nullptr) {
        ScriptVariable::AddVariableLines(lines, transfer.variable);
    }
    TextString status;
    store.LoadPool(transfer.poolName.GetText(), transfer.fileName.GetText(),
                   transfer.variable != nullptr ? &lines : nullptr, transfer.patternText.GetText(),
                   transfer.PatternLines(), transfer.key.GetText(), transfer.password, &status);
    SetClauseText(transfer.status, status);
}

// OBJ SET x TEXT [XML [d]] (TO | ADD) (text | LIST(v))
void ObjSettextAction::Perform(ActionEnvironment& environment) {
    const bool to = environment.TakeFlag(OptionIndex::ObjSetToAction);
    const bool add = environment.TakeFlag(OptionIndex::ObjSetAddAction);
    const TextString text = environment.TakeText(OptionIndex::ObjExpressionAction);
    ScriptVariable* list = environment.TakeSlot(OptionIndex::ObjListAction);
    environment.TakeFlag(OptionIndex::ObjXmlAction);
    XmlAccess& definition = TextDefinition(environment, OptionIndex::ObjXmlIdAction);
    TextString idText;
    PopText(idText);
    definition.SetObjectText(ObjectStore::IdFromText(idText.GetText()), text, list, to, add);
}

// OBJ GET (POOL p | x) TEXT [XML [d]] TO v: a pool names no object, so v is only cleared.
void ObjGetTextAction::Perform(ActionEnvironment& environment) {
    environment.TakeText(OptionIndex::ObjPoolAction);
    const TextString idText = environment.TakeText(OptionIndex::ObjExpressionAction);
    environment.TakeFlag(OptionIndex::ObjXmlAction);
    XmlAccess& definition = TextDefinition(environment, OptionIndex::ObjXmlIdAction);
    ScriptVariable* result = PopReference();
    if (idText.IsEmpty()) {
        result->Clear();
        return;
    }
    TextString unused;
    definition.GetObjectText(ObjectStore::IdFromText(idText.GetText()), unused, result);
}

// OBJTEXT(x [, d]): the object's text lines joined by blanks.
void ObjTextFunctionAction::Perform(ActionEnvironment& environment) {
    XmlAccess& definition = TextDefinition(environment, OptionIndex::XmlTextNameAction);
    TextString idText;
    PopText(idText);
    TextString text;
    definition.GetObjectText(ObjectStore::IdFromText(idText.GetText()), text, nullptr);
    PushText(std::move(text));
}
