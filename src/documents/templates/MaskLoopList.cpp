/*
 * Keeps the loops of one level and reaches deeper levels through their instances.
 * RecomputePatterns and Write walk loops, then instances, then call themselves on the nested list
 * of the instance, so one call on the top list covers the whole tree.
 */
#include "documents/templates/MaskLoopList.h"

#include <memory>

#include "documents/templates/MaskLoop.h"
#include "documents/templates/MaskLoopInstance.h"
#include "documents/templates/MaskOutput.h"
#include "documents/templates/MaskValues.h"

MaskLoop* MaskLoopList::Find(const TextString& name) const {
    for (ListItem* item = loops.GetFirst(); item != nullptr; item = item->GetNext()) {
        auto* loop = static_cast<MaskLoop*>(item);
        if (loop->GetName().IsEqual(name, false)) {
            return loop;
        }
    }
    return nullptr;
}

// Looks first, so a name that differs only in case gives the existing loop: after "Item", a call
// with "ITEM" adds nothing. The parent is used only when a loop is created.
MaskLoop& MaskLoopList::FindOrCreate(const TextString& name, MaskLoopInstance* parent) {
    if (MaskLoop* loop = Find(name)) {
        return *loop;
    }
    TextString upperName(name);
    upperName.MakeUpper();
    return *loops.AppendItem(std::make_unique<MaskLoop>(upperName, parent));
}

MaskLoop* MaskLoopList::GetFirst() const {
    return static_cast<MaskLoop*>(loops.GetFirst());
}

// Variables in nested instances need the new prefix and suffix too, otherwise their references
// would still be matched in the old form.
void MaskLoopList::RecomputePatterns(const TextString& prefix, const TextString& suffix) {
    for (ListItem* item = loops.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto* loop = static_cast<MaskLoop*>(item);
        for (MaskLoopInstance* instance = loop->GetFirstInstance(); instance != nullptr;
             instance = MaskLoop::GetNextInstance(instance)) {
            instance->GetVariables().RecomputePatterns(prefix, suffix);
            instance->GetNestedLoops().RecomputePatterns(prefix, suffix);
        }
    }
}

void MaskLoopList::Write(MaskOutput& output) const {
    TextString line;
    for (ListItem* item = loops.GetFirst(); item != nullptr; item = item->GetNext()) {
        const auto* loop = static_cast<MaskLoop*>(item);
        line = "LOOP ";
        MaskValues::AppendSourceText(line, loop->GetName());
        output.WriteLine(line);
        for (MaskLoopInstance* instance = loop->GetFirstInstance(); instance != nullptr;
             instance = MaskLoop::GetNextInstance(instance)) {
            output.WriteLine("NEW");
            instance->GetVariables().Write(output);
            // Nested loops are written before the next NEW or the closing END, which places them
            // inside the instance they belong to.
            instance->GetNestedLoops().Write(output);
        }
        output.WriteLine("END");
    }
}
