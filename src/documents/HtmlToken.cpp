/*
 * Keeps the attributes of a tag in the order they were read; a name is added first and its value
 * is set afterwards.
 */
#include "documents/HtmlToken.h"

#include <memory>

#include "documents/HtmlTokenAttribute.h"

void HtmlToken::AddAttribute(const char* name) {
    attributes.AddTail(std::make_unique<HtmlTokenAttribute>(name));
}

bool HtmlToken::SetLastValue(const TextString& value) {
    auto* last = static_cast<HtmlTokenAttribute*>(attributes.GetLast());
    if (last == nullptr) {
        return false;
    }
    last->SetValue(value);
    return true;
}

// The key is upper-cased like the stored names. An absent attribute and one without a value both
// give an empty text.
const char* HtmlToken::GetAttribute(const char* name) const {
    TextString key(name);
    key.MakeUpper();
    for (auto* item = static_cast<const HtmlTokenAttribute*>(attributes.GetFirst());
         item != nullptr; item = static_cast<const HtmlTokenAttribute*>(item->GetNext())) {
        if (key == item->GetName()) {
            return item->GetValue();
        }
    }
    return "";
}
