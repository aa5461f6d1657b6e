#pragma once

class LinkedList;

// Base of every element kept in a LinkedList. Derived classes put their own members after the
// links; the list deletes its items through the virtual destructor, so deleting a ListItem
// pointer always destroys the whole derived object.
class ListItem {
public:
    ListItem() = default;
    // Links are list membership, not part of an item's value: a copy starts unlinked and an
    // assignment keeps the target's place in its list.
    ListItem(const ListItem&) noexcept {}
    ListItem& operator=(const ListItem&) noexcept { return *this; }
    virtual ~ListItem();

    ListItem* GetNext() const { return next; }
    ListItem* GetPrevious() const { return previous; }

private:
    friend class LinkedList;

    ListItem* previous = nullptr;
    ListItem* next = nullptr;
};
