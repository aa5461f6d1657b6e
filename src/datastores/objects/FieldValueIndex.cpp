/*
 * Answers repeated value searches from a map of line texts to objects. Use must come before Find:
 * its first call for a query only records it and returns null, the next identical one builds the
 * map, and a changed root, field or revision starts over.
 */
#include "datastores/objects/FieldValueIndex.h"

#include <cstring>

#include "datastores/objects/StoreObject.h"
#include "datastores/objects/SubtreeWalk.h"

namespace {

// The key under which a line equals a value: TextString::IsEqual compares the texts up to their
// first zero byte, and a line that is not empty but begins with one equals no value at all.
bool KeyOfLine(const TextString& line, std::string_view& key) {
    if (line.IsEmpty()) {
        key = {};
        return true;
    }
    // The view ends at the first zero byte: a line of ab, a zero byte and cd gets the key ab.
    key = std::string_view(line.GetText());
    return !key.empty();
}

}  // namespace

const FieldValueIndex* FieldValueIndex::Use(const StoreObject& root, const char* fieldName,
                                            uint64_t revision) {
    const bool sameQuery = asked && indexedRoot == &root && indexedRevision == revision &&
                           indexedField.IsEqual(fieldName, false);
    if (!sameQuery) {
        // The old keys point into lines that may have gone since, so they are dropped at once.
        objectsByValue.clear();
        indexedRoot = &root;
        indexedField.Assign(fieldName);
        indexedRevision = revision;
        asked = true;
        built = false;
        return nullptr;
    }
    if (!built) {
        Build(root);
        built = true;
    }
    return this;
}

const FieldValueIndex::Objects* FieldValueIndex::Find(const char* value) const {
    const auto found = objectsByValue.find(value != nullptr ? std::string_view(value) : "");
    return found != objectsByValue.end() ? &found->second : nullptr;
}

void FieldValueIndex::Build(const StoreObject& root) {
    WalkSubtree(root, [&](const StoreObject& object, int) {
        const ObjectField* field = object.FindField(indexedField.GetText());
        if (field == nullptr) {
            return;
        }
        for (const TextElement* line = field->GetFirstLine(); line != nullptr;
             line = static_cast<const TextElement*>(line->GetNext())) {
            std::string_view key;
            if (!KeyOfLine(line->text, key)) {
                continue;
            }
            Objects& objects = objectsByValue[key];
            // An object's lines are handled together, so a look at the last entry is enough: lines
            // a, b, a enter the object under a just once.
            if (objects.empty() || objects.back() != &object) {
                objects.push_back(&object);
            }
        }
    });
}
