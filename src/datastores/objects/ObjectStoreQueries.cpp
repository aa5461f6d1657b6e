// Queries, navigation, sorting and comparison of the object store.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "datastores/objects/ObjectLines.h"
#include "datastores/objects/ObjectStore.h"
#include "datastores/objects/SubtreeWalk.h"
#include "foundation/PointerItem.h"

namespace {

using CompareItem = PointerItem<StoreObject>;

// Matches objects on the trimmed, upper-cased first line of a field, as the navigation
// functions and counts do.
class FieldValueFilter {
public:
    // The wanted value is trimmed and upper-cased once here, so Matches has to prepare just the
    // object's side: " closed " is kept as "CLOSED".
    FieldValueFilter(const char* fieldName, const char* value)
        : fieldName(fieldName), wanted(value) {
        wanted.Trim();
        wanted.MakeUpper();
    }

    // An empty field name accepts the object without looking at the value. That is how the
    // navigation and count functions work when no filter is given.
    bool Matches(const StoreObject& object) {
        if (IsEmptyText(fieldName)) {
            return true;
        }
        // A null line means no match, even when the wanted value is empty, so an object without
        // the field is not found by searching for "".
        const TextString* line = SingleLineOf(object.FindField(fieldName));
        if (line == nullptr) {
            return false;
        }
        // Trimming and upper-casing work on a copy, because the line belongs to the object and
        // must keep its stored form.
        work = *line;
        work.Trim();
        work.MakeUpper();
        return work.IsEqual(wanted.GetText());
    }

private:
    // Borrowed from the caller and not copied, so the name must outlive the filter. The callers
    // here build the filter on the stack and drop it before they return.
    const char* fieldName;
    TextString wanted;
    TextString work;
};

// Steps from start in one direction and gives the id of the first matching object.
template <class Step>
void FindMatching(StoreObject* start, Step step, const char* fieldName, const char* value,
                  TextString& out) {
    // Clearing first makes an empty text the answer for "nothing found", which covers a null start
    // as well as a chain without a match.
    out.Clear();
    FieldValueFilter filter(fieldName, value);
    for (StoreObject* object = start; object != nullptr; object = step(object)) {
        if (filter.Matches(*object)) {
            out.AppendNumber(object->GetId());
            return;
        }
    }
}

// Forward and Backward are passed to FindMatching as its step. They must fit the start: Forward
// goes with a first child or next sibling, Backward with a last child or previous sibling.
StoreObject* Forward(StoreObject* object) {
    return object->GetNextSibling();
}

StoreObject* Backward(StoreObject* object) {
    return object->GetPreviousSibling();
}

// Counts direct children only. A null parent, as an unknown id or pool name gives, counts as 0.
int CountMatching(const StoreObject* parent, const char* fieldName, const char* value) {
    if (parent == nullptr) {
        return 0;
    }
    FieldValueFilter filter(fieldName, value);
    int count = 0;
    for (StoreObject* child = parent->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        count += filter.Matches(*child) ? 1 : 0;
    }
    return count;
}

// ---- Locate paths ----

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads the levels of a locate path: "/" and conditions name=value or name="quoted value".
class PathReader {
public:
    // Keeps a pointer into the path's own buffer, so the path must stay alive and unchanged while
    // the reader is in use.
    explicit PathReader(const TextString& path) : text(path.GetText()), end(path.GetLength()) {}

    // Not a pure test: it moves past blanks first. Callers rely on this to look at text[position]
    // straight after a false result.
    bool AtEnd() {
        SkipBlanks();
        return position >= end;
    }

    // The word up to the next "/" or blank.
    void TakeStartWord(TextString& out) {
        // Stops in front of the "/" without consuming it, because ReadLevel expects to find it
        // there. For "42/type=book" the word is "42" and the position stays on the slash.
        SkipBlanks();
        const int start = position;
        while (position < end && text[position] != '/' && !IsBlank(text[position])) {
            ++position;
        }
        out.AssignBytes(text + start, position - start);
    }

