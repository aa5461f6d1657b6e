/*
 * Adds text access to LinkedList, relying on each item being a TextItem because the casts are
 * unchecked.
 */
#include "foundation/StringList.h"

#include <memory>
#include <utility>

TextItem* StringList::AddString(const char* text) {
    return AppendItem(std::make_unique<TextItem>(text));
}

bool StringList::TakeFirstText(TextString& text) {
    std::unique_ptr<ListItem> item = RemoveHead();
    if (item == nullptr) {
        text.Clear();
        return false;
    }
    // The item has already left the list and is destroyed on return, so its text can be moved out
    // instead of copied.
    text = std::move(static_cast<TextItem&>(*item).text);
    return true;
}

TextItem* StringList::FindText(const char* name) const {
    for (ListItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* line = static_cast<TextItem*>(item);
        if (line->text.IsEqual(name, false)) {
            return line;
        }
    }
    return nullptr;
}
