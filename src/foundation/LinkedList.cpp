/*
 * Keeps a doubly linked list that owns its items through raw links stored in the items themselves.
 * Ownership enters and leaves as unique_ptr, and Link and Unlink do the pointer work for single
 * items, keeping first, last and count in step. MoveAllTo and SortBy rewrite links in bulk
 * instead. A null previous or next marks an end of the list, and an item passed as a position must
 * belong to this list, which only assertions check.
 */
#include "foundation/LinkedList.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

// The items stay where they are, so pointers to them remain valid; the source is left empty and
// its destructor deletes nothing.
LinkedList::LinkedList(LinkedList&& other) noexcept
    : first(std::exchange(other.first, nullptr)),
      last(std::exchange(other.last, nullptr)),
      count(std::exchange(other.count, 0)) {}

LinkedList& LinkedList::operator=(LinkedList&& other) noexcept {
    // Without this test a self-assignment would delete the list's own items in Clear.
    if (this != &other) {
        Clear();
        first = std::exchange(other.first, nullptr);
        last = std::exchange(other.last, nullptr);
        count = std::exchange(other.count, 0);
    }
    return *this;
}

LinkedList::~LinkedList() {
    Clear();
}

void LinkedList::Clear() {
    // Each item leaves the list before it is deleted, so a destructor that looks at the list
    // finds it consistent.
    while (first != nullptr) {
        RemoveHead().reset();
    }
}

// Forgets the items without deleting them, so it is right only once something else owns them, as
// at the end of MoveAllTo.
void LinkedList::Reset() {
    first = nullptr;
    last = nullptr;
    count = 0;
}

// Positions count from 1 and the walk starts at the head, so position 3 takes two steps. Zero,
// negative and too large positions give null.
ListItem* LinkedList::GetAt(int32_t position) const {
    if (position <= 0 || position > count) {
        return nullptr;
    }
    ListItem* item = first;
    for (int32_t step = 1; step < position; ++step) {
        item = item->next;
    }
    return item;
}

void LinkedList::AddHead(std::unique_ptr<ListItem> item) {
    if (item != nullptr) {
        Link(item.release(), nullptr, first);
    }
}

void LinkedList::AddTail(std::unique_ptr<ListItem> item) {
    if (item != nullptr) {
        Link(item.release(), last, nullptr);
    }
}

// A null position means the tail here but the head in InsertBefore. A null item is ignored in
// both.
void LinkedList::InsertAfter(std::unique_ptr<ListItem> item, ListItem* position) {
    if (position == nullptr) {
        AddTail(std::move(item));
    } else if (item != nullptr) {
        Link(item.release(), position, position->next);
    }
}

void LinkedList::InsertBefore(std::unique_ptr<ListItem> item, ListItem* position) {
    if (position == nullptr) {
        AddHead(std::move(item));
    } else if (item != nullptr) {
        Link(item.release(), position->previous, position);
    }
}

// The caller becomes the owner, so dropping the result deletes the item.
std::unique_ptr<ListItem> LinkedList::Remove(ListItem* item) {
    if (item == nullptr) {
        return nullptr;
    }
    Unlink(item);
    return std::unique_ptr<ListItem>(item);
}

bool LinkedList::MoveTowardHead(ListItem* item) {
    if (item == nullptr || item->previous == nullptr) {
        return false;
    }
    // Saved first because Unlink clears the item's links. Moving C in A B C leaves A B, then links
    // C between A and B, giving A C B with the count back at 3.
    ListItem* previous = item->previous;
    Unlink(item);
    Link(item, previous->previous, previous);
    return true;
}

bool LinkedList::MoveTowardTail(ListItem* item) {
    if (item == nullptr || item->next == nullptr) {
        return false;
    }
    ListItem* next = item->next;
    Unlink(item);
    // next->next is read after Unlink, which does not alter it: moving A in A B C gives B A C.
    Link(item, next, next->next);
    return true;
}

