#include "foundation/ProfileInteger.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The leading decimal number of the text, as atol reads it, kept inside the 32-bit range.
int32_t ParseNumber(const char* text) {
    const long long number = strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

}  // namespace

void ProfileInteger::Load(ProfileStore& store, const char* name, int32_t defaultValue) {
    profile = &store;
    key = name;
    TextString text;
    if (!profile->GetString(ProfileStore::kOptionsSection, key.GetText(), text)) {
        text.AppendNumber(defaultValue);
    }
    value = ParseNumber(text.GetText());
}

void ProfileInteger::Set(int32_t number) {
    if (number == value) {
        return;
    }
    value = number;
    if (profile != nullptr) {
        TextString text;
        text.AppendNumber(value);
        profile->SetString(ProfileStore::kOptionsSection, key.GetText(), text.GetText());
    }
}
