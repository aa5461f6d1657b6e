/*
 * Keeps an anchor's texts and copies them, holding on to its first name through later renames.
 */
#include "documents/DocAnchor.h"

void DocAnchor::SetName(const char* name) {
    this->name.Assign(name);
    if (firstName.IsEmpty()) {
        firstName.Assign(name);
    }
}

std::unique_ptr<DocElement> DocAnchor::Clone() const {
    auto copy = std::make_unique<DocAnchor>(GetMarkRole());
    copy->name = name;
    copy->alias = alias;
    // Copied directly, because SetName on the empty copy would take the current name as first
    // name.
    copy->firstName = firstName;
    copy->targetFile = targetFile;
    copy->targetAnchor = targetAnchor;
    return copy;
}
