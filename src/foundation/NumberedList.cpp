/*
 * Walks or rewrites numbered profile entries through one shared index, which Load and Reset put
 * back to 0 and which Next and Add raise before building the key, so the first entry is prefix1.
 */
#include "foundation/NumberedList.h"

void NumberedList::Load(ProfileStore& store, const char* name) {
    profile = &store;
    prefix = name;
    index = 0;
    count.Load(store, name, 0);
}

void NumberedList::Reset() {
    index = 0;
    count.Set(0);
}

void NumberedList::BuildKey(TextString& key) const {
    key = prefix;
    key.AppendNumber(index);
}

const char* NumberedList::Next() {
    ++index;
    current.Clear();
    if (profile != nullptr) {
        TextString key;
        BuildKey(key);
        profile->GetString(ProfileStore::kOptionsSection, key.GetText(), current);
    }
    return current.GetText();
}

void NumberedList::Add(const char* text) {
    ++index;
    if (profile != nullptr) {
        TextString key;
        BuildKey(key);
        profile->SetString(ProfileStore::kOptionsSection, key.GetText(), text);
    }
    // Stored after the text, so the count covers this entry only once it has been written.
    count.Set(index);
}
