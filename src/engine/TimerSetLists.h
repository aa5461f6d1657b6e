#pragma once

#include <memory>

#include "foundation/LinkedList.h"
#include "language/FamilyState.h"

class TimerSetEntry;

// The schedule list that the SET clauses of the running TIMER AT build, in clause order, until
// TIMER AT takes it for its event.
class TimerSetLists : public FamilyState {
public:
    void Add(std::unique_ptr<TimerSetEntry> entry);
    // The whole list (TimerSetEntry items); null when no SET clause ran. The pending list is
    // empty again afterwards.
    std::shared_ptr<const LinkedList> Take();

private:
    std::shared_ptr<LinkedList> pending;
};
