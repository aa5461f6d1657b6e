#pragma once

#include <cstdint>

#include "engine/ForLoopIterator.h"
#include "foundation/StringList.h"

class ObjectStore;
class StoreObject;

// FOR name = OBJECTS [RECURSIVE] id [FIELD f] [VALUE v] and FOR name = POOL p [FIELD f]
// [VALUE v]: the ids of the object's (or pool's) children, and with RECURSIVE of every object
// below them, depth first. With FIELD only the objects whose field of that name has at most
// one line whose text, without blanks around it and case, is the VALUE. The ids are collected
// when the loop starts, under the store's lock.
class ForObjectsIterator : public ForLoopIterator {
public:
    ForObjectsIterator(ScriptVariable* variable, int32_t level, ObjectStore& store,
                       const TextString& start, const TextString& fieldName,
                       const TextString& value, bool pool, bool recursive);

    bool Next() override;

private:
    bool Matches(const StoreObject& object);

    TextString fieldName;
    TextString wanted;
    TextString fieldText;
    // The next id first, in decimal.
    StringList ids;
};
