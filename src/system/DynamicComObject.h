#pragma once

#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/Variant.h"
#include "system/DynamicComMember.h"

// A script's late-bound handle on one automation object: created from a ProgID or taken from a
// value another object returned. Members are looked up once by name (exactly as written) and
// kept, with their argument slots, as long as the object is held. Every failure throws a
// DynamicComException.
class DynamicComObject {
public:
    DynamicComObject() = default;
    DynamicComObject(const DynamicComObject&) = delete;
    DynamicComObject& operator=(const DynamicComObject&) = delete;
    ~DynamicComObject() = default;

    // Creates the object of the ProgID in a new, empty object (each CONNECT makes one); it stays
    // empty when that fails.
    void Create(const TextString& progId);
    // Holds the given object (with a reference of its own) in place of the one held, whose
    // members are forgotten.
    void Attach(platform::Ref<platform::Dispatch> object);

    // The member of that name, with `argumentCount` argument slots when it is looked up for
    // the first time; a member found again keeps its slots and their values.
    DynamicComMember& FindMember(const TextString& name, size_t argumentCount);

    // The object as a value to hand to another object.
    platform::Variant AsValue() const { return platform::Variant(dispatch); }

private:
    TextString progId;
    platform::Ref<platform::Dispatch> dispatch;
    // After the object: its members go before it does.
    std::vector<std::unique_ptr<DynamicComMember>> members;
};
