#pragma once

#include <string>
#include <vector>

#include "foundation/LinkedList.h"
#include "foundation/TextItem.h"
#include "foundation/TextString.h"

// The bytes of a text, zero bytes included.
inline std::string Bytes(const TextString& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// The texts of a list of text items, in list order.
inline std::vector<std::string> Items(const LinkedList& list) {
    std::vector<std::string> items;
    for (const ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        items.push_back(Bytes(static_cast<const TextItem*>(item)->text));
    }
    return items;
}
