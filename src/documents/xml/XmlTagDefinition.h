#pragma once

#include <vector>

#include "foundation/ListItem.h"
#include "foundation/StringList.h"
#include "foundation/TextString.h"

// What XML TAG declared for one tag name of a definition: its form, where it may stand, its
// attribute names and the tags it may contain.
class XmlTagDefinition : public ListItem {
public:
    explicit XmlTagDefinition(const TextString& name) : name(name) {}

    TextString name;
    bool noEndTag = false;
    bool noSlash = false;
    bool main = false;
    bool text = false;
    bool optionalEndTag = false;
    // Written on the line of its content.
    bool inlineTag = false;
    StringList keywords;
    // Definitions of the same reader, each at most once.
    std::vector<const XmlTagDefinition*> contains;

    bool Contains(const XmlTagDefinition* child) const {
        for (const XmlTagDefinition* entry : contains) {
            if (entry == child) {
                return true;
            }
        }
        return false;
    }
};
