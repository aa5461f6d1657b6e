/*
 * Checks the grammar store that the translator reads: how notation lines are parsed into rules,
 * alternatives and elements, and how linking turns them into a usable grammar. AddSyntaxLine
 * checks the form of one line and stores it; LinkSyntax then merges rules of one name, resolves
 * references and looks for undefined, unused, left recursive or doubly bound rules. Further tests
 * cover the literal table, the creation of actions on demand, and the character classes and case
 * map. Both steps report problems as ProgramLanguageException, which the helpers turn into plain
 * strings, with an empty string for success.
 */
#include "language/ProgramLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/NamedAction.h"

namespace {

// Returns a copy of the text, so the result may be used after the caught exception is gone.
std::string MessageOf(const ProgramLanguageException& error) {
    return error.GetMessage().GetText();
}

// The message of the exception that adding the line throws, or "" when it is accepted.
std::string AddError(ProgramLanguage& language, const char* line) {
    try {
        language.AddSyntaxLine(line, nullptr);
    } catch (const ProgramLanguageException& error) {
        return MessageOf(error);
    }
    return "";
}

// Links the store and returns the message, or "" on success. A link problem belongs to the grammar
// as a whole, so the exception must carry line number 0 and an empty line text.
std::string LinkError(ProgramLanguage& language) {
    try {
        language.LinkSyntax();
    } catch (const ProgramLanguageException& error) {
        EXPECT_EQ(error.GetLineNumber(), 0);
        EXPECT_STREQ(error.GetLineText().GetText(), "");
        return MessageOf(error);
    }
    return "";
}

// The literal texts that begin each alternative of the language's rule, in order.
std::vector<std::string> FirstLiterals(const ProgramLanguage& language, std::size_t rule) {
    // Usable for rules whose alternatives are not empty and start with a literal: front() needs an
    // element, and the literal index has no meaning for other kinds.
    const SyntaxTable syntax = language.GetSyntax();
    std::vector<std::string> texts;
    for (const SyntaxAlternative& alternative : syntax.AlternativesOf(syntax.rules[rule])) {
        const SyntaxElement& element = syntax.ElementsOf(alternative).front();
        EXPECT_TRUE(element.IsLiteralElement());
        texts.emplace_back(syntax.LiteralText(element.GetLiteral()));
    }
    return texts;
}

TEST(ProgramLanguageTest, RejectsMalformedLinesWithTheirMessages) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The text in parentheses is the rest of the line from where reading the element began,
    // including the blanks before it: "a  'B c" reports "  'B c" with both blanks. Words in angle
    // brackets must be in lower case, so <NAME> is refused.
    const Case cases[] = {
        {"x ::= 'A' [", "Missing ending optional operator in syntax"},
        {"x ::= 'A' [ | ]", "Missing ending optional operator in syntax"},
        {"x ::= [ a [ b ] ]", "Cannot have nested optional syntax"},
        {"x ::= [ a ] [ b [ c ] ]", "Cannot have nested optional syntax"},
        {"x : 'A'", "Missing syntax assignment operator"},
        {"x 'A'", "Missing syntax assignment operator"},
        {"x ::= 'A", "Missing ending quote after syntax element ( 'A)"},
        {"x ::= a  'B c", "Missing ending quote after syntax element (  'B c)"},
        {"x ::= ''", "Empty syntax name"},
        {"x ::= a_b", "Undefined syntax character (_b)"},
        {"x ::= a\tb", "Undefined syntax character (\tb)"},
        {"'x' ::= a", "Missing leading syntax element name"},
        {"_x ::= a", "Missing leading syntax element name"},
        {"x ::= a ::= b", "Too many syntax assignment operators"},
        {"x ::= [ a | ... ]", "Illegally placed repeat operator in syntax"},
        {"x ::= a :: b", "Illegal BNN assignment operator"},
        {"x ::= a .. b", "Illegal BNN repeat operator"},
        {"x ::= <NAME>", "Illegal <number>, <string> or <name> syntax element"},
        {"x ::= <Local-1>", "Illegal <number>, <string> or <name> syntax element"},
        {"x ::= <names>", "Illegal <number>, <string> or <name> syntax element"},
    };
    for (const Case& c : cases) {
        // A new language for each case, because a refused line leaves behind what was read before
        // the error.
        ProgramLanguage language;
        EXPECT_EQ(AddError(language, c.line), c.message) << c.line;
    }
}

