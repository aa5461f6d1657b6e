#pragma once

#include <memory>
#include <mutex>

#include "foundation/StringList.h"

// The local copies of a group's fields that a link keeps when it is not in update mode: one
// entry per field name (trimmed and upper-cased when made), in the order the names came.
class LinkFieldCache {
public:
    // Replaces the lines of the name, or appends them when append is set.
    void Store(const char* name, const StringList& lines, bool append);
    std::unique_ptr<StringList> GetNames() const;
    // A copy of the lines, empty when the name has none.
    std::unique_ptr<StringList> GetLines(const char* name) const;

private:
    struct CachedField : TextItem {
        using TextItem::TextItem;
        StringList lines;
    };

    CachedField* Find(const char* name) const;

    mutable std::mutex lock;
    LinkedList fields;
};