    // Moves the position only on a full match, so after a false result the same text can be read
    // in another way. It skips no blanks itself and relies on the path being trimmed.
    bool SkipPrefix(const char* prefix, int length) {
        if (end - position >= length &&
            std::equal(prefix, prefix + length, text + position, [](char a, char b) {
                // The casts keep characters above 127 from reaching toupper as negative values,
                // for which its behaviour is undefined.
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            })) {
            position += length;
            return true;
        }
        return false;
    }

    // The conditions of the next level; false when it cannot be read.
    bool ReadLevel(LinkedList& conditions) {
        // The caller reuses one list for all levels, so the previous level's conditions must go
        // first. After a false result the list may hold part of a level and must not be used.
        conditions.Clear();
        if (AtEnd() || text[position] != '/') {
            return false;
        }
        ++position;
        // Collects conditions up to the next "/" or the end. A level without conditions, as in
        // "/", gives an empty list and still succeeds; MatchesLevel then accepts every child.
        while (!AtEnd() && text[position] != '/') {
            TextString name;
            TextString value;
            const int start = position;
            // The name ends at a blank or "=". The AtEnd call below skips blanks, so "type = book"
            // reads the same as "type=book", while a name with no "=" after it fails the level.
            while (position < end && text[position] != '=' && !IsBlank(text[position])) {
                ++position;
            }
            name.AssignBytes(text + start, position - start);
            if (AtEnd() || text[position] != '=') {
                return false;
            }
            ++position;
            ReadValue(value);
            name.Trim();
            value.Trim();
            // The item is created with an empty value and filled through the pointer that
            // AppendItem returns, since the list owns it from then on.
            conditions.AppendItem(std::make_unique<CurrentSetting>(name.GetText(), ""))->value =
                value;
        }
        return true;
    }

private:
    void SkipBlanks() {
        while (position < end && IsBlank(text[position])) {
            ++position;
        }
    }

    void ReadValue(TextString& value) {
        SkipBlanks();
        // Quotes allow blanks and "/" inside a value. If the closing quote is missing, the value
        // runs to the end of the path.
        if (position < end && text[position] == '"') {
            ++position;
            while (position < end) {
                if (text[position] == '"') {
                    // A doubled quote stands for one quote character and does not end the value:
                    // "a ""b""" is read as a "b".
                    if (position + 1 < end && text[position + 1] == '"') {
                        value.AppendChar('"');
                        position += 2;
                        continue;
                    }
                    ++position;
                    return;
                }
                value.AppendChar(text[position++]);
            }
            return;
        }
        // An unquoted value ends at a blank or "/" and may be empty: in "/type=/page=3" the first
        // condition asks for an empty type.
        const int start = position;
        while (position < end && text[position] != '/' && !IsBlank(text[position])) {
            ++position;
        }
        value.AssignBytes(text + start, position - start);
    }

    const char* text;
    int end;
    int position = 0;
};

// All conditions must hold. A field with exactly one line is compared with the value, a missing
// field or one without lines fits only an empty value, and a field with several lines fits no
// value at all.
bool MatchesLevel(const StoreObject& object, const LinkedList& conditions) {
    for (ListItem* item = conditions.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto* condition = static_cast<CurrentSetting*>(item);
        const ObjectField* field = object.FindField(condition->name.GetText());
        const bool matches =
            field != nullptr && field->GetLineCount() == 1
                ? field->GetFirstLine()->text.IsEqual(condition->value.GetText())
                : (field == nullptr || field->GetLineCount() == 0) && condition->value.IsEmpty();
        if (!matches) {
            return false;
        }
    }
    return true;
}

// Appends to results without clearing them, so the caller can gather the children of several
// parents in one list, in parent order and then child order.
void AddMatchingChildren(const StoreObject& parent, const LinkedList& conditions,
                         std::vector<const StoreObject*>& results) {
    for (StoreObject* child = parent.GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (MatchesLevel(*child, conditions)) {
            results.push_back(child);
        }
    }
}

// ---- Sorting ----

int CompareWithoutCase(const TextString& a, const TextString& b) {
    // Read as unsigned, because tolower is undefined for negative values other than EOF.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.GetText());
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.GetText());
    for (;; ++x, ++y) {
        const int cx = std::tolower(*x);
        const int cy = std::tolower(*y);
        // Stops at the first difference or when both texts end together. If one text is shorter,
        // its closing zero is the difference: "ab" against "ABC" gives 0 - 99, so the shorter one
        // sorts first.
        if (cx != cy || cx == 0) {
            return cx - cy;
        }
    }
}

