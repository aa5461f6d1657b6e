/*
 * Connects the XML reading and writing of the base class to a file or to the lines of a script
 * variable, and reads and sets the text held in store objects. WriteXml and ReadXml call Prepare
 * and then the base class, with the open, line and close overrides as its input and output; a
 * non-null lineList selects the variable over the file. An XmlAccessException ends as the status
 * text. The object text methods need none of this state but the field names, and hold the store's
 * lock while they run.
 */
#include "documents/xml/XmlAccess.h"

#include <vector>

#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/ObjectStoreLock.h"
#include "datastores/objects/StoreObject.h"
#include "documents/xml/XmlAccessException.h"
#include "foundation/ExternalFile.h"
#include "foundation/ExternalFileException.h"
#include "foundation/StringList.h"
#include "language/ScriptVariable.h"
#include "language/TextLine.h"
#include "platform/files/ReplaceFileContents.h"

namespace {

const TextString& FirstLineOf(const StoreObject& object, const TextString& fieldName) {
    // A missing field or a field without lines gives this shared empty text, so callers can
    // compare the result without a null test.
    static const TextString kEmpty;
    const ObjectField* field = object.FindField(fieldName.GetText());
    const TextElement* first = field != nullptr ? field->GetFirstLine() : nullptr;
    return first != nullptr ? first->text : kEmpty;
}

}  // namespace

XmlAccess::XmlAccess(const TextString& definitionName, ObjectStore& store)
    : name(definitionName), store(store) {
    name.Trim();
    name.MakeUpper();
}

XmlAccess::~XmlAccess() = default;

// Sets up one run. The lines and the coder are borrowed from the caller, which is why WriteXml and
// ReadXml set those pointers back to null at the end.
void XmlAccess::Prepare(ScriptVariable* lines, const char* file, FieldCoder* coder) {
    SetContext(&fieldNames);
    // Copied at each run, so a change to the field names between runs takes effect.
    settings.caseSensitive = fieldNames.caseSensitive;
    fieldNames.coder = coder;
    fileName = file;
    lineList = lines;
}

void XmlAccess::WriteXml(ScriptVariable* lines, StoreObject* object, const char* file,
                         FieldCoder* coder, TextString& status) {
    Prepare(lines, file, coder);
    status = "OK";
    try {
        Write(object);
    } catch (const XmlAccessException& error) {
        status = "Error writing XML data: ";
        status.Append(error.GetMessage());
    }
    // Reached after success and after a caught error alike; this object outlives the call and must
    // not keep the caller's pointers.
    fieldNames.coder = nullptr;
    lineList = nullptr;
}

void XmlAccess::ReadXml(ScriptVariable* lines, StoreObject& object, const char* file,
                        FieldCoder* coder, TextString& status) {
    Prepare(lines, file, coder);
    status = "OK";
    try {
        Read(object);
    } catch (const XmlAccessException& error) {
        status = "Error reading XML data: ";
        status.Append(error.GetMessage());
        // Deleting the document element from its parent takes away what was read before the error.
        // Without an element or a parent nothing is deleted.
        if (XmlTagObject* partial = GetDocumentElement()) {
            if (XmlTagObject* parent = partial->ParentTag(&fieldNames)) {
                parent->DeleteChildTag(partial, &fieldNames);
            }
        }
    }
    fieldNames.coder = nullptr;
    lineList = nullptr;
    currentLine = nullptr;
}

void XmlAccess::RaiseFileError(const char* text, const char* errorText, const char* file) {
    TextString message(text);
    message.Append(errorText);
    message.Append(" [");
    message.Append(file);
    message.Append("]");
    RaiseError(message.GetText());
}

void XmlAccess::OpenInput() {
    if (lineList != nullptr) {
        currentLine = lineList->GetFirstLine();
        return;
    }
    inputFile = std::make_unique<ExternalFile>(fileName.GetText());
    try {
        inputFile->OpenInput(false);
    } catch (const ExternalFileException& error) {
        RaiseFileError("Error Opening XML input file: ", error.GetErrorText(), error.GetFileName());
    }
}

bool XmlAccess::ReadLine(TextString& text) {
    if (lineList != nullptr) {
        if (currentLine == nullptr) {
            text.Clear();
            return false;
        }
        text = currentLine->GetText();
        // Moves on at once, so currentLine is the next line to deliver and null means the end.
        currentLine = static_cast<const TextLine*>(currentLine->GetNext());
        return true;
    }
    try {
        return inputFile->ReadLine(text);
    } catch (const ExternalFileException& error) {
        RaiseFileError("Error reading from XML input file: ", error.GetErrorText(),
                       error.GetFileName());
    }
    // RaiseFileError is not declared as never returning, so this path still needs a value.
    return false;
}

void XmlAccess::CloseInput() {
    inputFile.reset();
    lineList = nullptr;
    currentLine = nullptr;
}

// The file is only checked here, opened for appending so that it stays as it is.
void XmlAccess::OpenOutput() {
    // Drops lines left from an earlier run. The flag stays false until the check below has passed,
    // so a failed open cannot lead CloseOutput to replace the file.
    pendingOutput.clear();
    outputToFile = false;
    if (lineList != nullptr) {
        return;
    }
    ExternalFile file(fileName.GetText());
    try {
        file.OpenOutput(true, true, false);
        file.CloseText();
    } catch (const ExternalFileException& error) {
        RaiseFileError("Error Opening XML output file: ", error.GetErrorText(),
                       error.GetFileName());
    }
    outputToFile = true;
}

