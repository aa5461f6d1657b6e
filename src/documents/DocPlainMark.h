#pragma once

#include <memory>

#include "documents/DocRangeMark.h"

// A start or end mark that carries nothing but its kind.
template <int32_t Kind>
class DocPlainMark final : public DocRangeMark {
public:
    explicit DocPlainMark(int role) : DocRangeMark(Kind, role) {}

    std::unique_ptr<DocElement> MakeEndMark() const override {
        return std::make_unique<DocPlainMark>(DocRole::kEnd);
    }
    std::unique_ptr<DocElement> Clone() const override {
        return std::make_unique<DocPlainMark>(GetMarkRole());
    }
};

using DocPreformatted = DocPlainMark<DocKind::kPreformatted>;
using DocBold = DocPlainMark<DocKind::kBold>;
using DocItalic = DocPlainMark<DocKind::kItalic>;
using DocUnderline = DocPlainMark<DocKind::kUnderline>;
using DocCode = DocPlainMark<DocKind::kCode>;
using DocIndent = DocPlainMark<DocKind::kIndent>;
using DocOrderedList = DocPlainMark<DocKind::kOrderedList>;
using DocUnorderedList = DocPlainMark<DocKind::kUnorderedList>;

// The keyword that the tagged formats write for a mark given by its kind alone (the plain marks
// and the list item); null for other kinds.
inline const char* DocPlainMarkKeyword(int32_t kind) {
    switch (kind) {
        case DocKind::kPreformatted:
            return "PRE";
        case DocKind::kBold:
            return "B";
        case DocKind::kItalic:
            return "I";
        case DocKind::kUnderline:
            return "U";
        case DocKind::kCode:
            return "CODE";
        case DocKind::kIndent:
            return "DIR";
        case DocKind::kOrderedList:
            return "OL";
        case DocKind::kUnorderedList:
            return "UL";
        case DocKind::kListItem:
            return "LI";
        default:
            return nullptr;
    }
}