// Holds a child while it is detached from its parent; the entry owns it until LinkTo takes it
// back. The key points to text outside the entry, so moving entries during the sort does not
// invalidate it.
struct SortEntry {
    std::unique_ptr<StoreObject> object;
    const TextString* key;
    int32_t number;
};

}  // namespace

// ---- Queries ----

void ObjectStore::GetObjects(const char* poolName, int32_t id, StringList& variable,
                             const char* fieldName, const char* value, bool noCase, bool pattern,
                             bool recursive) const {
    variable.Clear();
    // A pool name takes precedence, and the id is used only when the name is null. If the start is
    // unknown, the list stays empty.
    const StoreObject* start = poolName != nullptr ? FindPool(poolName) : FindObject(id);
    if (start == nullptr) {
        return;
    }
    TextString name(fieldName);
    TextString wanted(value);
    name.Trim();
    wanted.Trim();
    // Folding case needs both sides in upper case: the wanted value here, once, and each line in
    // the test below.
    if (noCase) {
        wanted.MakeUpper();
    }
    TextString work;
    const auto matches = [&](const StoreObject& object) {
        if (name.IsEmpty()) {
            return true;
        }
        // Goes through all fields instead of stopping at the first one with the name, so a field
        // that gives no line or another value does not end the search for this object.
        for (ObjectField* field = object.GetFirstField(); field != nullptr;
             field = field->NextField()) {
            const TextString* line = field->HasName(name.GetText()) ? SingleLineOf(field) : nullptr;
            if (line == nullptr) {
                continue;
            }
            // Copied because the line may be upper-cased, which must not change the stored field.
            work = *line;
            if (noCase) {
                work.MakeUpper();
            }
            if (pattern ? work.MatchWildcard(wanted.GetText(), false)
                        : work.IsEqual(wanted.GetText(), false)) {
                return true;
            }
        }
        return false;
    };
    const auto visit = [&](const StoreObject& object, int) {
        if (matches(object)) {
            AppendNumberLine(variable, object.GetId());
        }
    };
    // Starts at the children, so the start object or pool itself is not listed. With recursive,
    // each child's whole subtree is visited as well.
    for (StoreObject* child = start->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (recursive) {
            WalkSubtree(*child, visit);
        } else {
            visit(*child, 0);
        }
    }
}

