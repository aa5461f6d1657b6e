#include "language/ProgramLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/NamedAction.h"
#include "language/SyntaxLabelElement.h"
#include "language/SyntaxLiteralElement.h"
#include "language/SyntaxReference.h"

namespace {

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

// The literal texts that begin each alternative of the rule, in order.
std::vector<std::string> FirstLiterals(const SyntaxDefinition& rule) {
    std::vector<std::string> texts;
    for (const auto& alternative : rule.GetAlternatives()) {
        const auto& element = *alternative->GetElements().front();
        texts.emplace_back(
            static_cast<const SyntaxLiteralElement&>(element).GetLiteral()->GetText().GetText());
    }
    return texts;
}

TEST(ProgramLanguageTest, RejectsMalformedLinesWithTheirMessages) {
    struct Case {
        const char* line;
        const char* message;
    };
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
        ProgramLanguage language;
        EXPECT_EQ(AddError(language, c.line), c.message) << c.line;
    }
}

TEST(ProgramLanguageTest, AcceptsOpenGroupsAndRepeatsTheNotationAllows) {
    ProgramLanguage language;
    for (const char* line : {"x ::= 'A' [ b", "x ::= a ... | ...", "x ::= [ a b ... ] c",
                             "x ::= <local-12> <local- -3> <local-7", "x ::= a ] ]"}) {
        EXPECT_EQ(AddError(language, line), "") << line;
    }
}

TEST(ProgramLanguageTest, ReadsElementsWithTheirGroupMarks) {
    ProgramLanguage language;
    language.AddSyntaxLine("timerset    ::= 'SET' timerset1 [ ',' timerset1 ... ] <local-12> | ...",
                           nullptr);
    const SyntaxDefinition& rule = *language.GetRules().front();
    EXPECT_STREQ(rule.GetName().GetText(), "timerset");
    ASSERT_EQ(rule.GetAlternatives().size(), 2u);
    const auto& elements = rule.GetAlternatives()[0]->GetElements();
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_TRUE(elements[0]->IsLiteralElement());
    EXPECT_TRUE(elements[1]->IsReference());
    EXPECT_STREQ(static_cast<const SyntaxReference&>(*elements[1]).GetRuleName().GetText(),
                 "timerset1");
    EXPECT_TRUE(elements[2]->IsGroupStart());
    EXPECT_TRUE(elements[2]->IsGroupRepeat());
    EXPECT_FALSE(elements[2]->IsGroupEnd());
    EXPECT_TRUE(elements[3]->IsGroupEnd());
    const auto& label = static_cast<const SyntaxLabelElement&>(*elements[4]);
    EXPECT_TRUE(label.IsLabelElement());
    EXPECT_FALSE(label.IsNamed());
    EXPECT_EQ(label.GetLocalNumber(), 12);
    EXPECT_FALSE(rule.GetAlternatives()[0]->IsRepeated());
    EXPECT_TRUE(rule.GetAlternatives()[1]->IsRepeated());
    EXPECT_TRUE(rule.GetAlternatives()[1]->GetElements().empty());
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
    EXPECT_EQ(language.GetRules()[1]->GetAlternatives()[0]->GetElements().size(), 2u);
    language.ClearSyntax();
    EXPECT_TRUE(language.GetRules().empty());
    EXPECT_TRUE(language.GetLiterals().empty());
    EXPECT_EQ(AddError(language, "x ::= ["), "Missing ending optional operator in syntax");
}

TEST(ProgramLanguageTest, LiteralsShareOneFoldedEntry) {
    ProgramLanguage folding;
    folding.AddSyntaxLine("a ::= 'if' b", nullptr);
    folding.AddSyntaxLine("b ::= 'IF' | 'If'", nullptr);
    ASSERT_EQ(folding.GetLiterals().size(), 1u);
    EXPECT_STREQ(folding.GetLiterals()[0]->GetText().GetText(), "IF");
    EXPECT_EQ(folding.GetLiteral("iF"), folding.GetLiterals()[0].get());

    ProgramLanguage exact;
    exact.SetCaseSensitive(1);
    exact.AddSyntaxLine("a ::= 'if' 'IF' 'if'", nullptr);
    EXPECT_EQ(exact.GetLiterals().size(), 2u);
}

