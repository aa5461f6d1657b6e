/*
 * Runs short scripts through ProgramLanguageCode and checks the list of steps it emits, or the
 * message and line of the exception it throws. A test first fills and links the shared language
 * with Define, then calls Translate or TranslateError, which build a new program, feed it numbered
 * lines and translate it. Steps are compared by their display names, so the expected lists spell
 * out constants, variables, labels and actions in execution order. The program of the latest
 * translation stays in the fixture, where tests go on to query its labels, variables and elements.
 */
#include "language/ProgramLanguageCode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/NationalText.h"
#include "language/LanguageMessages.h"
#include "language/NamedAction.h"

namespace {

using Steps = std::vector<std::string>;

// One grammar line with the name of the action to bind to its rule. The pointers are not owned, so
// they must outlive the Define call; string literals do.
struct Rule {
    const char* line;
    // Null means the rule has no action; Define then passes a null procedure, and parsing the rule
    // adds no action step of its own.
    const char* action = nullptr;
};

// A small language in the style of the script grammar: statements end in ';', IF with an
// optional ELSE group, assignments, a few expressions.
const Rule kIfGrammar[] = {
    {"prog        ::= statement ..."},
    {"statement   ::= ifstmt | assign ';' | call ';' | proc"},
    {"ifstmt      ::= <level> 'IF' ifstmt2 'THEN' statement [ <level> ifstmt3 <local-1> statement "
     "] "
     "<local-2>"},
    {"ifstmt2     ::= expression", "IfAction"},
    {"ifstmt3     ::= 'ELSE'", "ElseAction"},
    {"assign      ::= <name> '=' expression", "AssignAction"},
    {"call        ::= 'CALL' <name>", "CallAction"},
    {"proc        ::= 'PROC' <label> ':'"},
    {"expression  ::= <name> | <number> | <string> | '(' expression ')' | list"},
    {"list        ::= 'LIST' <name> [ ',' <name> ]", "ListAction"},
};

// Holds one language and the program translated last. Helpers replace the program, so pointers
// taken from it, such as a VariableSymbol, must not be used after the next translation.
class Translation : public ::testing::Test {
protected:
    // Replaces the whole grammar, so a test may call it several times. Case sensitivity is not
    // touched here: a test that wants it must set it before this call, because literals are folded
    // as the lines are added.
    void Define(std::span<const Rule> rules) {
        language.SetFirstQuoteCharacter('\'');
        language.ClearSyntax();
        for (const Rule& rule : rules) {
            language.AddSyntaxLine(
                rule.line, rule.action ? std::make_unique<NamedAction>(rule.action) : nullptr);
        }
        // Merges rules of the same name and resolves references to rule indexes. It has to follow
        // the last added line, since until then references have no target.
        language.LinkSyntax();
    }

    // Translates the lines, numbered from 1, and lists the program's steps by name.
    Steps Translate(std::vector<const char*> lines, const char* source = "test.frk") {
        // A new program for each call starts with no lines and no labels, and level counting
        // begins again at 1. Assigning it to the member before translating lets TranslateError
        // inspect it after a throw.
        program = std::make_unique<ProgramLanguageCode>(language);
        int32_t number = 0;
        for (const char* line : lines) {
            program->AddSourceLine(++number, line, source);
        }
        program->Translate();
        Steps steps;
        for (const auto& element : program->GetElements()) {
            // The name is copied into a std::string, so a returned list stays valid when a later
            // call replaces the program, as LineBreaksAreBlanks needs.
            steps.emplace_back(element.GetProcedureName().GetText());
        }
        return steps;
    }

    // The error that translating the lines throws; fails the test when there is none.
    ProgramLanguageException TranslateError(std::vector<const char*> lines) {
        try {
            Translate(std::move(lines));
        } catch (const ProgramLanguageException& error) {
            // A failed translation must leave the program marked as not translated. The program is
            // still there to ask, because Translate stored it before the exception was thrown.
            EXPECT_FALSE(program->IsTranslated());
            return error;
        }
        // ADD_FAILURE records the failure and goes on, whereas FAIL would return without a value
        // and cannot be used in a function that returns one. The empty exception below merely
        // gives callers something to compare.
        ADD_FAILURE() << "translated without error";
        return ProgramLanguageException(TextString(), 0, nullptr, nullptr);
    }

