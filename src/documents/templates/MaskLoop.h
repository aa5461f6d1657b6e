#pragma once

#include <memory>

#include "foundation/LinkedList.h"
#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class MaskLoopInstance;

// A named loop of a mask: its instances in creation order, and the instance whose nested loop
// list holds it (none for a top-level loop).
class MaskLoop : public ListItem {
public:
    MaskLoop(const TextString& upperName, MaskLoopInstance* parent);
    ~MaskLoop() override;

    const TextString& GetName() const { return name; }
    MaskLoopInstance* GetParent() const { return parent; }
    MaskLoopInstance* NewInstance();
    MaskLoopInstance* GetFirstInstance() const;
    static MaskLoopInstance* GetNextInstance(const MaskLoopInstance* instance);
    bool HasInstances() const { return !instances.IsEmpty(); }

private:
    TextString name;
    LinkedList instances;
    MaskLoopInstance* parent;
};
