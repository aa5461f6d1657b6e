/*
 * Checks the queries of an ObjectStore: listing, finding, path lookup, sorting, comparing,
 * stepping between siblings and counting. Each test builds a small tree of objects in named pools,
 * keeps the ids as strings, runs a query and compares the ids or lines it gives, order included.
 * Several tests reuse one result list for call after call, so they also rely on every query
 * replacing what the previous one left there. Much of the test data probes the edges: a missing
 * field, a field without lines, an empty line and a repeated line, which the queries do not all
 * treat alike.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datastores/objects/ObjectStore.h"

namespace {

using Ids = std::vector<std::string>;

// Copies the texts out of the list, so the copy stays valid when the list is filled again. The
// cast is unchecked: every item in the list must be a TextItem.
Ids Lines(const StringList& list) {
    Ids lines;
    for (ListItem* item = list.GetFirst(); item != nullptr; item = item->GetNext()) {
        lines.emplace_back(static_cast<TextItem*>(item)->GetText());
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so each starts with its own store and result
// list, and ids never carry over from one test to the next.
class ObjectQueriesTest : public ::testing::Test {
protected:
    // A new object with fields given as name, line, name, line...; a name twice adds a line.
    std::string Make(const char* pool, int32_t parent, const std::vector<const char*>& fields) {
        const int32_t id = store.CreateObject(pool, parent, "", nullptr, nullptr);
        // Fields go in one line at a time, in the order given, so {"f", "x", "f", "y"} leaves f
        // with two lines. The bound i + 1 keeps the pair within the vector; a last name without a
        // line is ignored.
        for (size_t i = 0; i + 1 < fields.size(); i += 2) {
            store.SetFieldValue(id, fields[i], fields[i + 1], nullptr, false, 0);
        }
        // Query results hold ids as text, so returning text lets tests compare directly; N turns
        // it back into a number for calls that need one.
        return std::to_string(id);
    }
    static int32_t N(const std::string& id) { return std::stoi(id); }
    // Walks the sibling links themselves rather than using a query, so the sort tests see the real
    // order in the tree. The id must exist, since the found object is used without a check.
    Ids Children(const std::string& id) {
        Ids ids;
        for (StoreObject* child = store.FindObject(N(id))->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            ids.push_back(std::to_string(child->GetId()));
        }
        return ids;
    }

    ObjectStore store;
    StringList result;
};

TEST_F(ObjectQueriesTest, GetObjectsComparesTheSingleFirstLineWithoutCase) {
    const std::string blank = Make("p", 0, {"f", ""});
    const std::string noLines = Make("p", 0, {});
    // Creates the field without any line, which differs both from one empty line and from having
    // no field.
    store.FindObject(N(noLines))->GetOrCreateField("F");
    const std::string without = Make("p", 0, {});
    const std::string abc = Make("p", 0, {"f", "Abc"});
    Make("p", 0, {"f", "abc", "f", "abc"});
    const std::string nested = Make("p", N(without), {"f", "ABC"});

    // An empty value matches an empty line and a field without lines, but not the object that
    // lacks the field. The spaces around the field name do not count.
    store.GetObjects("p", 0, result, " f ", "", false, false, false);
    EXPECT_EQ(Lines(result), (Ids{blank, noLines}));
    store.GetObjects("p", 0, result, "f", " abc ", true, false, false);
    EXPECT_EQ(Lines(result), (Ids{abc}));
    // The pattern now also reaches below the top level. The nested object comes first because its
    // parent was created before abc, and the object with two equal lines is still left out.
    store.GetObjects("p", 0, result, "f", "A?C", false, true, true);
    EXPECT_EQ(Lines(result), (Ids{nested, abc}));
    store.GetObjects(nullptr, N(without), result, "", "", false, false, false);
    EXPECT_EQ(Lines(result), (Ids{nested}));
    // An unknown pool must empty the list, which still holds the nested id from the call before.
    store.GetObjects("none", 0, result, "", "", false, false, false);
    EXPECT_TRUE(Lines(result).empty());
}

TEST_F(ObjectQueriesTest, FindSearchesEveryLineDepthFirstFromThePoolItself) {
    const int32_t pool = store.GetOrCreatePool("p")->GetId();
    store.SetFieldValue(pool, "f", "*", nullptr, true, 0);
    const std::string a = Make("p", 0, {"f", "x", "f", "Star", "kind", "x1"});
    const std::string child = Make("p", N(a), {"g", "star", "kind", "k2"});
    const std::string b = Make("p", 0, {"f", ""});

    // Without the pattern flag the star is an ordinary character, so only the pool's own line "*"
    // matches. With the flag, in the next call, it matches any line, even the empty one of b.
    store.FindObjects("f", "*", result, false, "", "", false, "", "", nullptr);
    EXPECT_EQ(Lines(result), (Ids{std::to_string(pool)}));
    store.FindObjects("f", "*", result, false, "p", "", true, "", "", nullptr);
    EXPECT_EQ(Lines(result), (Ids{std::to_string(pool), a, b}));
    store.FindObjects("f", "star", result, true, "", a.c_str(), false, "", "", nullptr);
    EXPECT_EQ(Lines(result), (Ids{a}));
    StringList names;
    names.AddString(" f ");
    names.AddString("");
    names.AddString("g");
    // The semicolon separates alternative patterns, and each name in the list is tried: the first
    // object matches S* through its second f line, the child through g. The pool's "*" fits
    // neither pattern.
    store.FindObjects("", "q*;S*", result, true, "", "", true, "", "", &names);
    EXPECT_EQ(Lines(result), (Ids{a, child}));
    // Objects that fail the check are skipped, their children still searched.
    store.FindObjects("", "star", result, true, "p", "", false, "kind", "K*", &names);
    EXPECT_EQ(Lines(result), (Ids{child}));
}

// A find asked twice of the same pool and field reads an index from the second time on; every
// kind of change of the store must be seen by the next find.
TEST_F(ObjectQueriesTest, RepeatedFindsSeeEveryChangeOfTheStore) {
    const std::string a = Make("p", 0, {"k", "1"});
    const std::string c = Make("p", N(a), {"k", "2", "kind", "x"});
    const std::string b = Make("p", 0, {"k", "2", "k", "2"});
    const std::string d = Make("p", 0, {"K", "", "kind", "y"});
    Make("q", 0, {"k", "2"});
    // Asks three times and requires equal answers, so the first search and the later indexed ones
    // check each other. The check value is always "x"; with an empty check name it has no effect.
    const auto find = [&](const char* field, const char* value, const char* check) {
        Ids first;
        for (int round = 0; round < 3; ++round) {
            store.FindObjects(field, value, result, false, "p", "", false, check, "x", nullptr);
            if (round == 0) {
                first = Lines(result);
            } else {
                EXPECT_EQ(Lines(result), first) << field << "=" << value << " round " << round;
            }
        }
        return first;
    };
    // The child c comes before b because the search goes depth first, and b is listed once
    // although two of its lines match. The object in pool q stays out.
    EXPECT_EQ(find("k", "2", ""), (Ids{c, b}));
    EXPECT_EQ(find("K", "", ""), (Ids{d}));
    EXPECT_EQ(find("k", "2", "kind"), (Ids{c}));
    EXPECT_TRUE(find("k", "3", "").empty());

    // The index of the second and third round is in use when the change comes.
    const auto findAfter = [&](const std::function<void()>& change) {
        find("k", "2", "");
        change();
        return find("k", "2", "");
    };
    EXPECT_EQ(findAfter([&] { store.SetFieldValue(N(a), "k", "2", nullptr, false, 0); }),
              (Ids{a, c, b}));
    EXPECT_EQ(findAfter([&] { store.SetFieldValue(N(b), "k", "3", nullptr, true, 0); }),
              (Ids{a, c}));
    // The ids stay the same here, but c moves from below a to the end of the pool's top level,
    // which the next three moves depend on.
    EXPECT_EQ(findAfter([&] { store.MoveObjectToPool(N(c), "p"); }), (Ids{a, c}));
    EXPECT_EQ(findAfter([&] { store.MoveObjectFirst(N(c)); }), (Ids{c, a}));
    EXPECT_EQ(findAfter([&] { store.MoveObjectDown(N(c)); }), (Ids{a, c}));
    EXPECT_EQ(findAfter([&] { store.MoveObjectUp(N(c)); }), (Ids{c, a}));
    // This change goes through the object instead of a store call, as does the last one below, and
    // the next find must notice it all the same.
    EXPECT_EQ(findAfter([&] { store.FindObject(N(a))->DeleteFields("K", false); }), (Ids{c}));
    std::string e;
    const Ids withNew = findAfter([&] { e = Make("p", N(d), {"k", "2"}); });
    EXPECT_EQ(withNew, (Ids{c, e}));
    EXPECT_EQ(findAfter([&] { store.DeleteObject(N(c), false, "", ""); }), (Ids{e}));
    StoreObject* made = store.FindObject(N(e));
    EXPECT_TRUE(findAfter([&] { made->ClearFieldLines(*made->FindField("k")); }).empty());
}

TEST_F(ObjectQueriesTest, LocateFollowsPathsLevelByLevel) {
    const std::string a = Make("p", 0, {"kind", "x"});
    const std::string b = Make("p", 0, {"kind", "y", "name", "say \"hi\""});
    const std::string c = Make("p", N(a), {"state", "Open"});
    const std::string d = Make("p", N(a), {"state", "open"});
    const std::string e = Make("p", N(a), {});
    // A field of two lines equals no value, not even its first line.
    const std::string f = Make("p", N(a), {"state", "open", "state", "open"});
    const std::string g = Make("p", N(a), {});
    store.FindObject(N(g))->GetOrCreateField("state");
    Make("q", 0, {"kind", "y"});
    const std::string q = std::to_string(store.FindPool("q")->GetFirstChild()->GetId());

    // Matching is exact in case: state=open finds d but not c with "Open". An empty value takes
    // both e, which lacks the field, and g, whose field has no lines. A trailing slash lists the
    // children of what was matched, a path without a pool covers all pools, a doubled quote inside
    // quotes stands for one, and a missing closing quote is accepted. A step without an equals
    // sign finds nothing.
    const struct {
        const char* path;
        Ids ids;
    } cases[] = {
        {"POOL p", {a, b}},
        {"  pool p  ", {a, b}},
        {"POOLp/kind=x", {a}},
        {"/kind=y", {b, q}},
        {"/kind=y name=\"say \"\"hi\"\"\"", {b}},
        {"POOL p / kind = x / state=open", {d}},
        {"POOL p/kind=x/", {c, d, e, f, g}},
        {"POOL p/kind=x/state=", {e, g}},
        {"POOL p/kind=\"x", {a}},
        {"POOL p/kind=z/state=open", {}},
        {"POOL none", {}},
        {"POOL p/kind", {}},
        {"POOL p kind=x", {}},
    };
    for (const auto& test : cases) {
        store.LocateObjects(test.path, "", result);
        EXPECT_EQ(Lines(result), test.ids) << test.path;
    }
    // An id can stand in place of the pool as the start; alone it gives that object's children.
    store.LocateObjects(a.c_str(), "", result);
    EXPECT_EQ(Lines(result), (Ids{c, d, e, f, g}));
    store.LocateObjects((a + "/state=open").c_str(), "", result);
    EXPECT_EQ(Lines(result), (Ids{d}));
    // With a field name given, the result holds that field's text instead of ids.
    store.LocateObjects("POOL p/kind=y", "NAME", result);
    EXPECT_EQ(Lines(result), (Ids{"say \"hi\""}));
}

TEST_F(ObjectQueriesTest, SortIsStableByTextOrNumber) {
    const std::string parent = Make("p", 0, {});
    const std::string ten = Make("p", N(parent), {"k", "10"});
    const std::string nine = Make("p", N(parent), {"k", "9"});
    const std::string hundred = Make("p", N(parent), {"k", "100"});
    const std::string tenAgain = Make("p", N(parent), {"k", " +10"});

    // As text, "10" sorts before "100" and "100" before "9". As numbers, "10" and " +10" are equal
    // and keep their order of creation, also when descending, so a descending sort is not simply
    // the ascending one reversed.
    const struct {
        bool descending;
        bool numeric;
        Ids order;
    } cases[] = {
        {false, false, {tenAgain, ten, hundred, nine}},
        {false, true, {nine, ten, tenAgain, hundred}},
        {true, true, {hundred, ten, tenAgain, nine}},
    };
    for (const auto& test : cases) {
        // Back to the order of creation before each sort.
        for (const std::string& id : {ten, nine, hundred, tenAgain}) {
            // Moving each child to the end in turn leaves all four in creation order, whatever the
            // previous sort did.
            store.MoveObjectLast(N(id));
        }
        store.SortChildren(N(parent), "K", "", "", false, test.descending, test.numeric);
        EXPECT_EQ(Children(parent), test.order) << test.descending << test.numeric;
    }
}

TEST_F(ObjectQueriesTest, SortWithAFilterPutsTheSortedAfterOrBeforeTheOthers) {
    const std::string parent = Make("p", 0, {});
    const std::string b = Make("p", N(parent), {"k", "b", "sel", "Yes"});
    const std::string other = Make("p", N(parent), {"k", "a"});
    const std::string a = Make("p", N(parent), {"k", "A", "sel", "yes"});
    const std::string other2 = Make("p", N(parent), {"sel", "no"});
    // The filter ignores case and selects a and b. The two others keep their order among
    // themselves, and the fifth argument decides whether the sorted ones go after them or before.
    store.SortChildren(N(parent), "k", "sel", "YES", false, false, false);
    EXPECT_EQ(Children(parent), (Ids{other, other2, a, b}));
    store.SortChildren(N(parent), "k", "sel", "yes", true, true, false);
    EXPECT_EQ(Children(parent), (Ids{b, a, other, other2}));
}

TEST_F(ObjectQueriesTest, CompareListsTheFieldsThatDifferInEitherDirection) {
    const std::string a = Make("p", 0, {"f", "1", "g", "x", "h", "", "c", "Up"});
    const std::string b = Make("p", 0, {"f", "1", "g", "y", "k", "4", "c", "up"});
    // An empty line and no line at all are both empty; an empty field differs from a filled one.
    store.SetFieldValue(N(a), "e", "", nullptr, false, 0);
    store.SetFieldValue(N(b), "e", "z", nullptr, false, 0);
    store.FindObject(N(a))->GetOrCreateField("m");
    store.SetFieldValue(N(b), "m", "", nullptr, false, 0);
    store.AddToCompare(a.c_str());
    // An id that matches no object does not disturb the comparison of the other two.
    store.AddToCompare("999");
    store.AddToCompare(b.c_str());
    store.CompareObjects(result, false, "");
    // Fields of the first object come first, in its own order, then k, which only the second has.
    // "Up" and "up" differ here; h and m do not, being empty or absent on both sides.
    EXPECT_EQ(Lines(result), (Ids{"g", "c", "e", "k"}));

    store.AddToCompare(a.c_str());
    store.AddToCompare(b.c_str());
    // The flag makes c equal by ignoring case, and the listed names are left out, so no difference
    // remains.
    store.CompareObjects(result, true, " g  k e");
    EXPECT_TRUE(Lines(result).empty());

    store.AddToCompare(a.c_str());
    store.AddToCompare(a.c_str());
    store.CompareObjects(result, false, "");
    EXPECT_TRUE(Lines(result).empty());
}

TEST_F(ObjectQueriesTest, NavigationAndCountsMatchTheTrimmedUpperCasedFirstLine) {
    const std::string parent = Make("p", 0, {});
    const std::string c1 = Make("p", N(parent), {"f", " x "});
    const std::string c2 = Make("p", N(parent), {"f", "Y"});
    const std::string c3 = Make("p", N(parent), {"f", "y", "f", "y"});
    const std::string c4 = Make("p", N(parent), {});
    TextString out;
    store.FirstChildId(N(parent), "f", " y", out);
    EXPECT_STREQ(out.GetText(), c2.c_str());
    store.LastChildId(N(parent), "f", "X", out);
    EXPECT_STREQ(out.GetText(), c1.c_str());
    store.NextSiblingId(N(c1), "", "", out);
    EXPECT_STREQ(out.GetText(), c2.c_str());
    // Going back from c4 passes over c3, whose two lines do not equal the single value, and stops
    // at c2.
    store.PreviousSiblingId(N(c4), "f", "y", out);
    EXPECT_STREQ(out.GetText(), c2.c_str());
    store.FirstPoolObjectId("P", "", "", out);
    EXPECT_STREQ(out.GetText(), parent.c_str());
    store.FirstChildId(N(c4), "", "", out);
    // Finding nothing must clear the text left by the previous call.
    EXPECT_STREQ(out.GetText(), "");
    EXPECT_EQ(store.CountChildren(N(parent), "", ""), 4);
    // The one counted is c4, which has no f at all: here a missing field equals an empty value,
    // unlike in GetObjects.
    EXPECT_EQ(store.CountChildren(N(parent), "f", ""), 1);
    EXPECT_EQ(store.CountChildren(N(c4), "", ""), 0);
    // Only the top level of the pool counts, not the four children below it.
    EXPECT_EQ(store.CountPoolObjects("p", "", ""), 1);
    EXPECT_EQ(store.CountPoolObjects("none", "", ""), 0);
}

}  // namespace
