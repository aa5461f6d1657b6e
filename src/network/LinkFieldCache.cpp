/*
 * Keeps lists of text lines by field name in one linked list guarded by a mutex. Lines are copied
 * on the way in and on the way out, so what a caller holds is its own and a later Store does not
 * change it.
 */
#include "network/LinkFieldCache.h"

namespace {

void CopyLines(const StringList& from, StringList& to) {
    for (const ListItem* line = from.GetFirst(); line != nullptr; line = line->GetNext()) {
        to.AddString(static_cast<const TextItem*>(line)->GetText());
    }
}

}  // namespace

void LinkFieldCache::Store(const char* name, const StringList& lines, bool append) {
    TextString key(name);
    key.Trim();
    key.MakeUpper();
    std::lock_guard guard(lock);
    CachedField* field = Find(key.GetText());
    if (field == nullptr) {
        field = fields.AppendItem(std::make_unique<CachedField>(key.GetText()));
    }
    if (!append) {
        // Storing an empty list without append leaves the entry in place with no lines, so
        // GetNames still reports the name.
        field->lines.Clear();
    }
    CopyLines(lines, field->lines);
}

std::unique_ptr<StringList> LinkFieldCache::GetNames() const {
    auto names = std::make_unique<StringList>();
    std::lock_guard guard(lock);
    for (const ListItem* field = fields.GetFirst(); field != nullptr; field = field->GetNext()) {
        names->AddString(static_cast<const CachedField*>(field)->GetText());
    }
    return names;
}

std::unique_ptr<StringList> LinkFieldCache::GetLines(const char* name) const {
    auto lines = std::make_unique<StringList>();
    std::lock_guard guard(lock);
    if (const CachedField* field = Find(name)) {
        CopyLines(field->lines, *lines);
    }
    return lines;
}

// Called with the lock held, as the mutex is not recursive. Store passes a trimmed, upper-cased
// key, while GetLines passes its caller's name as it came.
LinkFieldCache::CachedField* LinkFieldCache::Find(const char* name) const {
    for (ListItem* item = fields.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* field = static_cast<CachedField*>(item);
        if (field->text.IsEqual(name, false)) {
            return field;
        }
    }
    return nullptr;
}