TEST(ProgramLanguageTest, AcceptsOpenGroupsAndRepeatsTheNotationAllows) {
    ProgramLanguage language;
    // A group may stay open once it holds an element, a surplus ']' is ignored, and <local-7 needs
    // no closing bracket. The names a, b and c have no rules, which is no concern until linking,
    // so the five lines can share one store.
    for (const char* line : {"x ::= 'A' [ b", "x ::= a ... | ...", "x ::= [ a b ... ] c",
                             "x ::= <local-12> <local- -3> <local-7", "x ::= a ] ]"}) {
        EXPECT_EQ(AddError(language, line), "") << line;
    }
}

TEST(ProgramLanguageTest, ReadsElementsWithTheirGroupMarks) {
    ProgramLanguage language;
    // Brackets and dots become marks on the neighbouring elements and are not elements themselves.
    // The first alternative therefore has five: 'SET', timerset1, ',', timerset1 and <local-12>.
    language.AddSyntaxLine("timerset    ::= 'SET' timerset1 [ ',' timerset1 ... ] <local-12> | ...",
                           nullptr);
    language.AddSyntaxLine("timerset1   ::= <label> | <local- -3> <level> <name> <number> <string>",
                           nullptr);
    const SyntaxTable syntax = language.GetSyntax();
    const SyntaxDefinition& rule = syntax.rules.front();
    EXPECT_EQ(syntax.NameOf(rule), "timerset");
    const auto alternatives = syntax.AlternativesOf(rule);
    ASSERT_EQ(alternatives.size(), 2u);
    const auto elements = syntax.ElementsOf(alternatives[0]);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_TRUE(elements[0].IsLiteralElement());
    EXPECT_EQ(syntax.LiteralText(elements[0].GetLiteral()), "SET");
    EXPECT_TRUE(elements[1].IsReference());
    EXPECT_EQ(syntax.TextAt(elements[1].name), "timerset1");
    // Adding a line records just the name of a reference. The target stays kUnresolved until
    // LinkSyntax, since the rule it names may come later.
    EXPECT_EQ(elements[1].GetTarget(), SyntaxElement::kUnresolved);
    EXPECT_TRUE(elements[2].IsGroupStart());
    // The '...' stands at the end of the group, but the repeat mark is set on the group's first
    // element, next to the start mark.
    EXPECT_TRUE(elements[2].IsGroupRepeat());
    EXPECT_FALSE(elements[2].IsGroupEnd());
    EXPECT_TRUE(elements[3].IsGroupEnd());
    EXPECT_TRUE(elements[4].IsLabelElement());
    EXPECT_FALSE(elements[4].IsNamedLabel());
    EXPECT_EQ(elements[4].GetLocalNumber(), 12);
    EXPECT_FALSE(alternatives[0].IsRepeated());
    // Dots that form an alternative of their own mark that alternative as repeated, and it has no
    // elements. Code that takes the first element of an alternative has to allow for this.
    EXPECT_TRUE(alternatives[1].IsRepeated());
    EXPECT_TRUE(syntax.ElementsOf(alternatives[1]).empty());

    const auto kinds = syntax.AlternativesOf(syntax.rules[1]);
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_TRUE(syntax.ElementsOf(kinds[0])[0].IsNamedLabel());
    const auto others = syntax.ElementsOf(kinds[1]);
    ASSERT_EQ(others.size(), 5u);
    EXPECT_TRUE(others[0].IsLabelElement());
    EXPECT_FALSE(others[0].IsNamedLabel());
    // The number is read past the blank and with its sign, so "<local- -3>" gives -3.
    EXPECT_EQ(others[0].GetLocalNumber(), -3);
    EXPECT_TRUE(others[1].IsLevelElement());
    EXPECT_TRUE(others[2].IsNameElement());
    EXPECT_TRUE(others[3].IsNumberElement());
    EXPECT_TRUE(others[4].IsStringElement());
}

