#pragma once

#include "foundation/ListItem.h"
#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "foundation/TextString.h"

// A named list item that carries its own lines of text.
class XmlTreeNode : public ListItem {
public:
    explicit XmlTreeNode(const char* name);  // null gives ""

    TextItem* AddTextLine(const char* line) { return lines.AddString(line); }
    TextItem* GetFirstLine() const { return lines.GetFirstObject<TextItem>(); }

    TextString name;
    StringList lines;
};
