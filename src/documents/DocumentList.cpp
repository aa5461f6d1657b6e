/*
 * Finds, creates and deletes documents in one linked list that owns them.
 */
#include "documents/DocumentList.h"

DocEntry* DocumentList::Find(const char* name) const {
    // The key is normalised once, before the loop; entry names must be in the same form to match.
    const TextString key = DocEntry::NameKey(name);
    for (auto* entry = First(); entry != nullptr;
         entry = static_cast<DocEntry*>(entry->GetNext())) {
        if (key.IsEqual(entry->GetName())) {
            return entry;
        }
    }
    return nullptr;
}

DocEntry* DocumentList::FindOrCreate(const char* name) {
    DocEntry* entry = Find(name);
    if (entry == nullptr) {
        entry = entries.AppendItem(std::make_unique<DocEntry>(name));
    }
    return entry;
}

void DocumentList::DeleteDocument(DocEntry* entry) {
    if (entry != nullptr) {
        entries.Remove(entry).reset();
    }
}