TEST(ProgramLanguageTest, LineErrorsCountOnlyNonBlankLines) {
    ProgramLanguage language;
    language.AddSyntaxLine("", nullptr);
    language.AddSyntaxLine("    ", nullptr);
    language.AddSyntaxLine("a ::= b", nullptr);
    try {
        language.AddSyntaxLine("b ::= 'X' [ 'Y' [", nullptr);
        FAIL() << "line accepted";
    } catch (const ProgramLanguageException& error) {
        EXPECT_EQ(error.GetLineNumber(), 2);
        EXPECT_STREQ(error.GetLineText().GetText(), "b ::= 'X' [ 'Y' [");
        EXPECT_STREQ(error.GetSourceName().GetText(), "");
    }
    // The failing line stays as far as it was read.
    ASSERT_EQ(language.GetRules().size(), 2u);
    const SyntaxTable syntax = language.GetSyntax();
    // The elements 'X' and 'Y' were stored before the second '[' stopped the reading, so a failed
    // line is not rolled back.
    EXPECT_EQ(syntax.ElementsOf(syntax.AlternativesOf(syntax.rules[1])[0]).size(), 2u);
    language.ClearSyntax();
    EXPECT_TRUE(language.GetRules().empty());
    EXPECT_TRUE(language.GetLiterals().empty());
    // The store is usable again after clearing. The group left open by the failed line is
    // forgotten too, or this '[' would be reported as nested.
    EXPECT_EQ(AddError(language, "x ::= ["), "Missing ending optional operator in syntax");
}

TEST(ProgramLanguageTest, LiteralsShareOneFoldedEntry) {
    ProgramLanguage folding;
    folding.AddSyntaxLine("a ::= 'if' b", nullptr);
    folding.AddSyntaxLine("b ::= 'IF' | 'If'", nullptr);
    ASSERT_EQ(folding.GetLiterals().size(), 1u);
    EXPECT_EQ(folding.GetSyntax().LiteralText(0), "IF");
    // The lookup folds its argument, finds the existing entry 0 and adds nothing, as the unchanged
    // size below confirms.
    EXPECT_EQ(folding.GetLiteral("iF"), 0u);
    EXPECT_EQ(folding.GetLiterals().size(), 1u);

    ProgramLanguage exact;
    // Set before the first line, because literals are folded on being added. Of the three
    // literals, the third repeats the first, which leaves two entries.
    exact.SetCaseSensitive(1);
    exact.AddSyntaxLine("a ::= 'if' 'IF' 'if'", nullptr);
    EXPECT_EQ(exact.GetLiterals().size(), 2u);
}

