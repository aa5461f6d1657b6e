/*
 * Exercises an in-memory store in which pools, objects and fields are looked up by name or by
 * numeric id. The fixture gives each test a fresh store and thin helpers that turn the store's
 * string lists and child chains into vectors, so whole contents and their order can be compared.
 * Pools and objects draw ids from one counter, and many expected numbers follow from the order in
 * which a test creates them. Creating, moving, copying and deleting are checked through the
 * resulting child lists and id lookups. Separate tests cover the lock with a second thread, the id
 * index with thousands of objects, and a very deep tree.
 */
#include "datastores/objects/ObjectStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datastores/objects/FieldGroupLink.h"
#include "support/BlockedThread.h"

namespace {

// Copies by length, so the result doesn't depend on where a terminator stands. The downcast relies
// on the list holding TextItem entries.
std::vector<std::string> Lines(const StringList& list) {
    std::vector<std::string> lines;
    for (ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        const TextString& text = static_cast<TextItem*>(item)->text;
        lines.emplace_back(text.GetText(), text.GetLength());
    }
    return lines;
}

// An empty string still adds a line: {""} gives a list of one item, while {} gives an empty list.
StringList MakeLines(const std::vector<std::string>& lines) {
    StringList list;
    for (const std::string& line : lines) {
        list.AddString(line.c_str());
    }
    return list;
}

std::string Id(int32_t id) {
    return std::to_string(id);
}

// GoogleTest builds a new fixture object for each test, so the id counter starts over: the first
// pool gets 2 and the first object in it gets 3.
class ObjectStoreTest : public ::testing::Test {
protected:
    // Parent 0 puts the object at the top of the pool. With the default null text the object
    // starts without a field, whereas "" as text creates a field that holds one empty line.
    int32_t Create(const char* pool, int32_t parent = 0, const char* field = "",
                   const char* text = nullptr) {
        return store.CreateObject(pool, parent, field, text, nullptr);
    }
    // The id may be that of a pool or of an object, but it must exist, because the lookup result
    // is dereferenced at once. Ids are returned as text in sibling order.
    std::vector<std::string> Children(int32_t id) {
        std::vector<std::string> ids;
        for (StoreObject* child = store.FindObject(id)->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            ids.push_back(Id(child->GetId()));
        }
        return ids;
    }
    // The lines replace what the list held.
    std::vector<std::string> Field(int32_t id, const char* name) {
        StringList lines = MakeLines({"stale"});
        store.GetFieldLines(id, name, lines);
        return Lines(lines);
    }

