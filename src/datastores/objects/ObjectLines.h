#pragma once

#include <cstdint>
#include <memory>

#include "datastores/objects/ObjectField.h"
#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "foundation/TextString.h"

// Appends a line holding a copy of the text, zero bytes included.
inline void AppendLine(StringList& lines, const TextString& text) {
    lines.AppendItem(std::make_unique<TextItem>(""))->text = text;
}

inline void AppendNumberLine(StringList& lines, int32_t number) {
    lines.AppendItem(std::make_unique<TextItem>(number));
}

// The text of a field's first line (empty without field or lines); null for a field of two or
// more lines.
inline const TextString* SingleLineOf(const ObjectField* field) {
    static const TextString kEmpty;
    if (field == nullptr || field->GetFirstLine() == nullptr) {
        return &kEmpty;
    }
    return field->GetLineCount() > 1 ? nullptr : &field->GetFirstLine()->text;
}

// The text of a field's first line; empty without field or lines.
inline const TextString& FirstLineOf(const ObjectField* field) {
    static const TextString kEmpty;
    return field != nullptr && field->GetFirstLine() != nullptr ? field->GetFirstLine()->text
                                                                : kEmpty;
}

inline bool IsEmptyText(const char* text) {
    return text == nullptr || *text == 0;
}