TEST(ProgramLanguageTest, MergesSameNameRulesLastLineFirst) {
    ProgramLanguage language;
    language.AddSyntaxLine("start ::= r", nullptr);
    language.AddSyntaxLine("r ::= 'A'", nullptr);
    auto procedure = std::make_unique<NamedAction>("RAction");
    SemanticProcedure* bound = procedure.get();
    language.AddSyntaxLine("r ::= 'B' | 'C'", std::move(procedure));
    language.AddSyntaxLine("r ::= 'D'", nullptr);
    language.LinkSyntax();

    ASSERT_EQ(language.GetRules().size(), 2u);
    const SyntaxDefinition& merged = *language.GetRules()[1];
    EXPECT_EQ(FirstLiterals(merged), (std::vector<std::string>{"D", "B", "C", "A"}));
    EXPECT_EQ(merged.GetProcedure(), bound);
    EXPECT_TRUE(merged.IsUsed());
    const auto& reference = static_cast<const SyntaxReference&>(
        *language.GetRules()[0]->GetAlternatives()[0]->GetElements()[0]);
    EXPECT_EQ(reference.GetTarget(), &merged);
}

TEST(ProgramLanguageTest, LinkReportsTheFirstProblem) {
    struct Case {
        std::vector<const char*> lines;
        const char* message;
    };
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
    EXPECT_EQ(LinkError(language), "Syntax definition 'r' has more than one semantic procedure");
    // The failed merge has still moved the alternatives and removed the merged line's rule.
    ASSERT_EQ(language.GetRules().size(), 2u);
    EXPECT_EQ(FirstLiterals(*language.GetRules()[1]), (std::vector<std::string>{"B", "A"}));
}

TEST(ProgramLanguageTest, RelinkingAfterMoreLinesKeepsTheStoreConsistent) {
    ProgramLanguage language;
    language.AddSyntaxLine("s ::= r", nullptr);
    language.AddSyntaxLine("r ::= 'A'", nullptr);
    language.LinkSyntax();
    language.AddSyntaxLine("r ::= 'B'", nullptr);
    language.LinkSyntax();
    ASSERT_EQ(language.GetRules().size(), 2u);
    EXPECT_EQ(FirstLiterals(*language.GetRules()[1]), (std::vector<std::string>{"B", "A"}));
}

TEST(ProgramLanguageTest, CharacterClassesAndCaseMap) {
    ProgramLanguage language;
    EXPECT_EQ(language.GetCharacterClass('a'),
              ProgramLanguage::kIdentifierStart | ProgramLanguage::kIdentifierPart);
    EXPECT_EQ(language.GetCharacterClass('_'), ProgramLanguage::kIdentifierPart);
    EXPECT_EQ(language.GetCharacterClass('7'), ProgramLanguage::kIdentifierPart |
                                                   ProgramLanguage::kNumberStart |
                                                   ProgramLanguage::kNumberPart);
    EXPECT_EQ(language.GetCharacterClass('"'), ProgramLanguage::kSecondQuote);
    EXPECT_EQ(language.GetCharacterClass('.'), ProgramLanguage::kDecimalPoint);
    EXPECT_EQ(language.GetCharacterClass('\''), 0);
    EXPECT_EQ(language.GetCharacterClass('\xE9'), 0);

    language.SetFirstQuoteCharacter('\'');
    language.SetSecondQuoteCharacter('`');
    language.SetDecimalPoint(0);
    language.SetNumberStartCharacters(nullptr);
    EXPECT_EQ(language.GetCharacterClass('\''), ProgramLanguage::kFirstQuote);
    EXPECT_EQ(language.GetCharacterClass('"'), 0);
    EXPECT_EQ(language.GetCharacterClass('`'), ProgramLanguage::kSecondQuote);
    EXPECT_EQ(language.GetCharacterClass('.'), 0);
    EXPECT_EQ(language.GetCharacterClass('7') & ProgramLanguage::kNumberStart, 0);

    TextString text("abc-xyz\xE9");
    language.FoldCase(text);
    EXPECT_STREQ(text.GetText(), "ABC-XYZ\xE9");
    language.SetCaseMap("ab", "x");
    text = "abc";
    language.FoldCase(text);
    EXPECT_STREQ(text.GetText(), "xbc");
}

}  // namespace