// The scanner asks the literal table which literal a text is and whether some literal begins
// with it; enough literals that the table grows several times while they are added.
TEST(ProgramLanguageTest, LiteralTableFindsLiteralsAndTheirPrefixes) {
    ProgramLanguage language;
    std::vector<std::string> texts = {"<", "<=", "<=>", "FILE", "FILES", "F"};
    for (int i = 0; i < 300; ++i) {
        texts.push_back("KEY" + std::to_string(i));
    }
    for (const std::string& text : texts) {
        // Every line adds one new literal, so a literal's index equals its position in texts; the
        // loop below relies on that.
        language.AddSyntaxLine(("r ::= '" + text + "'").c_str(), nullptr);
    }
    const SyntaxTable syntax = language.GetSyntax();
    ASSERT_EQ(syntax.literals.size(), texts.size());
    for (uint32_t index = 0; index < texts.size(); ++index) {
        EXPECT_EQ(language.FindLiteral(texts[index]), index) << texts[index];
        EXPECT_EQ(syntax.LiteralText(index), texts[index]);
        // A complete literal counts as a prefix of itself, even when no longer literal continues
        // it.
        EXPECT_TRUE(language.IsLiteralPrefix(texts[index])) << texts[index];
    }
    // "KEY29" is a literal and also begins KEY290 to KEY299, while "FI", "FIL" and "KEY" are
    // beginnings without being literals.
    for (const char* prefix : {"FI", "FIL", "KEY", "KEY29", "<"}) {
        EXPECT_TRUE(language.IsLiteralPrefix(prefix)) << prefix;
    }
    // The start of a literal is not a match in itself: "FI" and "KEY" give kNoLiteral here
    // although they are prefixes. The empty text is neither a literal nor a prefix.
    for (const char* text : {"FI", "KEY", "KEY300", "<=>=", "ILE", ""}) {
        EXPECT_EQ(language.FindLiteral(text), kNoLiteral) << text;
    }
    // "ILE" occurs inside FILE but does not begin it, and "=" is part of "<=" without starting any
    // literal.
    for (const char* text : {"KEY300", "<=>=", "ILE", "G", "=", ""}) {
        EXPECT_FALSE(language.IsLiteralPrefix(text)) << text;
    }
    // Both lookups must also work on a store without literals, where the table has no entries to
    // search.
    EXPECT_EQ(ProgramLanguage().FindLiteral("F"), kNoLiteral);
    EXPECT_FALSE(ProgramLanguage().IsLiteralPrefix("F"));
}

TEST(ProgramLanguageTest, MergesSameNameRulesLastLineFirst) {
    ProgramLanguage language;
    language.AddSyntaxLine("start ::= r", nullptr);
    language.AddSyntaxLine("r ::= 'A'", nullptr);
    auto procedure = std::make_unique<NamedAction>("RAction");
    // Keeps the address before ownership moves into the language, so that the test can check below
    // that the merged rule holds this very object.
    SemanticProcedure* bound = procedure.get();
    language.AddSyntaxLine("r ::= 'B' | 'C'", std::move(procedure));
    language.AddSyntaxLine("r ::= 'D'", nullptr);
    language.LinkSyntax();

    ASSERT_EQ(language.GetRules().size(), 2u);
    // The alternatives of a later line go before those already there, while the order within a
    // line is kept: A, then B C, then D ends as D, B, C, A. The order matters to a grammar writer
    // who adds alternatives on separate lines.
    EXPECT_EQ(FirstLiterals(language, 1), (std::vector<std::string>{"D", "B", "C", "A"}));
    // The procedure came with the middle line; the lines without one do not clear it.
    EXPECT_EQ(language.GetProcedure(1), bound);
    EXPECT_TRUE(language.GetRules()[1].IsUsed());
    const SyntaxTable syntax = language.GetSyntax();
    const SyntaxElement& reference =
        syntax.ElementsOf(syntax.AlternativesOf(syntax.rules[0])[0])[0];
    // Linking fills in the index of the rule in the merged list and keeps the name, so a reference
    // can still be shown by name.
    EXPECT_EQ(reference.GetTarget(), 1u);
    EXPECT_EQ(syntax.TextAt(reference.name), "r");
}

