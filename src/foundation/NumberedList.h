#pragma once

#include <cstdint>

#include "foundation/ProfileInteger.h"
#include "foundation/ProfileStore.h"
#include "foundation/TextString.h"

// A list of texts in a profile under the keys prefix1, prefix2, ...; the entry under the
// prefix itself holds their number. Read it with Load, then Next while HasMore; rewrite it
// with Reset and one Add per entry. Entries beyond a new, smaller count stay in the profile
// but are no longer read.
class NumberedList {
public:
    // The profile must outlive this object.
    void Load(ProfileStore& profile, const char* prefix);
    void Reset();
    bool HasMore() const { return index < count.GetValue(); }
    // The next entry ("" when it is missing).
    const char* Next();
    void Add(const char* text);

private:
    // prefix followed by the decimal index.
    void BuildKey(TextString& key) const;

    ProfileStore* profile = nullptr;
    TextString prefix;
    ProfileInteger count;
    TextString current;
    int32_t index = 0;
};