void LinkedList::MoveAllTo(LinkedList& target) {
    // Splicing a list onto itself would close it into a ring, and Reset would then lose the items.
    if (&target == this || first == nullptr) {
        return;
    }
    // For an empty target this stores null, which is what a new first item needs. The cost does
    // not depend on the number of items.
    first->previous = target.last;
    if (target.last != nullptr) {
        target.last->next = first;
    } else {
        target.first = first;
    }
    target.last = last;
    target.count += count;
    Reset();
}

void LinkedList::Link(ListItem* item, ListItem* before, ListItem* after) {
    // The item belongs to no list, and it goes between two neighbours of this one.
    assert(item->previous == nullptr && item->next == nullptr && item != first);
    assert(before != nullptr ? before->next == after : first == after);
    assert(after != nullptr ? after->previous == before : last == before);
    item->previous = before;
    item->next = after;
    // A missing neighbour means the item becomes that end of the list, so first or last changes
    // instead of a link.
    if (before != nullptr) {
        before->next = item;
    } else {
        first = item;
    }
    if (after != nullptr) {
        after->previous = item;
    } else {
        last = item;
    }
    ++count;
}

void LinkedList::Unlink(ListItem* item) {
    // The item is linked into this list.
    assert(count > 0);
    assert(item->previous != nullptr ? item->previous->next == item : first == item);
    assert(item->next != nullptr ? item->next->previous == item : last == item);
    if (item->previous != nullptr) {
        item->previous->next = item->next;
    } else {
        first = item->next;
    }
    if (item->next != nullptr) {
        item->next->previous = item->previous;
    } else {
        last = item->previous;
    }
    // Link asserts that both links are null, so an item has to leave in this state before it can
    // be linked again.
    item->previous = nullptr;
    item->next = nullptr;
    --count;
}

namespace {

// Merges the sorted runs source[low, middle) and source[middle, high) into target[low, high),
// taking from the left run on ties so that equal items keep their order.
void MergeRuns(ListItem* const* source, ListItem** target, size_t low, size_t middle, size_t high,
               bool (*before)(void*, const ListItem&, const ListItem&), void* compare) {
    size_t left = low;
    size_t right = middle;
    for (size_t out = low; out < high; ++out) {
        bool takeRight =
            right < high && (left == middle || before(compare, *source[right], *source[left]));
        target[out] = takeRight ? source[right++] : source[left++];
    }
}

}  // namespace

void LinkedList::SortBy(ItemOrder before, void* compare) {
    if (count < 2) {
        return;
    }
    // Sorting an array of pointers while the items stay linked means a throwing comparison
    // leaves the list untouched. The merge never trusts the comparison to be consistent, so a
    // faulty one gives some order but never reads outside the arrays.
    std::vector<ListItem*> order;
    order.reserve(static_cast<size_t>(count));
    for (ListItem* item = first; item != nullptr; item = item->next) {
        order.push_back(item);
    }
    std::vector<ListItem*> merged(order.size());
    const size_t size = order.size();
    // Sorted runs double in width with each pass: five items need passes of width 1, 2 and 4.
    for (size_t width = 1; width < size; width *= 2) {
        for (size_t low = 0; low < size; low += 2 * width) {
            // The limits cut the last pair short. With five items, width 2 and low 4, both bounds
            // are 5 and the single item is just copied.
            size_t middle = std::min(low + width, size);
            size_t high = std::min(low + 2 * width, size);
            MergeRuns(order.data(), merged.data(), low, middle, high, before, compare);
        }
        // After the swap order holds the newest result, whatever the number of passes.
        order.swap(merged);
    }

    // No comparison runs from here on, so the links are rewritten without interruption; the count
    // stays as it was.
    ListItem* previous = nullptr;
    for (ListItem* item : order) {
        item->previous = previous;
        item->next = nullptr;
        if (previous != nullptr) {
            previous->next = item;
        }
        previous = item;
    }
    first = order.front();
    last = order.back();
}