    // Declared before the program that is constructed from it, so it is destroyed after the
    // program, as members go in reverse order.
    ProgramLanguage language;
    std::unique_ptr<ProgramLanguageCode> program;
};

TEST_F(Translation, IfElseEmitsLevelsLabelsAndActionsInPostfixOrder) {
    Define(kIfGrammar);
    // Level numbers count the alternatives parsed: prog 1, statement 2, ifstmt 3.
    EXPECT_EQ(Translate({"IF a THEN b = 1; ELSE c = \"x\";"}),
              (Steps{
                  "Push type 1 constant '3' on stack",
                  "Push var 'A' on stack",
                  "IfAction",
                  "Push var 'B' on stack",
                  "Push type 1 constant '1' on stack",
                  "AssignAction",
                  "Push type 1 constant '3' on stack",
                  "ElseAction",
                  "Label: <local-1/3>",
                  "Push var 'C' on stack",
                  "Push type 2 constant 'x' on stack",
                  "AssignAction",
                  "Label: <local-2/3>",
              }));
    EXPECT_TRUE(program->IsTranslated());
    // FindLocalLabel takes the level first and the label number second, the reverse of the order
    // in the step name: (3, 1) finds "<local-1/3>". The result is the zero-based index of the
    // step, here 8, and -1 when the level has no such label.
    EXPECT_EQ(program->FindLocalLabel(3, 1), 8);
    EXPECT_EQ(program->FindLocalLabel(3, 2), 12);
    EXPECT_EQ(program->FindLocalLabel(3, 3), -1);
    EXPECT_EQ(program->FindLocalLabel(4, 1), -1);

    // Without ELSE the whole optional group is left out: no second push of the level, no
    // ElseAction and no local-1 label. The local-2 label stands outside the group and is still
    // emitted.
    EXPECT_EQ(Translate({"IF a THEN b = 1;"}), (Steps{
                                                   "Push type 1 constant '3' on stack",
                                                   "Push var 'A' on stack",
                                                   "IfAction",
                                                   "Push var 'B' on stack",
                                                   "Push type 1 constant '1' on stack",
                                                   "AssignAction",
                                                   "Label: <local-2/3>",
                                               }));
}

TEST_F(Translation, ElseBelongsToTheInnerIf) {
    Define(kIfGrammar);
    // The outer condition uses up levels 4 (ifstmt2) and 5 (expression) before the nested
    // statement starts. When ELSE arrives the inner ifstmt is still being parsed, so its optional
    // group takes the token first.
    const Steps steps = Translate({"IF a THEN IF b THEN x = 1; ELSE y = 2;"});
    // The outer IF has level 3, the inner one level 7 (statement 6, ifstmt 7).
    EXPECT_EQ(steps[steps.size() - 2], "Label: <local-2/7>");
    EXPECT_EQ(steps.back(), "Label: <local-2/3>");
    // The local-1 label lies inside the ELSE group, so its presence tells which IF took the ELSE:
    // level 7 has one and level 3 has none.
    EXPECT_NE(program->FindLocalLabel(7, 1), -1);
    EXPECT_EQ(program->FindLocalLabel(3, 1), -1);
}

TEST_F(Translation, OptionalGroupRepeatsWhileItsStartMatches) {
    Define(kIfGrammar);
    // The group in the list rule has no '...' and yet runs twice here, for ", b" and ", c".
    // ListAction comes once, after the names, because an action follows everything its rule has
    // parsed.
    EXPECT_EQ(Translate({"x = LIST a, b, c;"}), (Steps{
                                                    "Push var 'X' on stack",
                                                    "Push var 'A' on stack",
                                                    "Push var 'B' on stack",
                                                    "Push var 'C' on stack",
                                                    "ListAction",
                                                    "AssignAction",
                                                }));
}

TEST_F(Translation, LineBreaksAreBlanks) {
    Define(kIfGrammar);
    const Steps oneLine = Translate({"x = 1; y = (z);"});
    EXPECT_EQ(Translate({"x", "= 1;", "y = (", "z", ");"}), oneLine);
    // Scripts of blanks or of no lines give no steps and no error, although the start rule asks
    // for a statement.
    EXPECT_EQ(Translate({"   ", "", " "}), Steps{});
    EXPECT_TRUE(program->IsTranslated());
    EXPECT_EQ(Translate({}), Steps{});
}

TEST_F(Translation, ScansNamesNumbersStringsAndSymbols) {
    Define(kIfGrammar);
    struct Case {
        std::vector<const char*> lines;
        Steps steps;
    };
    // Unquoted names are folded to upper case while string contents keep their case. A decimal
    // point may end a number, as in "12.", and a doubled quote inside a string stands for one
    // quote.
    const Case cases[] = {
        {{"Abc_1 = 12.;"},
         {"Push var 'ABC_1' on stack", "Push type 1 constant '12.' on stack", "AssignAction"}},
        {{"x = \"Say \"\"hi\"\"\";"},
         {"Push var 'X' on stack", "Push type 2 constant 'Say \"hi\"' on stack", "AssignAction"}},
        // A string running over a line end holds one blank for it.
        {{"x = \"a", "b\";"},
         {"Push var 'X' on stack", "Push type 2 constant 'a b' on stack", "AssignAction"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Translate(c.lines), c.steps) << c.lines[0];
    }
    // First quotes give a name that may hold blanks, or a keyword.
    EXPECT_STREQ(TranslateError({"'my var' = 'Call';"}).GetMessage().GetText(), "Syntax error");
    // The quoted text 'z' is no literal of the grammar, so it becomes a name and is folded like an
    // unquoted one. 'Call' above folds to the keyword CALL, which cannot begin an expression.
    EXPECT_EQ(Translate({"'my var' = 'z';"}),
              (Steps{"Push var 'MY VAR' on stack", "Push var 'Z' on stack", "AssignAction"}));
    // Digits followed by letters are a number and then a name.
    EXPECT_STREQ(TranslateError({"x = 12ab;"}).GetMessage().GetText(), "Missing ';' operator");
}

// An error names the line where the offending token starts; the end of input belongs to the
// last line.
TEST_F(Translation, ReportsErrorsAtTheLineOfTheOffendingToken) {
    Define(kIfGrammar);
    struct Case {
        std::vector<const char*> lines;
        const char* message;
        // Counted from 1, as Translate numbers its lines, so the matching entry of lines is at
        // lineNumber - 1.
        int32_t lineNumber;
    };
    const Case cases[] = {
        {{"x = \"open;"}, "Missing ending quote character", 1},
        {{"x = 1;", "y = \"open", "z = 1;"}, "Missing ending quote character", 2},
        {{"x = 1.2.3;"}, "More than one decimal point in number", 1},
        {{"x =\t1;"}, "Illegal character '\t'", 1},
        {{"x = 1;", "y = #;"}, "Illegal character '#'", 2},
        {{"x = 1;", "y = \xE9;"}, "Illegal character '\xE9'", 2},
        {{"PROC 1:"}, "Missing label name", 1},
        {{"CALL (x);"}, "Missing variable name", 1},
        {{"x = ; y = 1;"}, "Syntax error", 1},
        {{"x = 1 y = 2;"}, "Missing ';' operator", 1},
        {{"ELSE x = 1;"}, "Syntax error", 1},
        {{"x = 1;) y = 1;"}, "Syntax error", 1},
        {{"x = 1", "y = 2;"}, "Missing ';' operator", 2},
        {{"x = 1;", "= 2;"}, "Syntax error", 2},
        // A symbol at the end of a line is read one character ahead, past the line end.
        {{"x = ;", "y = 1;"}, "Syntax error", 1},
        {{"x = 1;", "y = )", "z = 1;"}, "Syntax error", 2},
        {{"x = 1;", "y = 2"}, "Missing ';' operator", 2},
        {{"x = ;"}, "Syntax error", 1},
    };
    for (const Case& c : cases) {
        const ProgramLanguageException error = TranslateError(c.lines);
        EXPECT_STREQ(error.GetMessage().GetText(), c.message) << c.lines.back();
        EXPECT_EQ(error.GetLineNumber(), c.lineNumber) << c.lines.back();
        // The exception carries the source line as it was given, neither folded nor cut at the
        // error.
        EXPECT_STREQ(error.GetLineText().GetText(), c.lines[c.lineNumber - 1]);
        EXPECT_STREQ(error.GetSourceName().GetText(), "test.frk");
    }
}

TEST_F(Translation, CaseSensitiveStoreFoldsNothing) {
    // Must come before Define: a literal is stored in folded or exact form when its line is added,
    // and ClearSyntax inside Define leaves this setting alone.
    language.SetCaseSensitive(1);
    Define(std::initializer_list<Rule>{{"s ::= 'Go' <name> [ <name> ]"}});
    EXPECT_EQ(Translate({"Go abc 'x y'"}),
              (Steps{"Push var 'abc' on stack", "Push var 'x y' on stack"}));
    EXPECT_EQ(program->FindVariable("ABC"), nullptr);
    // GO differs from the literal 'Go', so it is scanned as a name, and the rule cannot begin with
    // a name.
    EXPECT_STREQ(TranslateError({"GO abc"}).GetMessage().GetText(), "Syntax error");
}

TEST_F(Translation, NumberAndStringElementsRequireTheirTokens) {
    Define(std::initializer_list<Rule>{{"s ::= 'N' <number> | 'S' <string>"}});
    // Once 'N' has matched, the alternative is chosen, and a wrong token gives the message for the
    // expected element instead of the general "Syntax error".
    EXPECT_STREQ(TranslateError({"N x"}).GetMessage().GetText(), "Missing number");
    EXPECT_STREQ(TranslateError({"S 1"}).GetMessage().GetText(), "Missing string");
    EXPECT_EQ(Translate({"S \"a\""}), Steps{"Push type 2 constant 'a' on stack"});
}

TEST_F(Translation, EmptyStoreTranslatesOnlyEmptyScripts) {
    // Define is not called, so the language has no rules at all. A blank line yields no token and
    // passes; the first real token raises the error. A null source name is accepted as well.
    program = std::make_unique<ProgramLanguageCode>(language);
    program->AddSourceLine(1, "  ", nullptr);
    program->Translate();
    EXPECT_TRUE(program->IsTranslated());
    EXPECT_STREQ(TranslateError({"x"}).GetMessage().GetText(),
                 "No syntax has been defined for language");
}

TEST_F(Translation, SymbolsAreLongestLiteralPrefixes) {
    Define(
        std::initializer_list<Rule>{{"s ::= op ..."}, {"op ::= '<' | '=' | '<>' | '<=>'", "Op"}});
    // "<=" begins the literal "<=>" but is none itself.
    EXPECT_STREQ(TranslateError({"<= "}).GetMessage().GetText(), "Illegal character '<'");
    EXPECT_EQ(Translate({"<> < = <=>"}), (Steps{"Op", "Op", "Op", "Op"}));
    EXPECT_EQ(Translate({"<"}), Steps{"Op"});
}

TEST_F(Translation, LocalLabelFirstAlternativeMatchesAnyToken) {
    // A local label consumes no token, so its alternative is taken whatever comes next. For "X"
    // rule a emits its label at level 2, since s has level 1, and 'X' is then matched by s.
    Define(std::initializer_list<Rule>{{"s ::= a 'X' | 'Y'"}, {"a ::= <local-1> | 'Z'"}});
    EXPECT_EQ(Translate({"X"}), Steps{"Label: <local-1/2>"});
    // The group cannot start and has no end, so the rest of the alternative is skipped.
    Define(std::initializer_list<Rule>{{"s ::= 'A' [ 'B' 'C' <local-1>"}});
    // After 'A' the input ends and 'B' does not match. The skip runs to the end of the
    // alternative, so the label that follows 'C' is not emitted either.
    EXPECT_EQ(Translate({"A"}), Steps{});
    EXPECT_EQ(Translate({"A B C"}), Steps{"Label: <local-1/1>"});
    // Without a group end the group is not entered again.
    EXPECT_STREQ(TranslateError({"A B C B C"}).GetMessage().GetText(), "Syntax error");
}

TEST_F(Translation, ProcedureLabelsBindTheirNames) {
    Define(kIfGrammar);
    // The steps are label P (0), push X (1), push 1 (2), AssignAction (3), push P (4), CallAction
    // (5) and the second label P (6).
    Translate({"PROC p: x = 1; CALL p; proc P:"});
    // The lookup folds its argument, so "p" finds the symbol stored as "P".
    VariableSymbol* symbol = program->FindVariable("p");
    ASSERT_NE(symbol, nullptr);
    EXPECT_STREQ(symbol->GetName(), "P");
    // Defined twice: the later definition counts, both labels stay.
    EXPECT_EQ(symbol->GetProcedureLabel(), 6);
    EXPECT_EQ(program->GetElements()[0].GetProcedureName(), "Label: 'P'");
    EXPECT_EQ(program->GetElements()[6].GetProcedureName(), "Label: 'P'");
    // A variable that no PROC names keeps kNoLabel, which tells it apart from a procedure whose
    // label is step 0.
    EXPECT_EQ(program->FindVariable("x")->GetProcedureLabel(), VariableSymbol::kNoLabel);

    std::vector<std::string> names;
    for (auto* item = program->GetVariables().GetFirstObject<VariableSymbol>(); item != nullptr;
         item = LinkedList::GetNextObject(item)) {
        names.emplace_back(item->GetName());
    }
    // P occurs three times in the script, in both cases of letter, but has a single entry.
    EXPECT_EQ(names, (std::vector<std::string>{"P", "X"}));
}

TEST_F(Translation, BuiltInStepNamesAreTranslatable) {
    Define(kIfGrammar);
    LanguageMessages::Get();
    const char* const keys[] = {"Push var '*1*' on stack", "Push type *1* constant '*2*' on stack",
                                "Label: <local-*1*/*2*>", "Label: '*1*'"};
    // The third text swaps the placeholders: *1* is the label number and *2* the level, so label 2
    // at level 5 reads "Marke 5.2".
    const char* const translations[] = {"Var *1*", "Konst *1*/*2*", "Marke *2*.*1*", "Proz *1*"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(NationalText::SetTextByKey(keys[i], translations[i]), 1) << keys[i];
    }
    // The PROC statement takes levels 2 and 3, so the IF statement gets 4 and its ifstmt 5. The
    // string "*1*" checks that inserted text is not itself searched for placeholders.
    const Steps steps = Translate({"PROC p: IF x THEN y = \"*1*\";"});
    // The texts are set through static functions and outlast this test, so each key gets itself
    // back as its text before the comparison; later translations would otherwise show the changed
    // names.
    for (const char* key : keys) {
        NationalText::SetTextByKey(key, key);
    }
    EXPECT_EQ(steps, (Steps{"Proz P", "Konst 1/5", "Var X", "IfAction", "Var Y", "Konst 2/*1*",
                            "AssignAction", "Marke 5.2"}));
}

TEST_F(Translation, DeepNestingFailsCleanly) {
    Define(kIfGrammar);
    // The string must live until the translation ends, because the line is passed on as a pointer
    // to its characters.
    const std::string nested =
        "x = " + std::string(100000, '(') + "y" + std::string(100000, ')') + ";";
    EXPECT_STREQ(TranslateError({nested.c_str()}).GetMessage().GetText(),
                 "Statements nested too deeply");
    const std::string fine = "x = " + std::string(1000, '(') + "y" + std::string(1000, ')') + ";";
    // A thousand levels are still accepted. Parentheses emit nothing, which leaves push X, push Y
    // and AssignAction.
    EXPECT_EQ(Translate({fine.c_str()}).size(), 3u);
}

TEST_F(Translation, ValueStackIsLastInFirstOut) {
    program = std::make_unique<ProgramLanguageCode>(language);
    // Popping an empty stack gives null instead of failing, so a caller has to check the result
    // before using it. The stack works without any source line or translation.
    EXPECT_EQ(program->PopValue(), nullptr);
    program->PushValue(std::make_unique<ProgramValue>(TextString("1"), ProgramValue::kNumber));
    program->PushValue(std::make_unique<ProgramValue>(TextString("b"), ProgramValue::kText));
    EXPECT_EQ(program->PopValue()->GetText(), "b");
    EXPECT_EQ(program->PopValue()->GetType(), ProgramValue::kNumber);
}

}  // namespace
