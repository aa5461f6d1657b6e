/*
 * Keeps the XML definitions of a run by normalized name, creating them on demand for the one
 * object store taken from the environment. Find relies on XmlAccess trimming and upper-casing its
 * name just as KeyOf does.
 */
#include "documents/xml/XmlAccessList.h"

#include <memory>

#include "datastores/objects/ObjectStoreState.h"
#include "language/ActionEnvironment.h"

// The store is declared before builtIn and so is set first, which lets builtIn be constructed with
// it.
XmlAccessList::XmlAccessList(ActionEnvironment& environment)
    : store(environment.Family<ObjectStoreState>().GetStore()),
      builtIn(TextString("DEFAULT"), store) {}

TextString XmlAccessList::KeyOf(const TextString& name) {
    TextString key(name);
    key.Trim();
    key.MakeUpper();
    return key;
}

XmlAccess* XmlAccessList::Find(const TextString& name) const {
    const TextString key = KeyOf(name);
    for (auto* definition = definitions.GetFirstObject<XmlAccess>(); definition != nullptr;
         definition = LinkedList::GetNextObject(definition)) {
        if (definition->GetName().IsEqual(key.GetText())) {
            return definition;
        }
    }
    return nullptr;
}

XmlAccess& XmlAccessList::FindOrCreate(const TextString& name) {
    if (XmlAccess* found = Find(name)) {
        return *found;
    }
    return *definitions.AppendItem(std::make_unique<XmlAccess>(name, store));
}

void XmlAccessList::Delete(const TextString& name) {
    if (XmlAccess* found = Find(name)) {
        // Destroys the definition at once, so pointers obtained from Find must not be used
        // afterwards.
        definitions.Remove(found).reset();
    }
}