void ObjectStore::FindObjects(const char* fieldName, const char* value, StringList& variable,
                              bool noCase, const char* poolName, const char* idText, bool pattern,
                              const char* checkField, const char* checkValue,
                              const StringList* fieldNameLines) const {
    variable.Clear();
    StringList names;
    // A list of names takes precedence over the single name. Its lines are trimmed and blank ones
    // dropped, so empty lines in the list do not count as field names.
    if (fieldNameLines != nullptr) {
        for (ListItem* item = fieldNameLines->GetFirst(); item != nullptr; item = item->GetNext()) {
            TextString name = static_cast<TextItem*>(item)->text;
            name.Trim();
            if (name.IsNotEmpty()) {
                AppendLine(names, name);
            }
        }
    } else {
        names.AddString(fieldName);
    }
    const TextString wanted(value);
    const bool anyValue = wanted.IsEmpty() || wanted.IsEqual("*");
    const auto takesPart = [&](const StoreObject& object) {
        return IsEmptyText(checkField) ||
               FirstLineOf(object.FindField(checkField)).MatchWildcard(checkValue, false);
    };
    const auto matches = [&](const StoreObject& object) {
        for (ListItem* item = names.GetFirst(); item != nullptr; item = item->GetNext()) {
            const ObjectField* field = object.FindField(static_cast<TextItem*>(item)->GetText());
            if (field == nullptr) {
                // A missing field settles the matter when the value is empty or "*": the object is
                // rejected. For another value, the next name gets its turn.
                if (anyValue) {
                    return false;
                }
                continue;
            }
            // Each line of the field is tried and one hit is enough, unlike GetObjects, which
            // looks at a single line. With pattern, the value is a list separated by ";", so
            // "A*;B*" accepts a line that fits either part.
            for (TextElement* line = field->GetFirstLine(); line != nullptr; line = line->Next()) {
                if (pattern ? line->text.MatchWildcardList(value, ';', !noCase) != 0
                            : line->text.IsEqual(value, !noCase)) {
                    return true;
                }
            }
        }
        return false;
    };
    // The index answers one exact, case-sensitive lookup in one field. Wildcards, ignored case and
    // several names need the walk through the objects.
    const bool indexable = !pattern && !noCase && names.GetCount() == 1;
    const auto search = [&](const StoreObject& start) {
        const FieldValueIndex* valueIndex =
            indexable ? findIndex.Use(start, static_cast<TextItem*>(names.GetFirst())->GetText(),
                                      index.GetRevision())
                      : nullptr;
        // Use may return null even for an indexable search, so the walk must stay able to answer
        // any search. It includes the start itself.
        if (valueIndex == nullptr) {
            WalkSubtree(start, [&](const StoreObject& object, int) {
                if (takesPart(object) && matches(object)) {
                    AppendNumberLine(variable, object.GetId());
                }
            });
            return;
        }
        if (const FieldValueIndex::Objects* found = valueIndex->Find(value)) {
            // The index knows only the searched field, so the check field still has to be tested
            // for each object it gives.
            for (const StoreObject* object : *found) {
                if (takesPart(*object)) {
                    AppendNumberLine(variable, object->GetId());
                }
            }
        }
    };
    // The id goes before the pool name, and with neither, all pools are searched. An id that is
    // not found gives an empty list; the search does not fall back to the pool.
    if (!IsEmptyText(idText)) {
        if (const StoreObject* start = FindObject(IdFromText(idText))) {
            search(*start);
        }
    } else if (!IsEmptyText(poolName)) {
        if (const ObjectPool* start = FindPool(poolName)) {
            search(*start);
        }
    } else {
        for (ObjectPool* pool = GetFirstPool(); pool != nullptr; pool = NextPool(pool)) {
            search(*pool);
        }
    }
}

void ObjectStore::LocateObjects(const char* path, const char* fieldName,
                                StringList& variable) const {
    variable.Clear();
    // A trimmed copy that has to live as long as the reader, which points into it. The trimming
    // also matters below, where SkipPrefix and GetAt(0) look at the very first character.
    TextString text(path);
    text.Trim();
    PathReader reader(text);
    LinkedList conditions;
    std::vector<const StoreObject*> results;
    std::vector<const StoreObject*> candidates;
    // The path can start in three ways: "POOL name" for one pool, an id for one object, or a
    // leading "/" or empty path for all pools. An unknown pool or id leaves no candidates, and so
    // no results.
    if (reader.SkipPrefix("POOL", 4)) {
        TextString name;
        reader.TakeStartWord(name);
        if (const ObjectPool* pool = FindPool(name.GetText())) {
            candidates.push_back(pool);
        }
    } else if (!reader.AtEnd() && text.GetAt(0) != '/') {
        TextString id;
        reader.TakeStartWord(id);
        if (const StoreObject* object = FindObject(IdFromText(id.GetText()))) {
            candidates.push_back(object);
        }
    } else {
        for (ObjectPool* pool = GetFirstPool(); pool != nullptr; pool = NextPool(pool)) {
            candidates.push_back(pool);
        }
    }
    // A path with only a start, such as "42", has no level to read. The conditions then stay empty
    // and all direct children are results.
    if (!reader.AtEnd() && !reader.ReadLevel(conditions)) {
        return;
    }
    for (const StoreObject* parent : candidates) {
        AddMatchingChildren(*parent, conditions, results);
    }
    // Each further level searches the children of the last results. For "/type=book/page=3" the
    // first pass finds the books among the pools' children, and this loop then finds their pages.
    // Once nothing is left, the rest of the path is not read.
    while (!results.empty() && !reader.AtEnd()) {
        if (!reader.ReadLevel(conditions)) {
            return;
        }
        // The last results become the parents of the next level. They must be out of results
        // before it is cleared and filled again.
        candidates.swap(results);
        results.clear();
        for (const StoreObject* parent : candidates) {
            AddMatchingChildren(*parent, conditions, results);
        }
    }
    // With a field name the answer is that field's lines from the first result only, instead of
    // the ids of all results.
    if (!IsEmptyText(fieldName)) {
        const ObjectField* field =
            results.empty() ? nullptr : results.front()->FindField(fieldName);
        for (TextElement* line = field != nullptr ? field->GetFirstLine() : nullptr;
             line != nullptr; line = line->Next()) {
            AppendLine(variable, line->text);
        }
        return;
    }
    for (const StoreObject* object : results) {
        AppendNumberLine(variable, object->GetId());
    }
}

