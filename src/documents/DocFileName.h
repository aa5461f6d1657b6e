#pragma once

#include "foundation/TextItem.h"

// One file name of a document: its own file first, then the files of merged documents.
class DocFileName final : public TextItem {
public:
    using TextItem::TextItem;
};
