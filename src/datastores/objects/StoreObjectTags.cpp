// The XML reader's and writer's view of an object.
#include "datastores/objects/FieldCoder.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/StoreObject.h"
#include "datastores/objects/XmlFieldNames.h"

namespace {

// Kinds of tags.
constexpr int kNotWritten = 0;
constexpr int kComment = 1;
constexpr int kText = 2;
constexpr int kElement = 3;

}  // namespace

// Without names the child stays without fields, since there is nothing to say which fields hold
// the tag's name and type. Null means that no pool lies above or that the store has no free id.
StoreObject* StoreObject::CreateChildTag(int kind, const TextString& text,
                                         const XmlFieldNames* names) {
    ObjectStore* store = GetStore();
    StoreObject* child = store != nullptr ? NewChild(*store) : nullptr;
    if (child == nullptr || names == nullptr) {
        return child;
    }
    if (text.IsNotEmpty()) {
        child->GetOrCreateField(names->tagField.GetText())->AddLine(text);
    }
    const char* type = kind == kComment ? "COM" : kind == kText ? "TXT" : "???";
    if (kind != kElement) {
        child->GetOrCreateField(names->typeField.GetText())->AddLine(type);
    }
    return child;
}

bool StoreObject::DeleteChildTag(XmlTagObject* child, const XmlFieldNames* /*names*/) {
    auto* object = dynamic_cast<StoreObject*>(child);
    // Only a direct child is deleted; null, a foreign class or a deeper descendant gives false.
    if (object == nullptr || object->parent != this) {
        return false;
    }
    object->MarkChanged();
    object->Unlink().reset();
    return true;
}

StoreObject* StoreObject::FirstChildTag(const XmlFieldNames* /*names*/) {
    return GetFirstChild();
}

// Steps from the object itself and keeps no cursor, so nested walks over tags do not disturb each
// other or the editor's FirstChild and NextChild.
StoreObject* StoreObject::NextTag(const XmlFieldNames* /*names*/) {
    return GetNextSibling();
}

StoreObject* StoreObject::ParentTag(const XmlFieldNames* /*names*/) {
    return parent;
}

int StoreObject::GetTagType(const XmlFieldNames* names) {
    if (names == nullptr) {
        return kNotWritten;
    }
    const ObjectField* type = FindField(names->typeField.GetText());
    if (type == nullptr) {
        return kElement;
    }
    const TextElement* first = type->GetFirstLine();
    // The two branches make this a copy, whose life the reference extends; a type field without
    // lines gives an empty text and so counts as an element.
    const TextString& kind = first != nullptr ? first->text : TextString();
    if (kind.IsEqual("COM", false)) {
        return kComment;
    }
    if (kind.IsEqual("TXT", false)) {
        return kText;
    }
    if (kind.IsEqual("TAG", false) || kind.IsEmpty()) {
        return kElement;
    }
    return kNotWritten;
}

// The result tells whether the tag field exists, not whether it has text: a field without lines
// gives true with an empty name.
bool StoreObject::GetTagName(TextString& out, const XmlFieldNames* names) {
    const ObjectField* tag = names != nullptr ? FindField(names->tagField.GetText()) : nullptr;
    if (tag == nullptr) {
        out.Clear();
        return false;
    }
    const TextElement* first = tag->GetFirstLine();
    if (first != nullptr) {
        out = first->text;
    } else {
        out.Clear();
    }
    return true;
}

void StoreObject::BeginValue(const XmlFieldNames* names) {
    const ObjectField* value = names != nullptr ? FindField(names->valueField.GetText()) : nullptr;
    // Clearing or deleting fields and the editor's AddLine drop this cursor, after which
    // NextValueLine reports the end until BeginValue runs again.
    valueCursor = value != nullptr ? value->GetFirstLine() : nullptr;
}

bool StoreObject::NextValueLine(TextString& out, const XmlFieldNames* /*names*/) {
    if (valueCursor == nullptr) {
        out.Clear();
        return false;
    }
    out = valueCursor->text;
    valueCursor = valueCursor->Next();
    return true;
}

