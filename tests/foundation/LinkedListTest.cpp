/*
 * Checks LinkedList as the owner of its items: they go in as unique_ptr, come back as unique_ptr
 * when removed, and are otherwise deleted by Clear or with the list. Tags turns a list into a
 * string of item tags after walking it both ways, so most expectations are plain string
 * comparisons. Items given a destroyed string add their tag to it when they die, which shows how
 * often and in what order items are deleted. That string must outlive the items, so the tests
 * declare it before the list.
 */
#include "foundation/LinkedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An item with a sort key and a tag naming it; it records its own destruction.
struct KeyedItem : ListItem {
    KeyedItem(int key, char tag, std::string* destroyed = nullptr)
        : key(key), tag(tag), destroyed(destroyed) {}
    ~KeyedItem() override {
        // A null pointer means that this item's end is not recorded.
        if (destroyed != nullptr) {
            *destroyed += tag;
        }
    }
    int key;
    char tag;
    // Not owned; it is written to in the destructor, so it must still exist then.
    std::string* destroyed;
};

std::unique_ptr<KeyedItem> Item(char tag, int key = 0, std::string* destroyed = nullptr) {
    return std::make_unique<KeyedItem>(key, tag, destroyed);
}

// The cast is unchecked: the item must not be null and must really be a KeyedItem.
char TagOf(const ListItem* item) {
    return static_cast<const KeyedItem*>(item)->tag;
}

// The tags in list order, after checking that both walks and the count agree.
std::string Tags(const LinkedList& list) {
    std::string forward;
    for (ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        forward += TagOf(item);
    }
    std::string backward;
    for (ListItem* item = list.GetLast(); item != nullptr; item = item->GetPrevious()) {
        // Inserting at the front undoes the reversed walk, so both strings read from head to tail
        // and a wrong previous link shows up as a difference.
        backward.insert(backward.begin(), TagOf(item));
    }
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(list.GetCount(), static_cast<int32_t>(forward.size()));
    EXPECT_EQ(list.IsEmpty(), forward.empty());
    EXPECT_EQ(list.GetFirst() == nullptr, list.GetLast() == nullptr);
    return forward;
}

// The items all get key 0, and their ownership leaves with the returned list.
LinkedList ListOf(const std::string& tags, std::string* destroyed = nullptr) {
    LinkedList list;
    for (char tag : tags) {
        list.AddTail(Item(tag, 0, destroyed));
    }
    return list;
}

TEST(LinkedListTest, AddsAtBothEndsAndAroundPositions) {
    LinkedList list;
    list.InsertBefore(Item('c'), nullptr);  // null position: head
    list.InsertAfter(Item('e'), nullptr);   // null position: tail
    list.AddHead(Item('a'));
    list.AddTail(Item('f'));
    ListItem* a = list.GetFirst();
    ListItem* f = list.GetLast();
    list.InsertAfter(Item('b'), a);
    // The list is a b c e f at this point, so three steps from a reach e, and d lands between c
    // and e.
    list.InsertBefore(Item('d'), a->GetNext()->GetNext()->GetNext());
    list.InsertAfter(Item('g'), f);   // after the last: becomes last
    list.InsertBefore(Item('0'), a);  // before the first: becomes first
    EXPECT_EQ(Tags(list), "0abcdefg");

    // The returned pointer keeps the item's own type and is only for looking; the list has the
    // ownership.
    KeyedItem* added = list.AppendItem(Item('h'));
    EXPECT_EQ(added, list.GetLast());
    KeyedItem* prepended = list.AppendFirst(Item('-'));
    EXPECT_EQ(prepended, list.GetFirst());
    EXPECT_EQ(list.InsertItemAfter(Item('x'), a)->tag, 'x');
    EXPECT_EQ(Tags(list), "-0axbcdefgh");

    // A null item is ignored: nothing is linked, the count stays, and AppendItem returns null.
    list.AddTail(nullptr);
    EXPECT_EQ(list.AppendItem(std::unique_ptr<KeyedItem>()), nullptr);
    EXPECT_EQ(Tags(list), "-0axbcdefgh");
}

