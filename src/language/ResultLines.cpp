/*
 * Collects lines at either end of a private list, then hands them over in one step; without a
 * target they are simply dropped.
 */
#include "language/ResultLines.h"

#include <memory>

#include "language/ScriptVariable.h"
#include "language/TextLine.h"

void ResultLines::Append(const TextString& text) {
    lines.AddTail(std::make_unique<TextLine>(text));
}

void ResultLines::Prepend(const TextString& text) {
    lines.AddHead(std::make_unique<TextLine>(text));
}

void ResultLines::GiveTo(ScriptVariable* target) {
    if (target != nullptr) {
        target->TakeLinesFrom(lines);
    }
    lines.Clear();
}
