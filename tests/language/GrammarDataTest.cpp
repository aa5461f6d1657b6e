/*
 * Checks the grammar tables against fixed counts, index ranges and sample texts, so that a row
 * lost, repeated or altered by accident shows up. The action class rows are copied once into
 * kClasses with their position as id, and the lines of the four builders refer to classes by that
 * id. Builders and places count from 1 but are stored from 0. A deliberate change to the tables
 * needs the numbers here changed with it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/grammar/GrammarTables.h"

namespace {

using Kind = ActionKind;

struct ClassRow {
    ActionClassId id;
    std::string_view ident;
    std::string_view name;
    Kind kind;
    int index;
};

std::vector<ClassRow> ReadClasses() {
    std::vector<ClassRow> classes;
    for (const ActionClassRow& row : ActionClassRows()) {
        // The size before the insertion is the row's position, so the first row gets id 0. This
        // holds only while ActionClassId numbers the classes in row order without gaps. The texts
        // are views into the table, not copies.
        classes.push_back({static_cast<ActionClassId>(classes.size()), row.identifier, row.name,
                           row.kind, row.index});
    }
    return classes;
}

// Filled during static initialisation, so ActionClassRows must be usable before main starts; the
// same goes for the builder lines below.
const std::vector<ClassRow> kClasses = ReadClasses();
using LineRow = GrammarLine;
using ActionClass = ActionClassId;
const std::span<const LineRow> kBuilders[] = {GrammarBuilderLines(1), GrammarBuilderLines(2),
                                              GrammarBuilderLines(3), GrammarBuilderLines(4)};

TEST(GrammarData, EachBuilderHoldsItsLinesInPlaceOrder) {
    // The sizes add up to 1630, which is also the sum of bound and unbound lines in the next test.
    const size_t expected[] = {289, 467, 495, 379};
    for (size_t b = 0; b < 4; ++b) {
        SCOPED_TRACE("builder " + std::to_string(b + 1));
        ASSERT_EQ(kBuilders[b].size(), expected[b]);
        for (size_t i = 0; i < kBuilders[b].size(); ++i) {
            ASSERT_EQ(kBuilders[b][i].place, static_cast<int>(i + 1));
        }
    }
}

TEST(GrammarData, EveryClassIsBoundAndEveryBoundLineNamesAClass) {
    std::vector<int> linesPerClass(std::size(kClasses) + 1, 0);
    int bound = 0;
    int unbound = 0;
    for (auto builder : kBuilders) {
        for (const LineRow& line : builder) {
            if (line.action == ActionClass::NONE) {
                ++unbound;
            } else {
                ++bound;
                ++linesPerClass[static_cast<size_t>(line.action)];
            }
        }
    }
    // 1230 bound lines serve 1211 classes, so some classes have more than one line. The loop below
    // makes sure that this surplus does not hide a class with none.
    EXPECT_EQ(bound, 1230);
    EXPECT_EQ(unbound, 400);
    for (const ClassRow& row : kClasses) {
        EXPECT_GT(linesPerClass[static_cast<size_t>(row.id)], 0) << row.ident;
    }
}

TEST(GrammarData, ClassTableCountsPerKind) {
    std::map<Kind, int> perKind;
    for (const ClassRow& row : kClasses) {
        ++perKind[row.kind];
    }
    // The four kinds below add up to this total: 584 + 228 + 253 + 146 = 1211.
    EXPECT_EQ(std::size(kClasses), 1211u);
    EXPECT_EQ(perKind[Kind::kProcedure], 584);
    EXPECT_EQ(perKind[Kind::kFlag], 228);
    EXPECT_EQ(perKind[Kind::kText], 253);
    EXPECT_EQ(perKind[Kind::kSlot], 146);
}

// Only the classes whose name text is shared (or is the base class's own name) carry an
// identifier other than their name text.
TEST(GrammarData, NameTextsDifferFromIdentifiersOnlyForSharedNames) {
    std::map<std::string_view, std::string_view> renamed;
    std::set<std::string_view> names;
    for (const ClassRow& row : kClasses) {
        names.insert(row.name);
        if (row.ident != row.name) {
            renamed[row.ident] = row.name;
        }
    }
    const std::map<std::string_view, std::string_view> expected = {
        {"ComSetComTextAction", "ComSetComAction"},
        {"ExamineStatusAction", "ExamineAction"},
        {"MailCcTextAction", "Action"},
    };
    EXPECT_EQ(renamed, expected);
    // Two of the renamed classes repeat the name of another row, which takes 1211 rows to 1209
    // names. The third, named Action, repeats none.
    EXPECT_EQ(names.size(), 1209u);
}

TEST(GrammarData, SetterIndicesAreUniqueAndFitTheOptionRecord) {
    struct Family {
        Kind kind;
        int size;
        std::set<int> unset;
    };
    // The size is the index range, and unset lists the indices in it that no class sets: 255 - 2
    // gives the 253 text classes and 148 - 2 the 146 slot classes. A new setter on one of these
    // indices must be taken off the list.
    const Family families[] = {
        {Kind::kFlag, 228, {}},
        {Kind::kText, 255, {4, 101}},
        {Kind::kSlot, 148, {42, 43}},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.size);
        std::set<int> indices;
        for (const ClassRow& row : kClasses) {
            if (row.kind != family.kind) {
                continue;
            }
            EXPECT_TRUE(row.index >= 0 && row.index < family.size) << row.ident;
            EXPECT_TRUE(indices.insert(row.index).second) << row.ident << " repeats an index";
        }
        std::set<int> unset;
        for (int i = 0; i < family.size; ++i) {
            if (!indices.count(i)) {
                unset.insert(i);
            }
        }
        EXPECT_EQ(unset, family.unset);
    }
}

// Blanks inside a grammar line are part of the line; these are the irregular ones that a tidy-up
// would most likely break.
TEST(GrammarData, TextsKeepTheirIrregularBlanks) {
    struct Case {
        int builder;
        int place;
        std::string_view text;
    };
    const Case cases[] = {
        {1, 5, "compstmt    ::= 'DO' ';' compend "},
        {1, 6, "compend     ::= 'END' | program 'END' "},
        {2, 91, "comargtype ::= comargtext | comarglong | comargbool | comargfloat | comargtime"},
        {2, 127, "servbufvar2 ::= expression "},
        {2, 219, "maskloop   ::= 'LOOP' expression"},
        {2, 321,
         "assigncopt  ::=  assigncleft| assigncrigh | assignccent | assignclen |assigncform | "
         "assignctfor"},
        {2, 394, "docloadopt  ::= docstatus | doclines | docappend "},
        {3, 14, "objcurrent2 ::= objcurset | objcurget1 "},
        {3, 153, "htmlcomtag  ::= 'COM' htmltexttxt "},
        {3, 286, "winhelpstmt ::= 'WINHELP'  expression [ showhlp2 ...]"},
        {3, 449, "forpool     ::= 'POOL' forpool2  [ forobjopt ... ]"},
        {4, 292, "tformat2    ::=  ')'"},
    };
    for (const Case& c : cases) {
        // The comparison is exact, trailing blanks included. Builder 2, place 91 is read from
        // kBuilders[1][90].
        EXPECT_EQ(kBuilders[c.builder - 1][c.place - 1].text, c.text)
            << "builder " << c.builder << " line " << c.place;
    }
}

}  // namespace