// A rule bound to an action class gets its object on the first request and keeps it; merging
// moves the class like an object.
TEST(ProgramLanguageTest, RulesOfActionClassesGetTheirObjectsWhenFirstAskedFor) {
    // Counts the calls of MakeAction, the virtual function through which the store creates the
    // object for an action class, and leaves the creation itself to the base class.
    class CountingLanguage : public ProgramLanguage {
    public:
        int made = 0;

    protected:
        std::unique_ptr<SemanticProcedure> MakeAction(ActionClassId action) override {
            ++made;
            return ProgramLanguage::MakeAction(action);
        }
    };
    CountingLanguage language;
    language.AddSyntaxLine("s ::= r | q | p", ActionClassId::NONE);
    language.AddSyntaxLine("r ::= 'A'", ActionClassId::ExecNowaitAction);
    language.AddSyntaxLine("r ::= 'B'", ActionClassId::NONE);
    language.AddSyntaxLine("q ::= 'C'", ActionClassId::StopAction);
    language.AddSyntaxLine("p ::= 'D'", std::make_unique<NamedAction>("Given"));
    language.LinkSyntax();
    // Linking merges and checks rules by their class ids alone; no action object is made for that.
    EXPECT_EQ(language.made, 0);
    ASSERT_EQ(language.GetRules().size(), 4u);
    // ActionClassId::NONE binds nothing, so the rule reports no procedure and asking for it makes
    // no call to MakeAction.
    EXPECT_FALSE(language.HasProcedure(0));
    EXPECT_EQ(language.GetProcedure(0), nullptr);
    EXPECT_EQ(language.GetRules()[1].action, ActionClassId::ExecNowaitAction);
    SemanticProcedure* setter = language.GetProcedure(1);
    ASSERT_NE(setter, nullptr);
    EXPECT_STREQ(setter->GetName().GetText(), "ExecNowaitAction");
    // The second request returns the same object, and the counter stays at 1.
    EXPECT_EQ(language.GetProcedure(1), setter);
    EXPECT_EQ(language.made, 1);
    // The store alone makes no statement procedures.
    EXPECT_TRUE(language.HasProcedure(2));
    EXPECT_EQ(language.GetProcedure(2), nullptr);
    EXPECT_STREQ(language.GetProcedure(3)->GetName().GetText(), "Given");
    // The two calls were for r and q. The action of p was given as an object and did not pass
    // through MakeAction.
    EXPECT_EQ(language.made, 2);

    language.AddSyntaxLine("q ::= 'E'", ActionClassId::ExecLogAction);
    // Now q has two classes, StopAction and ExecLogAction. That is refused like two procedure
    // objects.
    EXPECT_THROW(language.LinkSyntax(), ProgramLanguageException);
}

TEST(ProgramLanguageTest, LinkReportsTheFirstProblem) {
    struct Case {
        std::vector<const char*> lines;
        const char* message;
    };
    // An empty message means that linking succeeds. Left recursion is also found through other
    // rules: <level> consumes no token, so x can reach y, and y begins with x, without any input
    // being read.
    const Case cases[] = {
        {{"s ::= r", "r ::= 'A'", "r ::= 'B'"}, ""},
        {{"s ::= z 'A'"}, "Syntax name 'z' is not defined anywhere in syntax"},
        {{"s ::= 'A'", "q ::= 'B'"}, "Syntax name 'q' is not used anywhere in syntax"},
        // The first rule is the start rule and needs no user.
        {{"s ::= 'A'", "s2 ::= s"}, "Syntax name 's2' is not used anywhere in syntax"},
        // Rule names compare case-sensitively.
        {{"s ::= R", "r ::= 'A'"}, "Syntax name 'R' is not defined anywhere in syntax"},
        {{"s ::= x", "x ::= x 'A' | 'B'"}, "Syntax name 'x' is left recursive"},
        {{"s ::= x", "x ::= 'B' | <level> y 'A'", "y ::= x 'C'"},
         "Syntax name 'x' is left recursive"},
        // The start test looks at an alternative's first element whatever its group marks.
        {{"s ::= x", "x ::= 'B' | y", "y ::= [ x ] 'C'"}, "Syntax name 'x' is left recursive"},
    };
    for (const Case& c : cases) {
        ProgramLanguage language;
        for (const char* line : c.lines) {
            language.AddSyntaxLine(line, nullptr);
        }
        EXPECT_EQ(LinkError(language), c.message) << c.lines[0] << " " << c.lines[1];
    }
}