ObjectField* StoreObject::BeginKeys(const XmlFieldNames* /*names*/) {
    keyFieldCursor = GetFirstField();
    // The first field is returned unfiltered and may be one of the tag fields; NextKey does the
    // filtering.
    return keyFieldCursor;
}

bool StoreObject::IsTagFieldName(const TextString& name, const XmlFieldNames& names,
                                 bool caseSensitive) const {
    return name.IsEqual(names.tagField.GetText(), caseSensitive) ||
           name.IsEqual(names.typeField.GetText(), caseSensitive) ||
           name.IsEqual(names.valueField.GetText(), caseSensitive);
}

bool StoreObject::NextKey(TextString& out, const XmlFieldNames* names) {
    while (names != nullptr && keyFieldCursor != nullptr) {
        ObjectField* field = keyFieldCursor;
        // Advanced before the tests, so a rejected field is passed over and the next call goes on
        // behind the one returned.
        keyFieldCursor = field->NextField();
        // The fields for name, type and value are already written as the tag itself. With a mask
        // of A*;B, the fields A1, C and B give the keys A1 and B.
        if (!IsTagFieldName(field->GetName(), *names, true) &&
            field->GetName().MatchWildcardList(names->keyMask.GetText(), ';', true) != 0) {
            out = field->GetName();
            return true;
        }
    }
    out.Clear();
    return false;
}

void StoreObject::SelectKey(const TextString& name, const XmlFieldNames* names) {
    const ObjectField* field = FindField(name.GetText());
    keyLineCursor = field != nullptr ? field->GetFirstLine() : nullptr;
    if (field != nullptr && names != nullptr && names->coder != nullptr) {
        // The coder keeps its own selected field, so it is told the name before NextKeyLine
        // encodes any line.
        names->coder->SelectField(name.GetText());
    }
}

bool StoreObject::NextKeyLine(TextString& out, const XmlFieldNames* names) {
    if (keyLineCursor == nullptr) {
        out.Clear();
        return false;
    }
    if (names != nullptr && names->coder != nullptr) {
        out = names->coder->EncodeAsCharacters(keyLineCursor->text);
    } else {
        out = keyLineCursor->text;
    }
    keyLineCursor = keyLineCursor->Next();
    return true;
}

void StoreObject::AddValueLine(const TextString& text, const XmlFieldNames* names) {
    if (names == nullptr) {
        return;
    }
    ObjectField* value = GetOrCreateField(names->valueField.GetText());
    // Needed for the second and later lines, when the field exists and GetOrCreateField marks
    // nothing.
    MarkChanged();
    value->AddLine(text);
}

bool StoreObject::BeginKey(const TextString& name, const XmlFieldNames* names) {
    // A key may not overwrite the fields that describe the tag. A refusal leaves keyFieldFilled as
    // it was, so the caller must not pass that key's lines to AddKeyLine.
    if (names == nullptr || IsTagFieldName(name, *names, names->caseSensitive)) {
        return false;
    }
    if (names->coder != nullptr) {
        names->coder->SelectField(name.GetText());
    }
    ObjectField* field = GetOrCreateField(name.GetText());
    // A key replaces what the field held, so when the same key comes twice, the lines of the
    // second remain.
    ClearFieldLines(*field);
    MarkChanged();
    keyFieldFilled = field;
    return true;
}

bool StoreObject::AddKeyLine(const TextString& text, const XmlFieldNames* names) {
    if (keyFieldFilled == nullptr) {
        return false;
    }
    if (names != nullptr && names->coder != nullptr) {
        // Reverses the encoding of NextKeyLine, using the field that BeginKey selected in the
        // coder.
        keyFieldFilled->AddLine(names->coder->DecodeCharacters(text));
    } else {
        keyFieldFilled->AddLine(text);
    }
    MarkChanged();
    return true;
}
