#include "documents/DocText.h"

DocText::DocText(const char* text, bool convert) : DocElement(DocKind::kText), text_(text) {
    if (convert) {
        text_.Replace("\\n", "\n", true);
    }
}
