#pragma once

#include "documents/xml/XmlAccess.h"
#include "foundation/LinkedList.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"
#include "language/FamilyState.h"

class ActionEnvironment;
class ObjectStore;

// The XML definitions of a run, in creation order, and the built-in definition "DEFAULT" that
// the object statements use when they name none (it keeps its defaults: DEFINE, TAG and CLEAR
// of that name work on an entry of the list). Names are trimmed and upper-cased.
class XmlAccessList : public FamilyState {
public:
    explicit XmlAccessList(ActionEnvironment& environment);

    XmlAccess* Find(const TextString& name) const;
    // Creates a definition with every default when none is found.
    XmlAccess& FindOrCreate(const TextString& name);
    XmlAccess& GetDefaultDefinition() { return builtIn; }
    void Delete(const TextString& name);

    // Filled by the CONTAINS and KEYWORDS clauses of the XML TAG statement that runs.
    StringList pendingContains;
    StringList pendingKeywords;

private:
    static TextString KeyOf(const TextString& name);

    ObjectStore& store;
    LinkedList definitions;
    XmlAccess builtIn;
};
