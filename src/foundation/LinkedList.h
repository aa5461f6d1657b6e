#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/ListItem.h"

// A doubly linked list that owns its items: clearing or destroying it deletes every item through
// its virtual destructor. Items enter as std::unique_ptr and leave the same way, so whoever holds
// an unlinked item owns it. Adding and removing never allocate.
//
// An item is in at most one list; the list does not check that an item or position passed to it
// belongs to it. The list has no lock of its own: a list shared between threads is guarded by
// its owner's lock.
class LinkedList {
public:
    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    LinkedList(LinkedList&& other) noexcept;
    LinkedList& operator=(LinkedList&& other) noexcept;
    ~LinkedList();

    // Deletes every item, first to last.
    void Clear();
    void Destroy() { Clear(); }
    // Forgets every item without deleting it. Only for items that already belong to another
    // owner; anything else leaks.
    void Reset();

    ListItem* GetFirst() const { return first; }
    ListItem* First() const { return first; }
    ListItem* Head() const { return first; }
    ListItem* GetLast() const { return last; }
    int32_t GetCount() const { return count; }
    bool IsEmpty() const { return first == nullptr; }
    // 1-based; null when position <= 0 or the list is shorter.
    ListItem* GetAt(int32_t position) const;

    // Adding a null item does nothing. A null position means the tail for InsertAfter and the
    // head for InsertBefore.
    void AddHead(std::unique_ptr<ListItem> item);
    void AddTail(std::unique_ptr<ListItem> item);
    void InsertAfter(std::unique_ptr<ListItem> item, ListItem* position);
    void InsertBefore(std::unique_ptr<ListItem> item, ListItem* position);

    // The same, returning the item (still owned by the list) with its own type.
    template <class Item>
    Item* AppendItem(std::unique_ptr<Item> item) {
        Item* added = item.get();
        AddTail(std::move(item));
        return added;
    }
    template <class Item>
    Item* AppendFirst(std::unique_ptr<Item> item) {
        Item* added = item.get();
        AddHead(std::move(item));
        return added;
    }
    template <class Item>
    Item* PrependItem(std::unique_ptr<Item> item) {
        return AppendFirst(std::move(item));
    }
    template <class Item>
    Item* InsertItemAfter(std::unique_ptr<Item> item, ListItem* position) {
        Item* added = item.get();
        InsertAfter(std::move(item), position);
        return added;
    }
    template <class Item>
    Item* InsertItemBefore(std::unique_ptr<Item> item, ListItem* position) {
        Item* added = item.get();
        InsertBefore(std::move(item), position);
        return added;
    }

    // Unlinks the item (null gives null) and hands it to the caller with both links cleared.
    [[nodiscard]] std::unique_ptr<ListItem> Remove(ListItem* item);
    [[nodiscard]] std::unique_ptr<ListItem> RemoveItem(ListItem* item) { return Remove(item); }
    [[nodiscard]] std::unique_ptr<ListItem> RemoveHead() { return Remove(first); }
    [[nodiscard]] std::unique_ptr<ListItem> PopHead() { return Remove(first); }
    [[nodiscard]] std::unique_ptr<ListItem> RemoveHeadItem() { return Remove(first); }
    [[nodiscard]] std::unique_ptr<ListItem> RemoveTail() { return Remove(last); }
    [[nodiscard]] std::unique_ptr<ListItem> PopTail() { return Remove(last); }

    // Swap the item with its neighbour; false when it is already at that end.
    bool MoveTowardHead(ListItem* item);
    bool MoveTowardTail(ListItem* item);

    // Stable sort; before(a, b) is true when item a must come before item b. If before throws,
    // the list is left as it was.
    template <class Compare>
    void Sort(Compare before) {
        ItemOrder order = [](void* compare, const ListItem& a, const ListItem& b) -> bool {
            return (*static_cast<Compare*>(compare))(a, b);
        };
        SortBy(order, &before);
    }

    // Moves every item, in order, to the tail of the target / from the source to this tail.
    void MoveAllTo(LinkedList& target);
    void TakeAll(LinkedList& source) { source.MoveAllTo(*this); }

    // Forwarders for objects whose ListItem part is not their first base: they convert between
    // the object and its ListItem part. Deleting through the ListItem part reaches the object's
    // own destructor, as ListItem's destructor is virtual.
    template <class Object>
    Object* AppendObject(std::unique_ptr<Object> object) {
        return AppendItem(std::move(object));
    }
    template <class Object>
    [[nodiscard]] std::unique_ptr<Object> RemoveObject(Object* object) {
        if (object == nullptr) {
            return nullptr;
        }
        Unlink(object);
        return std::unique_ptr<Object>(object);
    }
    template <class Object>
    Object* GetFirstObject() const {
        return static_cast<Object*>(first);
    }
    template <class Object>
    static Object* GetNextObject(const Object* object) {
        if (object == nullptr) {
            return nullptr;
        }
        return static_cast<Object*>(static_cast<const ListItem*>(object)->GetNext());
    }

private:
    using ItemOrder = bool (*)(void* compare, const ListItem& a, const ListItem& b);

    // Links the item between two neighbours; a null neighbour stands for the list's end.
    void Link(ListItem* item, ListItem* before, ListItem* after);
    void Unlink(ListItem* item);
    void SortBy(ItemOrder before, void* compare);

    ListItem* first = nullptr;
    ListItem* last = nullptr;
    int32_t count = 0;
};
