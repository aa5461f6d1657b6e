#pragma once

#include "foundation/TextString.h"

class FieldCoder;

// The settings of an XML definition that say how objects carry XML: which fields hold the tag
// name, the kind and the value lines, which other fields are attributes (a ';' list of
// wildcard patterns), whether attribute names compare with regard to case, and the coder of
// attribute values (null when none).
struct XmlFieldNames {
    TextString tagField = "XMLTAG";
    TextString typeField = "XMLTYPE";
    TextString valueField = "XMLVALUE";
    TextString keyMask = "*";
    bool caseSensitive = false;
    FieldCoder* coder = nullptr;
};