void ObjectStore::SortChildren(int32_t id, const char* sortField, const char* filterField,
                               const char* filterValue, bool first, bool descending, bool numeric) {
    StoreObject* parent = FindObject(id);
    if (parent == nullptr) {
        return;
    }
    std::vector<SortEntry> entries;
    StoreObject* child = parent->GetFirstChild();
    while (child != nullptr) {
        // Must be read before Unlink takes the child out of the chain, or the loop would lose its
        // place.
        StoreObject* next = child->GetNextSibling();
        const ObjectField* filter =
            IsEmptyText(filterField) ? nullptr : child->FindField(filterField);
        const bool selected =
            IsEmptyText(filterField) || (filter != nullptr && filter->GetFirstLine() != nullptr &&
                                         filter->GetFirstLine()->text.IsEqual(filterValue, false));
        // Children that the filter rejects stay linked and keep their order. The sorted ones are
        // put back as one block, before them or after them depending on first.
        if (selected) {
            const TextString& key = FirstLineOf(child->FindField(sortField));
            entries.push_back({child->Unlink(), &key, IdFromText(key.GetText())});
        }
        child = next;
    }
    const auto ascending = [numeric](const SortEntry& a, const SortEntry& b) {
        return numeric ? a.number < b.number : CompareWithoutCase(*a.key, *b.key) < 0;
    };
    // Descending swaps the arguments instead of negating the result. Negation would report equal
    // keys as smaller in both directions, which std::stable_sort does not allow. With the swap,
    // equal keys keep their old order in both directions.
    std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        return descending ? ascending(b, a) : ascending(a, b);
    });
    // Each object goes to the front of the chain, so the last must be linked first: linking C, B,
    // A gives A, B, C.
    if (first) {
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            StoreObject::LinkTo(std::move(entry->object), parent, true);
        }
    } else {
        for (SortEntry& entry : entries) {
            StoreObject::LinkTo(std::move(entry.object), parent, false);
        }
    }
}

void ObjectStore::AddToCompare(const char* idText) {
    if (StoreObject* object = FindObject(IdFromText(idText))) {
        // The item keeps the store's pointer, so the object must still exist when CompareObjects
        // follows it. An id that is not found adds nothing.
        compareList.AppendItem(std::make_unique<CompareItem>(object));
    }
}