void XmlAccess::WriteLine(const TextString& text) {
    if (lineList != nullptr) {
        lineList->AppendLine(text);
        return;
    }
    if (outputToFile) {
        // Lines are gathered in memory, each ended by a line feed; with neither a variable nor an
        // opened file the line is dropped.
        pendingOutput.append(text.GetText(), text.GetLength());
        pendingOutput.push_back('\n');
    }
}

void XmlAccess::CloseOutput() {
    // Decided before the state is reset. The reset comes before the replacement because raising an
    // error there would skip anything after it; the file name moves to a local that the message
    // can still use.
    const bool replaceFile = outputToFile && !HasFailed();
    outputToFile = false;
    lineList = nullptr;
    const TextString file = std::move(fileName);
    if (replaceFile &&
        !platform::ReplaceFileContents(ExternalFile::SystemPath(file.GetText()), pendingOutput)) {
        TextString errorText;
        GetLastErrorText(errorText);
        RaiseFileError("Error writing to XML output file: ", errorText.GetText(), file.GetText());
    }
}

bool XmlAccess::IsTextObject(const StoreObject& object) const {
    return FirstLineOf(object, fieldNames.typeField).IsEqual("TXT", false);
}

void XmlAccess::GetObjectText(int32_t id, TextString& text, ScriptVariable* list) {
    ObjectStoreLock lock(store);
    if (list != nullptr) {
        // Emptied before the lookup, so a missing object or one without a tag gives an empty
        // result, not the caller's old content.
        list->Clear();
    } else {
        text.Clear();
    }
    const StoreObject* object = store.FindObject(id);
    if (object != nullptr && FirstLineOf(*object, fieldNames.tagField).IsNotEmpty()) {
        CollectText(*object, text, list);
    }
}

// Depth-first over the subtree, iteratively: the objects below a child that is no text are
// searched only when the object above it has a tag.
void XmlAccess::CollectText(const StoreObject& top, TextString& text, ScriptVariable* list) {
    std::vector<const StoreObject*> pending{&top};
    while (!pending.empty()) {
        const StoreObject* object = pending.back();
        pending.pop_back();
        // The top object is never taken as text itself; only what lies below it counts.
        if (object != &top && IsTextObject(*object)) {
            AppendTextLines(*object, text, list);
            continue;
        }
        // An untagged object that is no text adds just its direct text children; its other
        // children are not pushed, so nothing below them is reached.
        const bool searchChildren = FirstLineOf(*object, fieldNames.tagField).IsNotEmpty();
        // Pushed from last to first because the stack reverses the order: children a, b, c go in
        // as c, b, a and come out as a, b, c, which keeps the text in document order.
        for (const StoreObject* child = object->GetLastChild(); child != nullptr;
             child = child->GetPreviousSibling()) {
            if (searchChildren || IsTextObject(*child)) {
                pending.push_back(child);
            }
        }
    }
}

void XmlAccess::AppendTextLines(const StoreObject& object, TextString& text,
                                ScriptVariable* list) const {
    const ObjectField* value = object.FindField(fieldNames.valueField.GetText());
    for (const TextElement* line = value != nullptr ? value->GetFirstLine() : nullptr;
         line != nullptr; line = static_cast<const TextElement*>(line->GetNext())) {
        if (list != nullptr) {
            list->AppendLine(line->text);
            continue;
        }
        // The text collects the lines of every text object, so this also separates one object from
        // the next: "one" and "two" give "one two", while "one " gets no second blank.
        if (text.IsNotEmpty() && text.GetLastChar() != ' ') {
            text.AppendChar(' ');
        }
        text.Append(line->text);
    }
}

void XmlAccess::SetObjectText(int32_t id, const TextString& text, ScriptVariable* list, bool to,
                              bool add) {
    // Held until the return, as the object pointers found below are used up to the last call.
    ObjectStoreLock lock(store);
    StoreObject* object = store.FindObject(id);
    if (object == nullptr) {
        return;
    }
    StoreObject* textChild = nullptr;
    if (add) {
        // Searching backwards makes the first match the last text child.
        for (StoreObject* child = object->GetLastChild(); child != nullptr;
             child = child->GetPreviousSibling()) {
            if (IsTextObject(*child)) {
                textChild = child;
                break;
            }
        }
    } else {
        object->LimitChildCount(0);
    }
    if (textChild == nullptr) {
        // CreateObject gives back an id, so the child is looked up by it; if that finds nothing,
        // the method ends without setting a text. This also serves an add to an object that has no
        // text child yet.
        const int32_t childId =
            store.CreateObject("", id, fieldNames.typeField.GetText(), "TXT", nullptr);
        textChild = store.FindObject(childId);
        if (textChild == nullptr) {
            return;
        }
    }
    StringList lines;
    ScriptVariable::AddVariableLines(lines, list);
    // The lines are passed only when a list was given, so no list differs from an empty one. The
    // flag is false only for add without to.
    store.SetFieldValue(textChild->GetId(), fieldNames.valueField.GetText(), text.GetText(),
                        list != nullptr ? &lines : nullptr, to || !add, 0);
}