TEST(ProgramLanguageTest, TwoProceduresForOneNameFailToLink) {
    ProgramLanguage language;
    language.AddSyntaxLine("s ::= r", nullptr);
    language.AddSyntaxLine("r ::= 'A'", std::make_unique<NamedAction>("First"));
    language.AddSyntaxLine("r ::= 'B'", std::make_unique<NamedAction>("Second"));
    // The lines are well formed on their own, so the conflict shows up in the merge and not when
    // the second line is added.
    EXPECT_EQ(LinkError(language), "Syntax definition 'r' has more than one semantic procedure");
    // The failed merge has still moved the alternatives and removed the merged line's rule.
    ASSERT_EQ(language.GetRules().size(), 2u);
    EXPECT_EQ(FirstLiterals(language, 1), (std::vector<std::string>{"B", "A"}));
}

TEST(ProgramLanguageTest, RelinkingAfterMoreLinesKeepsTheStoreConsistent) {
    ProgramLanguage language;
    language.AddSyntaxLine("s ::= r", nullptr);
    language.AddSyntaxLine("r ::= 'A'", nullptr);
    language.LinkSyntax();
    // Adding after a link creates a second rule named r, which stays separate until the next link
    // merges it into the first. The reference in s was already resolved once and has to survive
    // that.
    language.AddSyntaxLine("r ::= 'B'", nullptr);
    language.LinkSyntax();
    ASSERT_EQ(language.GetRules().size(), 2u);
    EXPECT_EQ(FirstLiterals(language, 1), (std::vector<std::string>{"B", "A"}));
}

TEST(ProgramLanguageTest, CharacterClassesAndCaseMap) {
    ProgramLanguage language;
    // A class is a set of flags, so one character can have several: '7' may continue a name and
    // may start or continue a number. '_' can continue a name but not begin one.
    EXPECT_EQ(language.GetCharacterClass('a'),
              ProgramLanguage::kIdentifierStart | ProgramLanguage::kIdentifierPart);
    EXPECT_EQ(language.GetCharacterClass('_'), ProgramLanguage::kIdentifierPart);
    EXPECT_EQ(language.GetCharacterClass('7'), ProgramLanguage::kIdentifierPart |
                                                   ProgramLanguage::kNumberStart |
                                                   ProgramLanguage::kNumberPart);
    EXPECT_EQ(language.GetCharacterClass('"'), ProgramLanguage::kSecondQuote);
    EXPECT_EQ(language.GetCharacterClass('.'), ProgramLanguage::kDecimalPoint);
    // No first quote is set by default, so a grammar that wants quoted names must call
    // SetFirstQuoteCharacter. The second quote defaults to '"'.
    EXPECT_EQ(language.GetCharacterClass('\''), 0);
    EXPECT_EQ(language.GetCharacterClass('\xE9'), 0);

    language.SetFirstQuoteCharacter('\'');
    // Choosing a new quote character takes the flag from the old one, so '"' has no class
    // afterwards.
    language.SetSecondQuoteCharacter('`');
    // Zero turns the decimal point off, and the null pointer below empties the set of characters
    // that start a number.
    language.SetDecimalPoint(0);
    language.SetNumberStartCharacters(nullptr);
    EXPECT_EQ(language.GetCharacterClass('\''), ProgramLanguage::kFirstQuote);
    EXPECT_EQ(language.GetCharacterClass('"'), 0);
    EXPECT_EQ(language.GetCharacterClass('`'), ProgramLanguage::kSecondQuote);
    EXPECT_EQ(language.GetCharacterClass('.'), 0);
    // Tests the one flag, because '7' may keep its other flags.
    EXPECT_EQ(language.GetCharacterClass('7') & ProgramLanguage::kNumberStart, 0);

    // The default map raises the letters a to z and leaves other characters alone, including bytes
    // above 127.
    TextString text("abc-xyz\xE9");
    language.FoldCase(text);
    EXPECT_STREQ(text.GetText(), "ABC-XYZ\xE9");
    // Characters are paired by position: 'a' becomes 'x', and 'b' has no partner and stays. The
    // new map replaces the default one, so 'c' is no longer raised and "abc" gives "xbc".
    language.SetCaseMap("ab", "x");
    text = "abc";
    language.FoldCase(text);
    EXPECT_STREQ(text.GetText(), "xbc");
}

}  // namespace