TEST(LinkedListTest, RemoveHandsTheItemBackUnlinked) {
    LinkedList list = ListOf("abc");
    std::unique_ptr<ListItem> b = list.Remove(list.GetAt(2));
    EXPECT_EQ(Tags(list), "ac");
    // The links are cleared on removal, so the item no longer leads back into the list, and it can
    // be added again, as happens to b further down.
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_EQ(b->GetPrevious(), nullptr);

    EXPECT_EQ(list.Remove(nullptr), nullptr);
    EXPECT_EQ(Tags(list), "ac");

    std::unique_ptr<ListItem> a = list.RemoveHead();
    EXPECT_EQ(TagOf(a.get()), 'a');
    EXPECT_EQ(a->GetNext(), nullptr);
    EXPECT_EQ(Tags(list), "c");
    // The temporary unique_ptr lives until the end of the full expression, so the tag is read
    // before the item is deleted.
    EXPECT_EQ(TagOf(list.RemoveTail().get()), 'c');
    EXPECT_EQ(Tags(list), "");
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.PopTail(), nullptr);

    list.AddTail(std::move(b));
    EXPECT_EQ(list.Remove(list.GetFirst())->GetNext(), nullptr);
    EXPECT_EQ(Tags(list), "");
}

TEST(LinkedListTest, GetAtCountsFromOne) {
    LinkedList list = ListOf("abc");
    // A null tag marks a position without an item: -1, 0, and 4, which is one past the three
    // items.
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {-1, nullptr}, {0, nullptr}, {1, "a"}, {3, "c"}, {4, nullptr}};
    for (const auto& [position, tag] : cases) {
        ListItem* item = list.GetAt(position);
        if (tag == nullptr) {
            EXPECT_EQ(item, nullptr) << position;
        } else {
            // ASSERT stops here on null, because the next check reads through the pointer.
            ASSERT_NE(item, nullptr) << position;
            EXPECT_EQ(TagOf(item), *tag) << position;
        }
    }
}

TEST(LinkedListTest, MovesItemsOneStepTowardAnEnd) {
    LinkedList list = ListOf("abc");
    // An item already at the end it should move toward stays put, and the call returns false.
    EXPECT_FALSE(list.MoveTowardHead(list.GetFirst()));
    EXPECT_FALSE(list.MoveTowardTail(list.GetLast()));
    EXPECT_EQ(Tags(list), "abc");

    EXPECT_TRUE(list.MoveTowardHead(list.GetAt(2)));
    EXPECT_EQ(Tags(list), "bac");
    // Positions are looked up afresh after each move: the order is now "bac", so position 2 holds
    // a, which changes places with c.
    EXPECT_TRUE(list.MoveTowardTail(list.GetAt(2)));
    EXPECT_EQ(Tags(list), "bca");
    EXPECT_TRUE(list.MoveTowardHead(list.GetLast()));
    EXPECT_EQ(Tags(list), "bac");
}

TEST(LinkedListTest, SortIsStable) {
    LinkedList list;
    list.AddTail(Item('a', 2));
    list.AddTail(Item('x', 1));
    list.AddTail(Item('b', 2));
    auto byKey = [](const ListItem& a, const ListItem& b) {
        return static_cast<const KeyedItem&>(a).key < static_cast<const KeyedItem&>(b).key;
    };
    list.Sort(byKey);
    // a and b share key 2 and keep their order behind x, which has key 1.
    EXPECT_EQ(Tags(list), "xab");

    // Many equal keys across uneven runs, checked against the standard stable sort.
    std::mt19937 random(7);
    LinkedList large;
    std::vector<std::pair<int, char>> expected;
    for (int i = 0; i < 1001; ++i) {
        int key = static_cast<int>(random() % 10);
        // Tags run from '!' (33) to 'z' (122) and then repeat, so they stay printable in a failure
        // message. Ten keys over 1001 items put many equal keys side by side.
        char tag = static_cast<char>('!' + i % 90);
        large.AddTail(Item(tag, key));
        expected.emplace_back(key, tag);
    }
    large.Sort(byKey);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string expectedTags;
    for (const auto& entry : expected) {
        expectedTags += entry.second;
    }
    EXPECT_EQ(Tags(large), expectedTags);
}