void ObjectStore::CompareObjects(StringList& variable, bool noCase, const char* ignoreText) {
    variable.Clear();
    // These are views into ignoreText, not copies, and are valid only while the caller's text is.
    std::vector<std::string_view> ignored;
    const std::string_view ignore(ignoreText != nullptr ? ignoreText : "");
    for (size_t start = 0; start < ignore.size();) {
        // At the last word find gives npos, and min turns that into the end of the text. Repeated
        // blanks give no empty names: "A  B" yields "A" at 0, nothing at 2 and "B" at 3.
        const size_t blank = std::min(ignore.find(' ', start), ignore.size());
        if (blank > start) {
            ignored.push_back(ignore.substr(start, blank - start));
        }
        start = blank + 1;
    }
    const auto isIgnored = [&](const TextString& name) {
        return std::find(ignored.begin(), ignored.end(), std::string_view(name.GetText())) !=
               ignored.end();
    };
    const auto sameLines = [noCase](const ObjectField& a, const ObjectField& b) {
        // Equal counts are needed before the loop, because it tests only x and would otherwise
        // follow y past its end.
        if (a.GetLineCount() != b.GetLineCount()) {
            return false;
        }
        for (TextElement *x = a.GetFirstLine(), *y = b.GetFirstLine(); x != nullptr;
             x = x->Next(), y = y->Next()) {
            if (!x->text.IsEqual(y->text.GetText(), !noCase)) {
                return false;
            }
        }
        return true;
    };
    // The output list also serves as the record of names already reported, so a field that differs
    // in several pairs appears once.
    const auto alreadyListed = [&](const TextString& name) {
        for (ListItem* item = variable.GetFirst(); item != nullptr; item = item->GetNext()) {
            if (static_cast<TextItem*>(item)->text.IsEqual(name.GetText())) {
                return true;
            }
        }
        return false;
    };
    for (ListItem* a = compareList.GetFirst(); a != nullptr; a = a->GetNext()) {
        // Each pair is compared in both directions, because the loop below sees only the fields of
        // first. A field that only the second object has is found when the roles are reversed.
        for (ListItem* b = compareList.GetFirst(); b != nullptr; b = b->GetNext()) {
            if (a == b) {
                continue;
            }
            const StoreObject& first = *static_cast<CompareItem*>(a)->pointer;
            const StoreObject& second = *static_cast<CompareItem*>(b)->pointer;
            for (ObjectField* field = first.GetFirstField(); field != nullptr;
                 field = field->NextField()) {
                if (isIgnored(field->GetName())) {
                    continue;
                }
                const ObjectField* other = second.FindField(field->GetName().GetText());
                // A filled field never has the same lines as an empty one.
                const bool equal = field->IsEmpty() ? other == nullptr || other->IsEmpty()
                                                    : other != nullptr && sameLines(*field, *other);
                if (!equal && !alreadyListed(field->GetName())) {
                    AppendLine(variable, field->GetName());
                }
            }
        }
    }
    // A comparison uses up the list, so the next one starts with the objects added after this
    // call.
    compareList.Clear();
}

// ---- Navigation and counts ----

void ObjectStore::FirstChildId(int32_t id, const char* fieldName, const char* value,
                               TextString& out) const {
    const StoreObject* object = FindObject(id);
    // An unknown id becomes a null start, which FindMatching answers with an empty text. The other
    // navigation functions treat it the same way.
    FindMatching(object != nullptr ? object->GetFirstChild() : nullptr, Forward, fieldName, value,
                 out);
}

void ObjectStore::LastChildId(int32_t id, const char* fieldName, const char* value,
                              TextString& out) const {
    const StoreObject* object = FindObject(id);
    // Walking backward from the last child makes the first hit the last matching child.
    FindMatching(object != nullptr ? object->GetLastChild() : nullptr, Backward, fieldName, value,
                 out);
}

void ObjectStore::NextSiblingId(int32_t id, const char* fieldName, const char* value,
                                TextString& out) const {
    const StoreObject* object = FindObject(id);
    // A pool is treated as having no siblings, so its id gives an empty result instead of leading
    // to another pool.
    const bool hasSiblings = object != nullptr && !object->IsPool();
    FindMatching(hasSiblings ? object->GetNextSibling() : nullptr, Forward, fieldName, value, out);
}

void ObjectStore::PreviousSiblingId(int32_t id, const char* fieldName, const char* value,
                                    TextString& out) const {
    const StoreObject* object = FindObject(id);
    const bool hasSiblings = object != nullptr && !object->IsPool();
    // Starts beside the object, not at it, and goes backward, so the result is the nearest earlier
    // sibling that matches.
    FindMatching(hasSiblings ? object->GetPreviousSibling() : nullptr, Backward, fieldName, value,
                 out);
}

void ObjectStore::FirstPoolObjectId(const char* poolName, const char* fieldName, const char* value,
                                    TextString& out) const {
    const ObjectPool* pool = FindPool(poolName);
    FindMatching(pool != nullptr ? pool->GetFirstChild() : nullptr, Forward, fieldName, value, out);
}

int ObjectStore::CountChildren(int32_t id, const char* fieldName, const char* value) const {
    // FindObject's null for an unknown id goes straight through, since CountMatching turns it into
    // 0.
    return CountMatching(FindObject(id), fieldName, value);
}

int ObjectStore::CountPoolObjects(const char* poolName, const char* fieldName,
                                  const char* value) const {
    return CountMatching(FindPool(poolName), fieldName, value);
}
