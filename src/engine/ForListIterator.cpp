/*
 * Copies the lines of a list into one block of bytes and replays them from there, so changes the
 * loop body makes to the list do not affect the loop. A first pass measures, so that the second
 * fills storage already reserved.
 */
#include "engine/ForListIterator.h"

#include "language/ScriptVariable.h"
#include "language/TextLine.h"

ForListIterator::ForListIterator(ScriptVariable* variable, int32_t level, ScriptVariable& list)
    : ForLoopIterator(variable, level) {
    std::size_t byteCount = 0;
    std::size_t lineCount = 0;
    for (const ListItem* item = list.GetLines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        byteCount +=
            static_cast<std::size_t>(static_cast<const TextLine*>(item)->GetText().GetLength());
        ++lineCount;
    }
    bytes.reserve(byteCount);
    lineEnds.reserve(lineCount);
    for (const ListItem* item = list.GetLines().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        const TextString& line = static_cast<const TextLine*>(item)->GetText();
        bytes.append(line.GetText(), static_cast<std::size_t>(line.GetLength()));
        lineEnds.push_back(bytes.size());
    }
}

bool ForListIterator::Next() {
    if (nextLine == lineEnds.size()) {
        return false;
    }
    // For the lines "ab", "" and "cde" the ends are 2, 2 and 5: the second line has length 0, the
    // third starts at 2.
    const std::size_t start = nextLine == 0 ? 0 : lineEnds[nextLine - 1];
    current.AssignBytes(bytes.data() + start, static_cast<int>(lineEnds[nextLine] - start));
    ++nextLine;
    SetLoopVariable(current);
    return true;
}