TEST(LinkedListTest, SortSurvivesAFaultyComparison) {
    std::string destroyed;
    LinkedList list = ListOf("dcbae", &destroyed);
    int calls = 0;
    // The counter is captured by reference, so it keeps counting even if the comparison object is
    // copied.
    auto throwsLate = [&calls](const ListItem& a, const ListItem& b) {
        if (++calls == 5) {
            throw std::runtime_error("compare");
        }
        return TagOf(&a) < TagOf(&b);
    };
    EXPECT_THROW(list.Sort(throwsLate), std::runtime_error);
    // The exception leaves the list complete and in its old order.
    EXPECT_EQ(Tags(list), "dcbae");

    // Claiming "less" in both directions defines no order, so only the set of items can be
    // checked, which is why the tags are sorted first.
    list.Sort([](const ListItem&, const ListItem&) { return true; });
    std::string tags = Tags(list);
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, "abcde");

    list.Clear();
    std::sort(destroyed.begin(), destroyed.end());
    // Exactly one letter per item shows that neither sort lost an item or had it deleted twice.
    EXPECT_EQ(destroyed, "abcde");
}

TEST(LinkedListTest, DeletesEachItemOnceInListOrder) {
    std::string destroyed;
    {
        LinkedList list = ListOf("abc", &destroyed);
        list.Clear();
        EXPECT_EQ(destroyed, "abc");
        EXPECT_EQ(Tags(list), "");
        list.AddTail(Item('x', 0, &destroyed));
        list.AddTail(Item('y', 0, &destroyed));
        // The move empties the source, so when both lists go out of scope x and y are deleted
        // once, by moved.
        LinkedList moved = std::move(list);
        EXPECT_EQ(Tags(list), "");
        EXPECT_EQ(Tags(moved), "xy");
    }
    EXPECT_EQ(destroyed, "abcxy");
}

TEST(LinkedListTest, MovesAllItemsInOrder) {
    std::string destroyed;
    LinkedList target = ListOf("ab", &destroyed);
    LinkedList source = ListOf("cd", &destroyed);
    // The items join at the tail of the target, so c and d follow a and b.
    source.MoveAllTo(target);
    EXPECT_EQ(Tags(source), "");
    EXPECT_EQ(Tags(target), "abcd");

    LinkedList empty;
    empty.TakeAll(target);
    EXPECT_EQ(Tags(empty), "abcd");
    // Moving a list into itself must neither lose nor repeat items.
    empty.MoveAllTo(empty);
    EXPECT_EQ(Tags(empty), "abcd");
    target.TakeAll(source);
    EXPECT_EQ(Tags(target), "");
    // Moving between lists passes ownership on and deletes nothing.
    EXPECT_EQ(destroyed, "");
}

// An element whose ListItem part is its second base, after an interface of its own.
struct Shape {
    virtual ~Shape() = default;
    virtual char Name() const = 0;
};

// The ListItem part does not share its address with the Shape part in front of it, so going
// between Square and ListItem pointers takes an adjusting cast; reinterpreting the pointer would
// reach the wrong part.
struct Square : Shape, ListItem {
    Square(char name, std::string* destroyed) : name(name), destroyed(destroyed) {}
    ~Square() override { *destroyed += name; }
    char Name() const override { return name; }
    char name;
    std::string* destroyed;
};

TEST(LinkedListTest, ForwardsObjectsWhoseListItemIsNotTheFirstBase) {
    std::string destroyed;
    {
        LinkedList list;
        Square* p = list.AppendObject(std::make_unique<Square>('p', &destroyed));
        list.AppendObject(std::make_unique<Square>('q', &destroyed));
        list.AppendObject(std::make_unique<Square>('r', &destroyed));
        EXPECT_EQ(list.AppendObject(std::unique_ptr<Square>()), nullptr);
        EXPECT_EQ(list.GetFirstObject<Square>(), p);

        std::string names;
        for (Square* s = list.GetFirstObject<Square>(); s != nullptr;
             s = LinkedList::GetNextObject(s)) {
            names += s->Name();
        }
        EXPECT_EQ(names, "pqr");

        std::unique_ptr<Square> q = list.RemoveObject(LinkedList::GetNextObject(p));
        EXPECT_EQ(q->Name(), 'q');
        EXPECT_EQ(list.GetCount(), 2);
        // The type is spelled out because it cannot be deduced from nullptr.
        EXPECT_EQ(list.RemoveObject<Square>(nullptr), nullptr);
        // Deletes q while the list still holds p and r, so the record starts with q and the list
        // adds the others in its order.
        q.reset();
        EXPECT_EQ(destroyed, "q");
    }
    // Deleted through the ListItem part, which must reach each whole object.
    EXPECT_EQ(destroyed, "qpr");
}

}  // namespace
