/*
 * Stores a text run and expands backslash-n only on request.
 */
#include "documents/DocText.h"

DocText::DocText(const char* text, bool convert) : DocElement(DocKind::kText), text(text) {
    if (convert) {
        this->text.Replace("\\n", "\n", true);
    }
}
