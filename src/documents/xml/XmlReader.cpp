/*
 * Controls a read from clearing the root to tidying up after the parse, and holds the tag
 * definitions that reading and writing consult. Read opens the input, deletes the old children,
 * lets an XmlParser build the new ones between BeginRead and EndRead, and then removes reopened
 * copies that stayed empty. The Declare methods fill the definitions that IsAllowed later checks,
 * creating a definition the first time a name is mentioned. RaiseError serves both directions and
 * uses the reading and writing flags to decide which side must be closed.
 */
#include "documents/xml/XmlReader.h"

#include <algorithm>
#include <memory>

#include "datastores/objects/XmlTagObject.h"
#include "documents/xml/XmlAccessException.h"
#include "documents/xml/XmlParser.h"

// The flags change before the close hooks run, so a hook that raises an error again returns at
// once. With a null or empty message the method returns normally, so callers have to look at
// errorRaised.
void XmlReader::RaiseError(const char* message) {
    if (errorRaised) {
        return;
    }
    errorRaised = true;
    if (writing) {
        writing = false;
        CloseOutput();
    }
    if (reading) {
        reading = false;
        CloseInput();
    }
    if (message != nullptr && *message != 0) {
        throw XmlAccessException(message);
    }
}

void XmlReader::Read(XmlTagObject& root) {
    errorRaised = false;
    reading = false;
    documentElement = nullptr;
    OpenInput();
    if (errorRaised) {
        return;
    }
    // Deleting moves the next child to the front, so the first child is fetched anew each time.
    // The break prevents an endless loop when a deletion is refused.
    while (XmlTagObject* child = root.FirstChildTag(context)) {
        if (!root.DeleteChildTag(child, context)) {
            break;
        }
    }
    reading = true;
    root.BeginRead(context);
    try {
        XmlParser(*this, root).ParseDocument();
    } catch (...) {
        // The list holds plain pointers into the tree, which must not carry over from a failed
        // read into the next one.
        reopenedObjects.clear();
        throw;
    }
    root.EndRead(context);
    reading = false;
    CloseInput();
    DeleteEmptyReopenedObjects();
}

// Works from the back of the list. Deleting an object may leave its parent empty, and a parent
// listed earlier is then still to be examined.
void XmlReader::DeleteEmptyReopenedObjects() {
    while (!reopenedObjects.empty()) {
        XmlTagObject* object = reopenedObjects.back();
        reopenedObjects.pop_back();
        if (object->FirstChildTag(context) != nullptr) {
            continue;
        }
        // Further entries for the same object must go before it is deleted, or a later round would
        // use a dangling pointer.
        std::erase(reopenedObjects, object);
        if (XmlTagObject* parent = object->ParentTag(context)) {
            parent->DeleteChildTag(object, context);
        }
    }
}

XmlTagDefinition* XmlReader::FindTagDefinition(const TextString& name) const {
    for (auto* definition = tagDefinitions.GetFirstObject<XmlTagDefinition>();
         definition != nullptr; definition = LinkedList::GetNextObject(definition)) {
        if (definition->name.IsEqual(name.GetText(), false)) {
            return definition;
        }
    }
    return nullptr;
}

XmlTagDefinition& XmlReader::GetTagDefinition(const TextString& name) {
    if (XmlTagDefinition* found = FindTagDefinition(name)) {
        return *found;
    }
    // The list owns the definition. The contains lists point to these entries, so a definition
    // must stay in place while others refer to it.
    return *tagDefinitions.AppendItem(std::make_unique<XmlTagDefinition>(name));
}

void XmlReader::DeclareEmpty(const TextString& tag, bool noSlash, bool optionalEndTag) {
    XmlTagDefinition& definition = GetTagDefinition(tag);
    definition.noEndTag = true;
    definition.noSlash = noSlash;
    if (optionalEndTag) {
        definition.optionalEndTag = true;
    }
}

void XmlReader::DeclareContains(const TextString& child, const TextString& parent) {
    XmlTagDefinition& definition = GetTagDefinition(child);
    if (parent.IsNotEmpty()) {
        // A parent not declared yet is created here, so declarations may come in any order.
        XmlTagDefinition& parentDefinition = GetTagDefinition(parent);
        if (!parentDefinition.Contains(&definition)) {
            parentDefinition.contains.push_back(&definition);
        }
    } else {
        definition.main = true;
    }
    settings.restricted = true;
}

void XmlReader::DeclareKeyword(const TextString& tag, const TextString& attribute) {
    XmlTagDefinition& definition = GetTagDefinition(tag);
    bool known = false;
    for (auto* keyword = definition.keywords.GetFirstObject<TextItem>(); keyword != nullptr;
         keyword = LinkedList::GetNextObject(keyword)) {
        known = known || NamesEqual(keyword->text, attribute);
    }
    if (!known) {
        definition.keywords.AddString(attribute.GetText());
    }
    settings.restricted = true;
}

void XmlReader::DeclareText(const TextString& tag) {
    GetTagDefinition(tag).text = true;
}

void XmlReader::DeclareInline(const TextString& tag) {
    GetTagDefinition(tag).inlineTag = true;
}

bool XmlReader::IsAllowed(const XmlTagDefinition* tag, const TextString& parentTag) const {
    if (tag == nullptr) {
        return false;
    }
    if (parentTag.IsEmpty()) {
        return tag->main;
    }
    const XmlTagDefinition* parent = FindTagDefinition(parentTag);
    return parent != nullptr && parent->Contains(tag);
}