    ObjectStore store;
};

TEST_F(ObjectStoreTest, GivesIdsFromTwoAndFindsPoolsAndFieldsWithoutCase) {
    ObjectPool* pool = store.GetOrCreatePool("abc");
    EXPECT_EQ(pool->GetId(), 2);
    // "ABC" finds the pool "abc", so no id is spent on a second pool. If case counted, the new
    // pool would take 3 and the object 4.
    EXPECT_EQ(Create("ABC"), 3);
    EXPECT_EQ(store.FindPool("ABC"), pool);
    EXPECT_EQ(store.FindObject(2), pool);
    EXPECT_FALSE(store.ObjectExists(1));

    store.SetFieldValue(3, "Name", "x", nullptr, true, 0);
    EXPECT_EQ(store.FindObject(3)->FindField("NAME"), store.FindObject(3)->FindField("name"));

    // The empty name is a valid pool name: asking for it twice gives the same pool, and it is
    // listed after "abc" in order of creation.
    ObjectPool* unnamed = store.GetOrCreatePool("");
    EXPECT_EQ(store.GetOrCreatePool(""), unnamed);
    StringList names = MakeLines({"stale"});
    store.GetPoolNames(names);
    EXPECT_EQ(Lines(names), (std::vector<std::string>{"abc", ""}));
}

TEST_F(ObjectStoreTest, WrapsAfterTheHighestIdAndReusesFreeIdsInRisingOrder) {
    Create("p");  // pool 2, object 3
    // The next id is one above the counter, so this setting yields the highest id and the
    // following request has to wrap.
    store.SetIdCounter(ObjectStore::kHighestId - 1);
    EXPECT_EQ(store.NextObjectId(), ObjectStore::kHighestId);
    EXPECT_EQ(Create("p"), 1);  // the wrap: 1 is free
    EXPECT_EQ(Create("p"), 4);  // 2 and 3 are taken
    store.DeleteObject(3, false, nullptr, nullptr);
    // The counter runs on upward; the freed id waits for the next round.
    EXPECT_EQ(store.NextObjectId(), 5);
    // Drawing an id doesn't reserve it. The highest id was drawn above but given to no object, so
    // it comes out again; after the wrap 1 and 2 are still in use and the freed 3 is the first
    // gap.
    store.SetIdCounter(ObjectStore::kHighestId);
    EXPECT_EQ(store.NextObjectId(), ObjectStore::kHighestId);
    EXPECT_EQ(store.NextObjectId(), 3);
}

TEST_F(ObjectStoreTest, FieldTextJoinsLinesWithBlanks) {
    const int32_t id = Create("p");
    // The cast binds the temporary list to a const reference so that its address can be taken. The
    // list lives until the end of this statement, long enough for the call but not for later use.
    store.SetFieldValue(id, "f", nullptr, &(const StringList&)MakeLines({"a", "", "b"}), true, 0);
    TextString text;
    store.GetFieldText(id, "f", text);
    // The empty middle line still gets its separator: "a", blank, nothing, blank, "b" gives two
    // blanks. In the second case below, a leading empty line adds no blank.
    EXPECT_STREQ(text.GetText(), "a  b");
    store.SetFieldValue(id, "f", nullptr, &(const StringList&)MakeLines({"", "b"}), true, 0);
    store.GetFieldText(id, "f", text);
    EXPECT_STREQ(text.GetText(), "b");

    // A field counts as empty with no line or with one empty line. A second empty line makes it
    // non-empty, although it still has no visible text.
    ObjectField field("x");
    EXPECT_TRUE(field.IsEmpty());
    field.AddLine("");
    EXPECT_TRUE(field.IsEmpty());
    field.AddLine("");
    EXPECT_FALSE(field.IsEmpty());
}

TEST_F(ObjectStoreTest, CreateSetsTheFieldAndSetFieldValueReplacesOrAppends) {
    const int32_t pool = store.GetOrCreatePool("p")->GetId();
    const int32_t parent = Create("p");
    // The parent decides where the object goes and the pool name "other" is passed over: the child
    // ends up in pool "p".
    const int32_t child = Create("other", parent, "f", "");
    EXPECT_EQ(store.ParentObjectId(child), parent);
    // An object at the top of a pool reports parent 0, not the id of its pool, and so does the
    // pool itself.
    EXPECT_EQ(store.ParentObjectId(parent), 0);
    EXPECT_EQ(store.ParentObjectId(pool), 0);
    EXPECT_STREQ(store.PoolNameOf(child).GetText(), "p");
    EXPECT_EQ(Field(child, "f"), (std::vector<std::string>{""}));

    // With the fifth argument false the text is added after the existing empty line; with true, as
    // further down, the new lines replace both.
    store.SetFieldValue(child, "f", "a", nullptr, false, 0);
    EXPECT_EQ(Field(child, "f"), (std::vector<std::string>{"", "a"}));
    StringList lines = MakeLines({"x", "y"});
    store.SetFieldValue(child, "f", nullptr, &lines, true, 0);
    EXPECT_EQ(Field(child, "f"), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(store.SetFieldValue(999, "f", "a", nullptr, true, 0));
}

// A group link that vetoes updates and counts the notices it receives, so that a test can see what
// the store tells a group.
class RefusingGroup : public FieldGroupLink {
public:
    bool CanUpdate(ObjectField&) override { return false; }
    void FieldChanged(ObjectField&) override { ++changes; }
    void RemoveEntryFor(ObjectField&) override { ++removals; }
    void Detach() override {}

    int changes = 0;
    int removals = 0;
};

TEST_F(ObjectStoreTest, AGroupThatRefusesKeepsTheFieldAndHearsOfItsEnd) {
    // The old text has to be set before the link is attached, since the group would refuse it
    // afterwards.
    const int32_t id = Create("p", 0, "f", "old");
    RefusingGroup group;
    store.GetOrCreateObjectField(id, "f")->SetGroupLink(&group, ObjectField::kEntryField);
    EXPECT_FALSE(store.SetFieldValue(id, "f", "new", nullptr, true, 0));
    EXPECT_EQ(Field(id, "f"), (std::vector<std::string>{"old"}));
    // The field refers to a local group that dies before the fixture's store. Deleting the object
    // here ends the field while the group is still alive to receive the notice.
    store.DeleteObject(id, false, nullptr, nullptr);
    EXPECT_EQ(group.removals, 1);
}

TEST_F(ObjectStoreTest, DeletesContentsSelectedByTheTrimmedSingleLineOfAField) {
    const int32_t parent = Create("p");
    const int32_t twoLines = Create("p", parent);
    // Both lines equal the text searched for, yet a field with two lines isn't selected by it.
    StringList lines = MakeLines({"v", "v"});
    store.SetFieldValue(twoLines, "f", nullptr, &lines, true, 0);
    // The comparison trims blanks and ignores case, so "  V " is selected by "v".
    const int32_t matching = Create("p", parent, "f", "  V ");
    const int32_t other = Create("p", parent, "f", "w");
    const int32_t without = Create("p", parent);

    store.DeleteObject(parent, true, "f", "v");
    EXPECT_EQ(Children(parent), (std::vector<std::string>{Id(twoLines), Id(other), Id(without)}));
    // Empty text also selects a child that lacks the field, which removes the last of the four. An
    // empty field name, as in the next call, selects every child. The parent survives because the
    // second argument limits the deletion to its contents.
    store.DeleteObject(parent, true, "f", "");
    EXPECT_EQ(Children(parent), (std::vector<std::string>{Id(twoLines), Id(other)}));
    store.DeleteObject(parent, true, "", "");
    EXPECT_TRUE(Children(parent).empty());
    EXPECT_FALSE(store.ObjectExists(matching));
}

TEST_F(ObjectStoreTest, DeletingAPoolByIdRemovesItFromThePoolList) {
    const int32_t object = Create("p");
    // A pool's id is accepted like an object's. The pool's objects go with it, and its name
    // disappears from the list.
    store.DeleteObject(store.FindPool("p")->GetId(), false, nullptr, nullptr);
    EXPECT_EQ(store.FindPool("p"), nullptr);
    EXPECT_FALSE(store.ObjectExists(object));
    StringList names;
    store.GetPoolNames(names);
    EXPECT_TRUE(Lines(names).empty());
}

TEST_F(ObjectStoreTest, RenamingOntoAnotherNameLeavesTwoPoolsAndFindsTheEarlier) {
    ObjectPool* first = store.GetOrCreatePool("a");
    store.GetOrCreatePool("b");
    // Renaming doesn't merge pools or reject a taken name. The two names now differ only in case,
    // so a lookup fits both and returns the pool created first.
    store.RenamePool("b", "A");
    EXPECT_EQ(store.FindPool("a"), first);
}

TEST_F(ObjectStoreTest, MovesKeepIdsAndRefuseCycles) {
    const int32_t a = Create("p");
    const int32_t b = Create("p");
    const int32_t c = Create("p");
    const int32_t inner = Create("p", a);
    const int32_t pool = store.FindPool("p")->GetId();

    // Accepting any of these five moves would create a cycle or misplace a pool. They are ignored
    // without an error, so the unchanged order below is the evidence.
    store.MoveObjectUnder(a, inner);  // into its own subtree: refused
    store.MoveObjectUnder(a, a);
    store.MoveObjectUnder(pool, b);  // a pool has no place under an object
    store.MoveObjectBefore(a, a);
    store.MoveObjectBefore(a, inner);
    EXPECT_EQ(Children(pool), (std::vector<std::string>{Id(a), Id(b), Id(c)}));
    EXPECT_EQ(store.ParentObjectId(inner), a);

    // Starting from a, b, c, the first move gives b, c, a and the second lifts c over b, giving c,
    // b, a.
    store.MoveObjectLast(a);
    store.MoveObjectUp(c);
    EXPECT_EQ(Children(pool), (std::vector<std::string>{Id(c), Id(b), Id(a)}));
    // The target's parent becomes the new parent: inner leaves a and becomes a direct child of the
    // pool, just ahead of b.
    store.MoveObjectBefore(inner, b);
    EXPECT_EQ(Children(pool), (std::vector<std::string>{Id(c), Id(inner), Id(b), Id(a)}));
    store.MoveObjectToPool(b, "q");
    EXPECT_STREQ(store.PoolNameOf(b).GetText(), "q");

    // Moving children under their own parent or into a child's subtree does not loop.
    const int32_t x = Create("p", a);
    // The empty field name selects every child. In the second call a is an ancestor of x and has
    // to stay, while c and inner go under x in their old order.
    store.MoveChildrenUnder(pool, "", "", pool);
    store.MoveChildrenUnder(pool, "", "", x);
    EXPECT_EQ(Children(pool), (std::vector<std::string>{Id(a)}));
    EXPECT_EQ(Children(x), (std::vector<std::string>{Id(c), Id(inner)}));
}

TEST_F(ObjectStoreTest, MovesChildrenSelectedByExactFirstLine) {
    const int32_t parent = Create("p");
    const int32_t upper = Create("p", parent, "f", "V");
    const int32_t exact = Create("p", parent, "f", "v");
    const int32_t without = Create("p", parent);
    // Unlike the selection for deleting, this one respects case, so "V" stays behind. The target
    // pool doesn't have to exist: the move creates "q".
    store.MoveChildrenToPool(parent, "f", "v", "q");
    EXPECT_EQ(Children(store.FindPool("q")->GetId()), (std::vector<std::string>{Id(exact)}));
    // The child without the field is selected by empty text and lands at the top of "q", hence its
    // parent id of 0 below.
    store.MoveChildrenToPool(parent, "f", "", "q");
    EXPECT_EQ(Children(parent), (std::vector<std::string>{Id(upper)}));
    EXPECT_EQ(store.ParentObjectId(without), 0);
}

TEST_F(ObjectStoreTest, CopiesGetNewIdsAndTheCopyOfANestedObjectGoesToTheTop) {
    const int32_t top = Create("p");
    const int32_t nested = Create("p", top, "f", "a");
    const int32_t leaf = Create("p", nested, "g", "b");
    StringList result;
    // The result list receives the id of the copy as text. It is cleared first, so copying an
    // unknown id, as at the end of this test, leaves it empty.
    store.CopyObject(nested, result, "");
    ASSERT_EQ(Lines(result).size(), 1u);
    const int32_t copy = std::stoi(Lines(result)[0]);
    EXPECT_NE(copy, nested);
    EXPECT_EQ(store.ParentObjectId(copy), 0);
    EXPECT_EQ(Field(copy, "f"), (std::vector<std::string>{"a"}));
    ASSERT_EQ(Children(copy).size(), 1u);
    const int32_t leafCopy = std::stoi(Children(copy)[0]);
    EXPECT_NE(leafCopy, leaf);
    EXPECT_EQ(Field(leafCopy, "g"), (std::vector<std::string>{"b"}));

    store.CopyObject(12345, result, "");
    EXPECT_TRUE(Lines(result).empty());
}

TEST_F(ObjectStoreTest, CopyingAPoolOntoItselfOrAnObjectIntoItselfEnds) {
    const int32_t a = Create("p", 0, "f", "1");
    Create("p", a);
    // Source and target are the same child list. A copy that kept following the list while
    // appending to it would go on forever; the expected outcome is one copy, placed after the
    // original and with its own child.
    store.CopyPool("p", "p");
    const int32_t pool = store.FindPool("p")->GetId();
    ASSERT_EQ(Children(pool).size(), 2u);
    EXPECT_EQ(Children(std::stoi(Children(pool)[1])).size(), 1u);

    StoreObject* object = store.FindObject(a);
    // The object is both the model and the new parent. The copy holds just the one child that
    // existed before the call, not a copy of itself, while the object now has its old child and
    // the copy.
    StoreObject* copy = object->CreateChild(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Field(copy->GetId(), "f"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(copy->GetChildCount(), 1);
    EXPECT_EQ(object->GetChildCount(), 2);
}

TEST_F(ObjectStoreTest, ChangeMarkingHandsFileRecordsToThePool) {
    const int32_t id = Create("p");
    StoreObject* object = store.FindObject(id);
    object->SetFileObjectId(7);
    // Any change of content makes the object give up its file id: 7 becomes 0 here and turns up in
    // the pool's list of deleted file ids.
    store.SetFieldValue(id, "f", "x", nullptr, true, 0);
    EXPECT_EQ(object->GetFileObjectId(), 0);
    EXPECT_EQ(store.FindPool("p")->GetDeletedFileIds(), (std::vector<int32_t>{7}));
}

TEST_F(ObjectStoreTest, FindsByAFieldPairPastChildrenOfOtherKinds) {
    Create("p");
    Create("p", 0, "k", "b");
    Create("p", 0, "k", "A");
    const int32_t match = Create("p", 0, "k", "a");
    store.SetFieldValue(match, "n", "x", nullptr, true, 0);
    // The pool has id 2, so match is 6 and match - 1 is 5, the child with "A". It passes the first
    // pair because case is ignored, but fails the second, and the search has to go on to 6.
    store.SetFieldValue(match - 1, "n", "y", nullptr, true, 0);
    EXPECT_EQ(store.FindObjectByFieldPair("p", 0, "K", "a", "N", "X"), match);
    EXPECT_EQ(store.FindObjectByFieldPair("p", 0, "k", "a", "n", "z"), 0);
    // A missing field matches no text, not even an empty one.
    EXPECT_EQ(store.FindObjectByFieldPair("p", 0, "k", "b", "n", ""), 0);

    // Without a pool name the children of the object with the id are searched.
    const int32_t child = Create("p", match, "k", "a");
    store.SetFieldValue(child, "n", "x", nullptr, true, 0);
    EXPECT_EQ(store.FindObjectByFieldPair(nullptr, match, "k", "a", "n", "x"), child);
    // An empty pool name selects the search by id just as null does. An unknown id gives 0 rather
    // than an error.
    EXPECT_EQ(store.FindObjectByFieldPair("", 12345, "k", "a", "n", "x"), 0);
}

TEST_F(ObjectStoreTest, ReadsIdsFromTextWithBlanksSignsAndClamping) {
    // Leading blanks and tabs are skipped, one sign may stand directly before the digits, and
    // reading stops at the first other character. "- 7" therefore gives 0. Values beyond 32 bits
    // are clamped to the nearer limit, while the two limits themselves are read exactly.
    const struct {
        const char* text;
        int32_t id;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {" \t42x", 42},
        {"+7", 7},
        {"-7", -7},
        {"- 7", 0},
        {"2147483647", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-21474836470", INT32_MIN},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ObjectStore::IdFromText(test.text), test.id)
            << (test.text != nullptr ? test.text : "null");
    }
}

TEST_F(ObjectStoreTest, LimitsChildrenAndDeletesFieldsByPattern) {
    const int32_t parent = Create("p");
    for (int i = 0; i < 3; ++i) {
        Create("p", parent);
    }
    const std::string last = Children(parent).back();
    // Children are dropped from the front, so the one added last survives.
    store.FindObject(parent)->LimitChildCount(1);
    EXPECT_EQ(Children(parent), (std::vector<std::string>{last}));

    store.SetFieldValue(parent, "Pass1", "x", nullptr, true, 0);
    store.SetFieldValue(parent, "pass2", "x", nullptr, true, 0);
    store.SetFieldValue(parent, "user", "x", nullptr, true, 0);
    store.FindObject(parent)->DeleteFields("PASS*", true);
    StringList names = MakeLines({"stale"});
    store.GetFieldNames(parent, names);
    EXPECT_EQ(Lines(names), (std::vector<std::string>{"user"}));
}

TEST_F(ObjectStoreTest, TheLockExcludesASecondHolder) {
    store.Lock();
    // Zero means that the other thread hasn't yet reported its id, so the loop below doesn't ask
    // about it before then.
    std::atomic<pid_t> otherThread{0};
    std::atomic<bool> taken{false};
    std::thread other([&] {
        // Published before Lock, because this thread can't report anything while it is blocked
        // there.
        otherThread = CurrentThreadId();
        store.Lock();
        taken = true;
        store.Unlock();
    });
    // The other thread blocks in its Lock, unless the lock let it through.
    bool blocked = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!taken && !blocked && std::chrono::steady_clock::now() < deadline) {
        blocked = otherThread != 0 && IsThreadBlocked(otherThread);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // These are EXPECT and not ASSERT checks: returning early would destroy a joinable thread,
    // which terminates the program. The unlock must also come before the join, or both threads
    // would wait forever.
    EXPECT_FALSE(taken);
    EXPECT_TRUE(blocked);
    store.Unlock();
    other.join();
    EXPECT_TRUE(taken);
}

// Thousands of objects, many sharing a chain of the id index: each id finds its own object
// after deletes, moves and copies (a copy is first made aside under id 0), and none after it
// is gone.
TEST_F(ObjectStoreTest, EveryIdFindsItsObjectAfterDeletesMovesAndCopies) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 3000; ++i) {
        // Builds chains of three: indexes 0, 3, 6 and so on are at the top, and the next two each
        // hang under the one before.
        ids.push_back(Create("p", i % 3 == 0 ? 0 : ids[static_cast<size_t>(i - 1)]));
    }
    for (size_t i = 0; i < ids.size(); i += 7) {
        // Index 14 is a leaf under 12 and 13. Moving it to "q" keeps it alive when 12 is deleted
        // below and when pool "p" goes at the end.
        store.MoveObjectToPool(ids[i], "q");
    }
    StoreObject* copied = store.FindObject(ids[4]);
    ASSERT_NE(copied->CreateChild(copied), nullptr);
    std::vector<int32_t> deleted;
    for (size_t i = 2; i < ids.size(); i += 5) {
        if (store.ObjectExists(ids[i])) {
            store.DeleteObject(ids[i], false, nullptr, nullptr);
            deleted.push_back(ids[i]);
        }
    }
    // Deleting an object takes its subtree along: index 8 goes with 7 without being in the deleted
    // list. A null result is therefore acceptable here, but a result with a different id is not.
    for (const int32_t id : ids) {
        const StoreObject* object = store.FindObject(id);
        if (object != nullptr) {
            EXPECT_EQ(object->GetId(), id);
        }
    }
    for (const int32_t id : deleted) {
        EXPECT_FALSE(store.ObjectExists(id)) << id;
    }
    EXPECT_STREQ(store.PoolNameOf(ids[14]).GetText(), "q");
    // Copies carry id 0 while they are being made, so finding something here would mean that one
    // had stayed in the index.
    EXPECT_EQ(store.FindObject(0), nullptr);
    store.DeletePool("p");
    EXPECT_FALSE(store.ObjectExists(ids[4]));
    EXPECT_TRUE(store.ObjectExists(ids[14]));
}

TEST_F(ObjectStoreTest, ADeepTreeIsDestroyedWithoutRecursion) {
    StoreObject* deepest = store.FindObject(Create("p"));
    for (int i = 0; i < 200000; ++i) {
        // AppendChild takes ownership and returns the new child, so each pass goes one level
        // deeper. Destroying 200001 levels by recursion would need a stack frame or more for each
        // and overflow the stack.
        deepest = deepest->AppendChild(
            std::make_unique<StoreObject>(store.NextObjectId(), store.GetIdIndex()));
    }
    // Read now, because deleting the pools frees the object. The null name below doesn't stand for
    // the pool with the empty name: pool "p" is deleted by it.
    const int32_t id = deepest->GetId();
    store.DeletePool(nullptr);
    EXPECT_FALSE(store.ObjectExists(id));
}

}  // namespace
