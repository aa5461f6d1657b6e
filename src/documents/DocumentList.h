#pragma once

#include <cstdint>

#include "documents/DocEntry.h"
#include "foundation/LinkedList.h"

// The named documents of one program, in order of creation. Names are compared without regard
// to case or surrounding blanks.
class DocumentList {
public:
    DocEntry* Find(const char* name) const;
    DocEntry* FindOrCreate(const char* name);
    // Deletes the entry with its content.
    void DeleteDocument(DocEntry* entry);

    DocEntry* First() const { return static_cast<DocEntry*>(entries.GetFirst()); }
    int32_t Count() const { return entries.GetCount(); }

private:
    LinkedList entries;
};
