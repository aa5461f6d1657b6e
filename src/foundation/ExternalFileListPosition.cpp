/*
 * Walks either of two lists of an ExternalFile with one cursor: First or FirstDirectory picks the
 * list and Next follows the links of the current item, so starting one walk abandons the other.
 */
#include "foundation/ExternalFileListPosition.h"

#include "foundation/ExternalFile.h"
#include "foundation/PathItem.h"

const PathItem* ExternalFileListPosition::First(const ExternalFile& file) {
    current = static_cast<const PathItem*>(file.GetFoundEntries().GetFirst());
    return current;
}

const PathItem* ExternalFileListPosition::FirstDirectory(const ExternalFile& file) {
    current = static_cast<const PathItem*>(file.GetSubdirectories().GetFirst());
    return current;
}

const PathItem* ExternalFileListPosition::Next() {
    if (current != nullptr) {
        current = static_cast<const PathItem*>(current->GetNext());
    }
    return current;
}

const char* ExternalFileListPosition::GetText() const {
    return current != nullptr ? current->GetText() : "";
}
