/*
 * Checks how a ProgramEnvironment keeps text replacement rules and applies them. Each definition
 * takes the no-case setting pending at that moment, and ApplyChangeRules passes the text through
 * the rules in list order, so a later rule sees what an earlier one wrote. Applied builds a new
 * environment on each call, so its cases share no rules.
 */
#include "engine/ChangeRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ProgramEnvironment.h"

namespace {

struct Rule {
    const char* from;
    const char* to;
    const char* condition;
    bool nocase;
};

// Defines the rules in order, as CHANGE statements would, and applies them to the text.
std::string Applied(const std::vector<Rule>& rules, const char* text, bool* changed = nullptr) {
    ProgramEnvironment environment;
    for (const Rule& rule : rules) {
        // Set before every definition, because defining a rule uses up the pending setting.
        environment.SetChangeNoCase(rule.nocase);
        environment.DefineChangeRule(rule.from, rule.to, rule.condition);
    }
    TextString result = text;
    const bool any = environment.ApplyChangeRules(result);
    if (changed != nullptr) {
        *changed = any;
    }
    return result.GetText();
}

TEST(ChangeRules, ApplyInDefinitionOrder) {
    struct Case {
        std::vector<Rule> rules;
        const char* text;
        const char* expected;
    };
    // A rule does not scan its own insertions again, so a to aa turns banana into baanaanaa.
    // Conditions are kept in upper case: *.txt matches x.TXT but not x.txt, unless the rule
    // ignores case. An empty search text changes nothing.
    const Case cases[] = {
        {{{"a", "b", "", false}, {"b", "c", "", false}}, "xax", "xcx"},
        {{{"b", "c", "", false}, {"a", "b", "", false}}, "xax", "xbx"},
        {{{"a", "aa", "", false}}, "banana", "baanaanaa"},
        {{{"A", "x", "", false}}, "aA", "ax"},
        {{{"A", "x", "", true}}, "aA", "xx"},
        {{{"txt", "doc", "*.TXT", false}}, "F.TXT", "F.TXT"},
        {{{"F", "G", "*.TXT", false}}, "F.TXT", "G.TXT"},
        {{{"F", "G", "*.TXT", false}}, "F.txt", "F.txt"},
        {{{"f", "G", "*.TXT", true}}, "F.txt", "G.txt"},
        {{{"x", "y", "*.txt", false}}, "x.txt", "x.txt"},
        {{{"x", "y", "*.txt", false}}, "x.TXT", "y.TXT"},
        {{{"", "y", "", false}}, "abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Applied(c.rules, c.text), c.expected) << c.text;
    }
    // Starts as true so that the check below proves the call wrote false.
    bool changed = true;
    EXPECT_EQ(Applied({{"q", "r", "", false}}, "abc", &changed), "abc");
    EXPECT_FALSE(changed);
    EXPECT_EQ(Applied({{"q", "r", "", false}, {"a", "b", "", false}}, "abc", &changed), "bbc");
    EXPECT_TRUE(changed);
}

TEST(ChangeRules, RedefinitionKeepsThePlaceAndTakesThePendingNoCase) {
    ProgramEnvironment environment;
    EXPECT_TRUE(environment.IsChangeOn());
    environment.SetChangeNoCase(true);
    environment.DefineChangeRule("a", "b", "");
    environment.DefineChangeRule("b", "c", "");
    EXPECT_FALSE(static_cast<ChangeRule*>(environment.GetChangeRules().GetLast())->IsNoCase());
    // The first definition used up the no-case setting, so redefining the rule also makes it
    // case-sensitive.
    environment.DefineChangeRule("a", "b", "*.x");
    EXPECT_EQ(environment.GetChangeRuleCount(), 2);
    const ChangeRule* first = environment.FindChangeRule("a");
    EXPECT_EQ(first, environment.GetChangeRules().GetFirst());
    EXPECT_FALSE(first->IsNoCase());
    EXPECT_STREQ(first->GetCondition().GetText(), "*.X");

    // The first rule gives b.X and the second c.X; had the redefined rule moved to the end, the
    // result would be b.X.
    TextString text = "a.X";
    EXPECT_TRUE(environment.ApplyChangeRules(text));
    EXPECT_STREQ(text.GetText(), "c.X");

    environment.RemoveChangeRule("A");
    EXPECT_EQ(environment.GetChangeRuleCount(), 2);
    // Switching off only suspends the rules; they stay in the list.
    environment.SetChangeOn(false);
    EXPECT_FALSE(environment.HasActiveChangeRules());
    text = "a.X";
    EXPECT_FALSE(environment.ApplyChangeRules(text));
    EXPECT_STREQ(text.GetText(), "a.X");
    EXPECT_EQ(environment.GetChangeRuleCount(), 2);

    environment.SetChangeOn(true);
    environment.RemoveChangeRule("a");
    EXPECT_EQ(environment.GetChangeRuleCount(), 1);
    environment.ClearChangeRules();
    EXPECT_EQ(environment.GetChangeRuleCount(), 0);
    EXPECT_TRUE(environment.IsChangeOn());
}

}  // namespace
