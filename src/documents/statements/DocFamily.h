#pragma once

#include "documents/DocumentList.h"
#include "foundation/StringList.h"
#include "language/FamilyState.h"

// The run's documents of the DOC statements, and the document names that the operands of a
// DOC APPEND have collected for its procedure.
class DocFamily : public FamilyState {
public:
    DocumentList& Documents() { return documents; }
    StringList& PendingNames() { return pendingNames; }

private:
    DocumentList documents;
    StringList pendingNames;
};
