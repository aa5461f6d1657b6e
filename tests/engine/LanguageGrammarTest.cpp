/*
 * Checks the script grammar through what translation makes of it: the rules the four builders
 * register, the tables linking yields, and the steps a script turns into. Most tests send a short
 * script through Translate over one shared Language and compare the elements, cut down to action
 * names by StatementActions or to short steps by Listing, with a string written by hand. Tests
 * that clear, build or define a syntax take their own LanguageOfRun, so the shared one stays as
 * defined. Rejected scripts are checked by the ProgramLanguageException that translation throws.
 * Scripts are only translated here, never run.
 */
#include "engine/Language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/EngineApp.h"
#include "engine/Frelk.h"
#include "engine/grammar/ScriptSyntaxTable.h"
#include "language/ProgramLanguageCode.h"
#include "platform/dispatch/ComponentModule.h"

namespace {

// A Language belongs to the run of an engine object.
class LanguageOfRun {
public:
    // Hands out a reference obtained from the application member, so the LanguageOfRun has to
    // outlive each use of it. The tests therefore keep the run in a named local or static and take
    // the reference on the next line; calling Get on a temporary would leave the reference
    // dangling.
    Language& Get() { return application.GetLanguage(); }

private:
    // The order of these three members matters. C++ initializes members in the order they are
    // declared: the engine is made from the module, and the application from the dereferenced
    // engine. Moving a line up would use a member that is not yet constructed. Destruction runs
    // the other way round, so the application goes first and the module last.
    platform::ComponentModule module;
    platform::Ref<Frelk> engine = platform::MakeRef<Frelk>(module);
    EngineApp application{*engine};
};

using Steps = std::vector<std::string>;

// The grammar is defined once: translating a script does not change it.
Language& ScriptLanguage() {
    // Function-local statics are initialized on the first call, in the order written: the run, the
    // reference into it, then the definition of its grammar. Later calls skip all three and get
    // the same Language, so the cost of defining is paid once per test program. Tests must not
    // change the syntax of this shared object, because the tests after them would see the change.
    static LanguageOfRun run;
    static Language& language = run.Get();
    // The lambda is there to run DefineGrammar as part of a static's initializer, which is what
    // limits it to one run. It can name language without capturing it because that is a static.
    // The bool result is dropped and the error text kept, since the text is what the check below
    // reports.
    static const TextString error = [] {
        TextString text;
        language.DefineGrammar(text);
        return text;
    }();
    // This check stands outside the static initializer, so it is made at each call: if the
    // definition failed, the tests that use the shared language report it, not just the first one.
    // The failure is not fatal, and the language is returned either way.
    EXPECT_STREQ(error.GetText(), "");
    return language;
}

// Returns the translated program for the caller to own. The program is built over the shared
// static Language, which lives until the process ends, so the program may be kept freely. A script
// that the grammar rejects makes Translate throw a ProgramLanguageException; it passes through
// here to the caller, and the unique_ptr frees the half-made program on the way.
std::unique_ptr<ProgramLanguageCode> Translate(std::string_view script) {
    auto program = std::make_unique<ProgramLanguageCode>(ScriptLanguage());
    program->AddSourceLine(1, std::string(script).c_str(), "test.frk");
    program->Translate();
    return program;
}

// Turns the outcome of a translation into a string, so that a table of rejected scripts can be
// checked with one comparison. A script that is accepted against expectation gives "translated",
// which matches no expected message and so shows up as an ordinary mismatch. Exceptions of other
// types are not caught and end the test.
std::string TranslationError(std::string_view script) {
    try {
        // The translated program is dropped at once; what counts here is whether the call throws.
        Translate(script);
    } catch (const ProgramLanguageException& error) {
        // The text is copied into the returned std::string while the exception object still
        // exists, so the result does not depend on it afterwards.
        return error.GetMessage().GetText();
    }
    return "translated";
}

// Splits at white space, so that an expected list can be written as one literal and broken over
// source lines wherever it suits. Runs of blanks count as one separator, and an empty text gives
// an empty list, which is how the row for "DO; END;" says that no action is expected.
Steps Words(std::string_view text) {
    Steps words;
    // The braces are needed: with round brackets this line would be read as the declaration of a
    // function that takes a string, not as a stream built from the text.
    std::istringstream stream{std::string(text)};
    // The extraction is the loop condition, so the loop ends when no word is left and a failed
    // read is never stored.
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// The names of the actions that the script's statements run, in program order, without the
// translator's pushes and labels and without the two actions that end every program.
Steps StatementActions(std::string_view script) {
    // The program is kept in a local because the loop below walks its elements by reference.
    // Translating inside the loop header would let the program go before the first element is
    // read.
    const auto program = Translate(script);
    Steps names;
    for (const ProgramElement& element : program->GetElements()) {
        // Pushes and labels are the built-in elements; what remains are elements that carry an
        // action of the grammar. Their names are kept in program order and with repeats, so a row
        // states both the number and the order of the actions.
        if (!element.IsBuiltIn()) {
            names.emplace_back(element.GetProcedureName().GetText());
        }
    }
    // The two closing actions are checked before they are cut off, so that a changed program end
    // is reported and not mistaken for part of a statement. The size test must come first, because
    // end() - 2 is not valid on a shorter list. For "RUN;" the list is PostProcessingAction,
    // PostProcessingAction, EndProgramAction: the last two match and go, and the first stays as
    // the action of RUN itself.
    const Steps end{"PostProcessingAction", "EndProgramAction"};
    if (names.size() < 2 || !std::equal(end.begin(), end.end(), names.end() - 2)) {
        // The failure does not stop the test. The uncut list is returned, so the caller's
        // comparison can also show which names were there.
        ADD_FAILURE() << "no end of program: " << script;
        return names;
    }
    names.resize(names.size() - 2);
    return names;
}

// One step in short: a variable by its name, a constant as #1 or "text", a local label as
// L1/16, a procedure label as P:, an action by its name without "Action".
std::string ShortStep(const ProgramElement& element) {
    // A copy of the name, which the lambda below uses by reference; all forms of the short step
    // are cut out of it.
    const std::string name = element.GetProcedureName().GetText();
    const auto quoted = [&name] {
        // Takes the text between the first and the last single quote, so a quote inside the value
        // is kept. An empty name in quotes gives an empty string. When there is no quote at all,
        // find returns npos and adding 1 wraps to 0, while rfind also returns npos; substr(0,
        // npos) then gives the whole name unchanged.
        const auto start = name.find('\'') + 1;
        return name.substr(start, name.rfind('\'') - start);
    };
    if (!element.IsBuiltIn()) {
        // Cuts off the last six characters, the length of "Action", without looking at them.
        // StopAction becomes Stop; a name with another ending would lose six characters just the
        // same, so FindlineActions would come out as FindlineA. An action named plainly "Action"
        // would give an empty step.
        return name.substr(0, name.size() - 6);
    }
    if (name.starts_with("Push var")) {
        return quoted();
    }
    // The type number in the element's name tells text constants from numeric ones: type 2 is
    // listed in double quotes, type 1 with a leading '#'. The level numbers of statements are
    // pushed as type 1 too, so at this point they look exactly like a number from the script;
    // Listing tells them apart later.
    if (name.starts_with("Push type 2")) {
        return '"' + quoted() + '"';
    }
    if (name.starts_with("Push type 1")) {
        return '#' + quoted();
    }
    // The tested prefix is 14 characters long, so the useful part starts at index 14, and taking
    // 15 off the length also drops the closing bracket. "Label: <local-1/16>" has 19 characters,
    // so 4 are taken from index 14, which gives "1/16" and the step L1/16.
    if (name.starts_with("Label: <local-")) {
        return "L" + name.substr(14, name.size() - 15);
    }
    // Built-in elements that matched none of the prefixes above end here and are listed as a
    // procedure label. A new kind of built-in element would therefore show up in a listing with a
    // colon after it, not as an error.
    return quoted() + ":";
}

// The whole program in short steps, without the four steps that end every program. Level
// numbers become a, b, ... in the order they first appear, so that the listing shows which
// pushes and labels belong to one statement without depending on how levels are counted.
std::string Listing(std::string_view script) {
    // As in StatementActions, the program must outlive the loop over its elements.
    const auto program = Translate(script);
    Steps steps;
    for (const ProgramElement& element : program->GetElements()) {
        steps.push_back(ShortStep(element));
    }
    // Removes the two closing actions together with two built-in elements that StatementActions
    // never sees. The cut comes before the level numbers are collected, so a label among these
    // last steps cannot turn a constant of the script into a letter. The four steps are taken for
    // granted here: with fewer, the unsigned size would wrap and resize would throw.
    steps.resize(steps.size() - 4);
    // First pass: collects the level numbers from the labels, which are the one place where a
    // number is surely a level. This needs a pass of its own because the push of a level can stand
    // before its label. In "IF a THEN x = b;" the push is the first step and the label the last,
    // so when the push is met it is not yet known whether its number is a level or a constant.
    std::set<std::string> levels;
    for (const std::string& step : steps) {
        if (step[0] == 'L' && step.find('/') != std::string::npos) {
            // The level is the part after the slash: from L2/16 this keeps 16. The 2 tells the
            // labels of one statement apart and stays in the listing.
            levels.insert(step.substr(step.find('/') + 1));
        }
    }
    // One map serves the whole listing, so a level number keeps its letter wherever it comes back,
    // in a push as well as in a label.
    std::map<std::string, char> letters;
    std::string text;
    for (std::string step : steps) {
        // A level number follows the '#' of a push or the '/' of a label.
        const auto mark = step[0] == '#' ? 0 : step.find('/');
        // Replaces a number only if some label of the script carries it. Steps with neither mark
        // have npos and are passed over. A level that has no label stays a number, as the #4 of
        // REGSAVE does in the control flow test. A constant that happens to equal a level of the
        // same script would become a letter too, so choose other constants in scripts that are
        // listed.
        if (mark != std::string::npos && levels.contains(step.substr(mark + 1))) {
            // The letter is worked out from the size of the map before the insertion, so the first
            // new level gets 'a' + 0, the next 'a' + 1. For a level already known try_emplace
            // inserts nothing and returns the existing entry. With 16 as the first level, #16
            // becomes #a, and L2/16, whose mark is at index 2, becomes L2/a.
            const auto letter =
                letters.try_emplace(step.substr(mark + 1), static_cast<char>('a' + letters.size()));
            step = step.substr(0, mark + 1) + letter.first->second;
        }
        // Steps are joined by single spaces with none in front, because the listing is compared as
        // one string and an extra blank would count as a difference.
        text += (text.empty() ? "" : " ") + step;
    }
    return text;
}

// One row of a statement table. The actions are the names in the order of the program, parted by
// blanks, without the two that end it. Both members point to string literals, so rows can be
// copied and passed on without thought for ownership.
struct StatementCase {
    const char* script;
    const char* actions;
};

// Checks the rows one by one and goes on after a mismatch, naming the script that caused it. A
// script that does not translate is different: its exception is not caught here, so it ends the
// whole test at that row and the rows below it are not checked.
void ExpectActions(std::span<const StatementCase> cases) {
    for (const StatementCase& c : cases) {
        EXPECT_EQ(StatementActions(c.script), Words(c.actions)) << c.script;
    }
}

// Works on a language of its own, since it clears the syntax and calls the builders one at a time,
// without linking. It pins three things: how many lines each builder adds, that bound lines have
// separate action objects, and which class and name text some of these objects have.
TEST(LanguageGrammar, BuildersAddTheirLinesInOrderEachBoundLineWithItsOwnAction) {
    LanguageOfRun run;
    Language& language = run.Get();
    // The counts below run up from zero, so whatever the new language already holds must go first.
    language.ClearSyntax();
    // The builders are given as pointers to member functions, in the order in which they have to
    // be called, each with the number of lines it adds. A line added to or taken out of a builder
    // means changing its number here.
    const struct {
        void (Language::*define)();
        std::size_t lines;
    } builders[] = {{&Language::DefineSyntax1, 289},
                    {&Language::DefineSyntax2, 467},
                    {&Language::DefineSyntax3, 495},
                    {&Language::DefineSyntax4, 379}};
    std::size_t lines = 0;
    int number = 0;
    for (const auto& builder : builders) {
        (language.*builder.define)();
        // The expected size is a running total: 289, then 756, 1251 and 1630. If one builder adds
        // a different number of lines, the checks of the builders after it fail as well, so the
        // first message is the one to look at.
        lines += builder.lines;
        EXPECT_EQ(language.GetRules().size(), lines) << "builder " << ++number;
    }
    // Each bound line gets its own object, made when first asked for.
    const SyntaxTable syntax = language.GetSyntax();
    // A set of addresses, used to count different objects. If two lines shared one action, the set
    // would come out smaller than the 1230 expected below. Set against the 1630 lines, that leaves
    // 400 lines without an action of their own.
    std::set<const SemanticProcedure*> actions;
    // Keeps the action under the name of its rule. If a name occurs on more than one bound line,
    // the assignment in the loop overwrites the earlier entry and the last one stays.
    std::map<std::string, const SemanticProcedure*> byRule;
    for (uint32_t rule = 0; rule < syntax.rules.size(); ++rule) {
        // Lines without a bound action must be skipped before asking for one; HasProcedure is what
        // tells them apart.
        if (language.HasProcedure(rule)) {
            const SemanticProcedure* action = language.GetProcedure(rule);
            // Asking a second time has to give the same address. Program elements are compared by
            // the address of their operation in a later test, which makes sense only if a rule
            // keeps one object.
            EXPECT_EQ(language.GetProcedure(rule), action);
            actions.insert(action);
            byRule[std::string(syntax.NameOf(syntax.rules[rule]))] = action;
        }
    }
    EXPECT_EQ(actions.size(), 1230u);
    EXPECT_FALSE(actions.contains(nullptr));
    // The order of the table counts too, not just its size: the rule at index 0 must be mainprog,
    // which the first builder adds.
    EXPECT_EQ(syntax.NameOf(syntax.rules.front()), "mainprog");

    // Lines that bind one class hold objects of that class; classes that share a name text are
    // still distinct classes.
    const auto sameClass = [&byRule](const char* a, const char* b) {
        // typeid applied to the dereferenced pointer gives the class of the object itself, not the
        // base class of the pointer. The lookup uses at, which throws for a name that is
        // misspelled or has no action, so a typing error cannot slip through as a comparison.
        return typeid(*byRule.at(a)) == typeid(*byRule.at(b));
    };
    EXPECT_TRUE(sameClass("returnstmt", "exitprocstm"));
    EXPECT_TRUE(sameClass("endrunstmt", "runstmt"));
    // The expected lists elsewhere cannot see this difference, because both classes report the
    // same name: "COM c SET p TO q;" and the form with COM(x) both show ComSetComAction. These
    // checks are what keeps the two classes apart.
    EXPECT_FALSE(sameClass("comsetcom", "comsettxt"));
    EXPECT_FALSE(sameClass("examinestmt", "examinstatu"));
    // The names are texts that the actions report, and they follow neither from the rule nor from
    // the class. They are what the statement tables compare: mailccexp reports just "Action",
    // which is why the MAIL TO row shows that bare word for CC, and mailattexp reports
    // MailCcexpressionAction, which is why that name appears there before MailAttachAction.
    // Correcting a spelling in one place means changing those rows as well.
    const std::map<std::string, std::string> names = {
        {"comsetcom", "ComSetComAction"}, {"comsettxt", "ComSetComAction"},
        {"examinestmt", "ExamineAction"}, {"examinstatu", "ExamineAction"},
        {"mailccexp", "Action"},          {"mailattexp", "MailCcexpressionAction"},
        {"yymmddfunc", "yymmddAction"},   {"findlinsfun", "FindlineActions"},
        {"objinslast", "ObjLaAction"},    {"extlnksetls", "MonitorListAction"},
    };
    for (const auto& [rule, name] : names) {
        EXPECT_EQ(byRule.at(rule)->GetName(), name.c_str()) << rule;
    }
}

TEST(LanguageGrammar, DefinesAndLinksTheWholeGrammarAgainAndAgain) {
    LanguageOfRun run;
    Language& language = run.Get();
    // Two rounds on the same object: the second definition must replace the first. If it added to
    // it, the sizes checked below would grow in the second round.
    for (int round = 0; round < 2; ++round) {
        TextString error;
        // A failed definition stops the test here, with the text that DefineGrammar left in error,
        // since the counts would say nothing after that.
        ASSERT_TRUE(language.DefineGrammar(error)) << error.GetText();
        // This is one less than the 1630 lines the four builders give before linking, so the two
        // figures cannot stand in for each other. A change to the grammar usually means changing
        // both.
        EXPECT_EQ(language.GetRules().size(), 1629u);
        EXPECT_EQ(language.GetLiterals().size(), 631u);
    }
    // The two kinds of quotes have different jobs in a script: double quotes enclose a text
    // constant, single quotes a name, so swapping these classes would change the meaning of
    // scripts without an error. Folding of case can be seen in the listings further down, where
    // the variable x of a script comes back as X.
    EXPECT_EQ(language.GetCharacterClass('"'), ProgramLanguage::kSecondQuote);
    EXPECT_EQ(language.GetCharacterClass('\''), ProgramLanguage::kFirstQuote);
    EXPECT_TRUE(language.FoldsCase());
}

// The whole table, element by element, and the index of the first difference.
template <class Entry>
void ExpectSameTable(std::span<const Entry> compiled, std::span<const Entry> read,
                     const char* table) {
    // A difference in size is reported on its own but does not stop the function, so the index of
    // the first difference is still worked out.
    EXPECT_EQ(compiled.size(), read.size()) << table;
    // Both ends are passed, so the comparison stops at the end of the shorter table and never
    // reads past it.
    const auto difference =
        std::mismatch(compiled.begin(), compiled.end(), read.begin(), read.end());
    // Both iterators must have reached their ends. Testing one would miss the case where one table
    // is the beginning of the other: with 3 compiled entries and 5 read ones that start with the
    // same 3, the first iterator is at its end, the second is not, and the index reported is 3.
    EXPECT_TRUE(difference.first == compiled.end() && difference.second == read.end())
        << table << " differ from index " << (difference.first - compiled.begin());
}

// The build reads and links the builders' lines with the store's own reader; its tables must be
// what the builders and the link give at run time, so that the two can never drift apart.
TEST(LanguageGrammar, CompiledGrammarIsTheBuildersLinesReadAndLinked) {
    LanguageOfRun run;
    Language& language = run.Get();
    // The builders add to what is there, so the table has to be empty for its indexes to agree
    // with those of the compiled one.
    language.ClearSyntax();
    // The order of the four calls is part of what is checked. The tables are compared index by
    // index, so calling the builders in another order would shift the entries even though the
    // grammar meant the same.
    language.DefineSyntax1();
    language.DefineSyntax2();
    language.DefineSyntax3();
    language.DefineSyntax4();
    // Linking has to wait until all four builders have run, because lines of one builder refer to
    // names that another defines; the test with the first builder alone shows the error that comes
    // otherwise.
    language.LinkSyntax();
    // Taken after the link, as the finished tables are wanted. The tables compared below are spans
    // and hold no copies, so language must stay alive and unchanged until the comparison is done.
    const SyntaxTable read = language.GetSyntax();
    const SyntaxTable& compiled = ScriptSyntaxTable();
    // The tables are compared one at a time, so that the message says which of them differs and
    // from where. Entries of these tables refer to one another, so one changed line in a builder
    // can give several failures at once.
    ExpectSameTable(compiled.rules, read.rules, "rules");
    ExpectSameTable(compiled.alternatives, read.alternatives, "alternatives");
    ExpectSameTable(compiled.elements, read.elements, "elements");
    ExpectSameTable(compiled.literals, read.literals, "literals");
    ExpectSameTable(compiled.startSets, read.startSets, "start sets");
    ExpectSameTable(compiled.literalWords, read.literalWords, "literal words");
    ExpectSameTable(compiled.literalSlots, read.literalSlots, "literal slots");
    // The texts are compared as a whole, and a failure gives no position in them.
    EXPECT_TRUE(compiled.texts == read.texts) << "texts differ";
}

// The defined grammar is the compiled one; a rule's action is made when a translation first
// needs it, through the stand-ins, and kept for the rest of the run.
TEST(LanguageGrammar, ActionsAreMadeWhenFirstTranslatedAndKept) {
    LanguageOfRun run;
    Language& language = run.Get();
    // Collects the class names in the order in which the language asks for actions. The callback
    // holds this vector by reference, so it must still exist at each translation made with this
    // language.
    std::vector<std::string> made;
    TextString error;
    // The callback is asked when an action of some class is needed. Here it notes the name and
    // returns null, which means that it supplies no object of its own; translation goes on all the
    // same, as the checks below show.
    ASSERT_TRUE(language.DefineGrammar(error, [&made](ActionClassId id) -> std::unique_ptr<Action> {
        made.emplace_back(ActionClassRowOf(id).name);
        return nullptr;
    }));
    // Comparing addresses, not contents, shows that the language uses the compiled table in place
    // and has neither copied nor rebuilt it.
    EXPECT_EQ(language.GetSyntax().rules.data(), ScriptSyntaxTable().rules.data());
    // Defining the grammar must not ask for a single action; the requests come with the first
    // translation.
    EXPECT_TRUE(made.empty());
    // Translates the same two statements afresh at each call and returns the addresses of the
    // actions used. The program ends with the call, but the addresses stay meaningful, since the
    // actions are held by the language and not by the program. That is what allows two calls to be
    // compared.
    const auto operations = [&language] {
        ProgramLanguageCode program(language);
        program.AddSourceLine(1, "STOP; STOP;", "test.frk");
        program.Translate();
        // Inside the lambda this vector hides the variable of the same name that holds the lambda;
        // the return below gives back the vector.
        std::vector<const SemanticProcedure*> operations;
        for (const ProgramElement& element : program.GetElements()) {
            if (!element.IsBuiltIn()) {
                operations.push_back(element.GetOperation());
            }
        }
        return operations;
    };
    const auto first = operations();
    // Four operations need three classes: STOP occurs twice but is asked for once, followed by the
    // two actions that end the program. The extra round brackets keep the commas of the braced
    // list from being taken as separators of macro arguments.
    EXPECT_EQ(made, (Steps{"StopAction", "PostProcessingAction", "EndProgramAction"}));
    // Must be an ASSERT, because the next line reads the elements 0 and 1.
    ASSERT_EQ(first.size(), 4u);
    // Both STOP statements have to point to the same object: an action belongs to the rule, not to
    // the place in the script where it is used.
    EXPECT_EQ(first[0], first[1]);
    // The second translation has to find the same objects again, and the size check after it shows
    // that no further class was asked for.
    EXPECT_EQ(operations(), first);
    EXPECT_EQ(made.size(), 3u);
}

TEST(LanguageGrammar, FirstBuilderAloneDoesNotLink) {
    LanguageOfRun run;
    Language& language = run.Get();
    language.ClearSyntax();
    language.DefineSyntax1();
    // The call is expected to throw. If it returns, the line after it records a failure, so the
    // test cannot pass just because nothing happened.
    try {
        language.LinkSyntax();
        ADD_FAILURE() << "linked";
    } catch (const ProgramLanguageException& error) {
        // The first builder refers to changestmt, which one of the other builders defines. The
        // exact text is compared, so moving that rule into the first builder, or changing which
        // missing name is met first, changes the expected message.
        EXPECT_STREQ(error.GetMessage().GetText(),
                     "Syntax name 'changestmt' is not defined anywhere in syntax");
    }
}

// Every statement family of the first builder: frame, procedures, commands, timers,
// messaging, SNMP, cache, PING, ODBC, BUFFER and TRACEDUMP. Options run their setters in the
// order written, before the statement's own action.
TEST(LanguageGrammar, FirstBuilderStatements) {
    // Reading a row: the action of a part comes before the action of the whole. A number in the
    // script adds a NumberAction in front of the action that uses it, so "SLEEP 3;" gives
    // NumberAction SleepAction, while variables and texts are pushes and do not appear. A clause
    // inside an option follows the same rule: VALUE a AS INTEGER gives OdbcIntegerAction and then
    // OdbcSqlValueAction, and TRANSLATE a TO b gives the TO action first. Some setters serve
    // several statements: ListenStatusAction also stands for STATUS in GETMESSAGE, REPLY and SEND.
    const StatementCase cases[] = {
        {"DO; END;", ""},
        {"DO; STOP; CONSOLEMODE 1; END;", "StopAction NumberAction ConmodeAction"},
        {"RUN;", "PostProcessingAction"},
        {"CALL p;", "CallAction"},
        {"PROC p: EXITPROC; RETURN;", "ProcedureAction ReturnAction ReturnAction"},
        {"RANDOMSEED 5;", "NumberAction RandomseedAction"},
        {"COMMANDLINE \"ls\" STATUS s;", "CommandlineStatusAction CommandlineAction"},
        {"EXEC \"prog\" NOWAIT LOG OK STATUS r OUTPUT o INPUT i DIRECTORY \"d\";",
         "ExecNowaitAction ExecLogAction ExecOkAction ExecReturnAction ExecOutputAction "
         "ExecInputlistAction ExecDirectoryAction ExecAction"},
        {"TIMER AT t EVERY e UNTIL u WEEKDAYS w LATE l SKIP CALL p SET a = LIST(b), c = 1;",
         "TimerAtEveryAction TimerAtUntilAction TimerAtWeekdaysAction TimerAtLateAction "
         "TimerAtSkipAction TimerSetListAction NumberAction TimerSetExpressionAction "
         "TimerAtAction"},
        {"TIMER CLEAR;", "TimerClearAction"},
        {"MONNAMES m; DAYNAMES d; WEEKSTART 1;",
         "SetMonnamesAction SetDaynamesAction NumberAction WeekstartAction"},
        {"LISTEN STOP PORT 8;", "NumberAction ListenPortAction ListenStopAction"},
        {"LISTEN CALL p KEY k PORT 8 STATUS s SIMPLE;",
         "ListenKeyAction NumberAction ListenPortAction ListenStatusAction SendSimpleAction "
         "ListenAction"},
        {"GETMESSAGE m STATUS s CLIENT c PORT p;",
         "ListenStatusAction GetmessageClientAction GetmessagePortAction GetmessageAction"},
        {"REPLY LIST(l) STATUS s;", "ListenStatusAction ReplyListAction"},
        {"REPLY x;", "ReplyExpressionAction"},
        {"SEND LIST(l) STATUS s;", "ListenStatusAction SendListAction"},
        {"SEND x TO h PORT p KEY k STATUS s;",
         "SendToAction ListenPortAction ListenKeyAction ListenStatusAction SendExpressionAction"},
        {"SEND x REPLY r SIMPLE;", "SendReplyAction SendSimpleAction SendExpressionAction"},
        {"ENV SET \"a\" INTO \"b\" STATUS s;", "EnvStatusAction EnvAction"},
        {"CURRENTDIR d STATUS s;", "CurrentdirStatusAction CurrentdirAction"},
        {"SLEEP 3;", "NumberAction SleepAction"},
        {"SNMP INIT AGENT a STATUS s IN \"p\" POOL \"o\" IPADDR \"i\" CONTEXT \"c\" TIMEOUT 1 "
         "RETRY 2;",
         "SnmpStatusAction SnmpInAction SnmpPoolAction SnmpIpaddrAction SnmpContextAction "
         "NumberAction SnmpTimeoutAction NumberAction SnmpRetryAction SnmpInitagentAction"},
        {"SNMP INIT \"x\" FIELD f OID \"1.3\";", "SnmpOidAction SnmpInitfieldAction"},
        {"SNMP INIT TRAP IN \"p\" POOL \"o\" MAX 5;",
         "SnmpInAction SnmpPoolAction NumberAction SnmpMaxAction SnmpInitTrapAction"},
        {"SNMP WALK \"a\" PREFIX \"b\" STATUS s MAX 1;",
         "SnmpStatusAction NumberAction SnmpMaxAction SnmpWalkAction"},
        {"SNMP GET \"a\" STATUS s;", "SnmpStatusAction SnmpGetAction"},
        {"SNMP TRAP START STATUS s; SNMP TRAP STOP; SNMP TRAP RESET;",
         "SnmpStatusAction SnmpStartAction SnmpStopAction SnmpResetAction"},
        {"SNMP RENAME \"a\" TO \"b\" STATUS s; SNMP DEFAULT;",
         "SnmpStatusAction SnmpRenameAction SnmpDefaultAction"},
        {"CACHE c PUT \"t\" STATUS s TIME 5;",
         "CacheMessageAction NumberAction CachePutTimeAction CachePutAction"},
        {"CACHE c GET v STATUS s TIME t;", "CacheMessageAction CacheGetTimeAction CacheGetAction"},
        {"CACHE c ACCEPT STATUS s; CACHE c CLEAR; CACHE c REMOVE \"k\" REMOVED r STATUS s;",
         "CacheMessageAction CacheAcceptAction CacheClearAction CacheRemovedAction "
         "CacheMessageAction CacheRemoveAction"},
        {"PING h REPEAT 1 PERIOD 2 TIMEOUT 3 OK o TIME t STATUS s;",
         "NumberAction PingRepeatAction NumberAction PingPeriodAction NumberAction "
         "PingTimeoutAction PingOkAction PingTimeAction PingMessageAction PingAction"},
        {"ODBC db CONNECT STATUS s USERID \"u\" SOURCE \"s\" PASSWORD \"p\" MAXLENGTH 9 ROLLBACK "
         "AUTOCOMMIT NOAUTOCOMMIT;",
         "OdbcMessageAction OdbcUserAction OdbcSourceAction OdbcPasswordAction NumberAction "
         "OdbcMaxlengthAction OdbcConnectRollbackAction OdbcConnectAutocommitAction "
         "OdbcConnectNoautocommitAction OdbcConnectAction"},
        {"ODBC db DISCONNECT STATUS s; ODBC db ROLLBACK; ODBC db COMMIT STATUS s;",
         "OdbcMessageAction OdbcDisconnectAction OdbcRollbackAction OdbcMessageAction "
         "OdbcCommitAction"},
        {"ODBC db SQL \"q\" STATUS s VALUE a AS INTEGER, LIST(l) AS CHAR, b BUFFER \"f\" KEYS "
         "NONKEYS LIKE NULL \"n\";",
         "OdbcMessageAction OdbcIntegerAction OdbcSqlValueAction OdbcCharAction "
         "OdbcSqlValueListAction OdbcSqlValueAction BufferKeysAction BufferNonkeysAction "
         "BufferLikesAction OdbcSqlBufferAction OdbcSqlNullAction OdbcSqlAction"},
        {"ODBC db SQL \"q\" VALUE a AS DATE, b AS TIME, c AS TIMESTAMP, d AS FLOAT;",
         "OdbcDateAction OdbcSqlValueAction OdbcTimeAction OdbcSqlValueAction OdbcTimestampAction "
         "OdbcSqlValueAction OdbcFloatAction OdbcSqlValueAction OdbcSqlAction"},
        {"ODBC db FETCH BUFFER \"b\" STATUS s NAMED FORCE ALL MAXROWS 3;",
         "BufferStatusAction BufferNamedAction BufferForceAction OdbcFetchAllAction NumberAction "
         "OdbcMaxrowsAction BufferFetchOdbcAction"},
        {"ODBC db FETCH OBJ STATUS s ALL MAXROWS 1 POOL \"p\" ID \"i\" TAGNAME \"n\" TAGVALUE "
         "\"v\" NULL \"x\";",
         "BufferStatusAction OdbcFetchAllAction NumberAction OdbcMaxrowsAction OdbcPoolAction "
         "OdbcObjidAction OdbcTagnameAction OdbcTagvalueAction OdbcSqlNullAction "
         "ObjFetchOdbcAction"},
        {"ODBC db FETCH a b c;",
         "OdbcFetchVariableAction OdbcFetchVariableAction OdbcFetchVariableAction OdbcFetchAction"},
        {"ODBC db FETCH a STATUS s NULL \"n\" SEPARATOR \";\" CHANGESEP \",\" MAXROWS 2 ALL "
         "COLUMNS QUOTE TRIM ENDSEP NOSEP;",
         "OdbcFetchVariableAction OdbcMessageAction OdbcSqlNullAction OdbcSeparatorAction "
         "OdbcChangesepAction NumberAction OdbcMaxrowsAction OdbcFetchAllAction "
         "OdbcFetchColumnsAction OdbcQuoteAction OdbcTrimAction OdbcFetchEndAction "
         "OdbcFetchNosepAction OdbcFetchAction"},
        {"ODBC SET x = SOURCES;", "OdbcSourcesAction"},
        {"ODBC db SET x = TABLES TABLE \"t\" CREATOR \"c\" QUALIFIER \"q\" SEPARATOR \";\" TYPE "
         "\"y\" STATUS s;",
         "OdbcTableAction OdbcCreatorAction OdbcQualifierAction OdbcSeparatorAction OdbcTypeAction "
         "OdbcMessageAction OdbcTablesAction"},
        {"ODBC db SET x = FIELDS TABLE \"t\" CREATOR \"c\" QUALIFIER \"q\" SEPARATOR \";\" ALL "
         "STATUS s;",
         "OdbcTableAction OdbcCreatorAction OdbcQualifierAction OdbcSeparatorAction "
         "OdbcFetchAllAction OdbcMessageAction OdbcFieldsAction"},
        {"BUFFER b OPEN STATUS s NEW OLD READONLY HASHTABLE 5 FILE \"f\" CACHE 3;",
         "BufferStatusAction BufferNewAction BufferOldAction BufferReadonlyAction NumberAction "
         "BufferHashtableAction BufferFileAction NumberAction BufferCacheAction BufferOpenAction"},
        {"BUFFER b CLOSE STATUS s; BUFFER b CLEAR; BUFFER b FLUSH; BUFFER b DELETE; BUFFER b FIND; "
         "BUFFER b TOP; BUFFER b NEXT STATUS s;",
         "BufferStatusAction BufferCloseAction BufferClearAction BufferFlushAction "
         "BufferDeleteAction BufferFindAction BufferTopAction BufferStatusAction BufferNextAction"},
        {"BUFFER b FIELD \"f\" STATUS s KEY LIKE CHAR INTEGER HUGE TIMESTAMP FLOAT BINARY TIME "
         "DATE FORMAT \"x\" TRANSLATE a TO b CHANGE c NOCASE NUMFORMAT \"n\";",
         "BufferStatusAction BufferKeyAction BufferLikeAction BufferCharAction BufferIntegerAction "
         "BufferHugeAction BufferTimestampAction BufferFloatAction BufferBinaryAction "
         "BufferTimeAction BufferDateAction BufferFormatAction BufferTranslateToAction "
         "BufferTranslateFromAction BufferChangeAction BufferNocaseAction BufferNumFormatAction "
         "BufferFieldAction"},
        {"BUFFER b FIELDS FROM c KEYS NONKEYS;",
         "BufferKeysAction BufferNonkeysAction BufferFieldsFromAction"},
        {"BUFFER b DUMP;", "BufferDumpAction"},
        {"BUFFER b SET BUFFERID TO 5 STATUS s;",
         "NumberAction BufferStatusAction BufferSetBufferidAction"},
        {"BUFFER b SET BUFFERFLAG 1 TO \"x\";", "NumberAction BufferSetBufferflagAction"},
        {"BUFFER b SET f TO v STATUS s;", "BufferStatusAction BufferSetFieldAction"},
        {"BUFFER b SAVE STATUS s INSERT UPDATE FORCE;",
         "BufferStatusAction BufferInsertAction BufferUpdateAction BufferForceAction "
         "BufferSaveAction"},
        {"BUFFER b COMPARE c KEYS NONKEYS STATUS s NAMED NONEQUAL n;",
         "BufferKeysAction BufferNonkeysAction BufferStatusAction BufferNamedAction "
         "BufferNonequalAction BufferCompareAction"},
        {"BUFFER b INFO STATUS s FIELDS f SLOTS l CACHE c MAXCACHE m ROWS r;",
         "BufferStatusAction BufferFieldsAction BufferSlotsAction BufferCachevarAction "
         "BufferMaxcacheAction BufferRowsAction BufferInfoAction"},
        {"BUFFER b STAT STATUS s SLOTSUSED a LARGESTCHAIN b CHAIN c FILESIZE d LARGESTFREE e FREE "
         "f FILEIO g INSERTS h UPDATES i FREEBLOCKS j DELETES k;",
         "BufferStatusAction BufferSlotsusedAction BufferLargestchainAction BufferChainAction "
         "BufferFilesizeAction BufferLargestfreeAction BufferFreeAction BufferFileioAction "
         "BufferInsertsAction BufferUpdatesAction BufferFreeblocksAction BufferDeletesAction "
         "BufferStatAction"},
        {"BUFFER b EXPORT \"f\" INTO \"file\" STATUS s APPEND MAKEDIR;",
         "BufferStatusAction BufferAppendAction BufferMakedirAction BufferExportAction"},
        {"BUFFER b IMPORT \"f\" FROM \"file\" STATUS s OFFSET 1 MAXLENGTH 2;",
         "BufferStatusAction NumberAction BufferOffsetAction NumberAction BufferMaxlengthAction "
         "BufferImportAction"},
        {"BUFFER b COPY c STATUS s NAMED KEYS NONKEYS;",
         "BufferStatusAction BufferNamedAction BufferKeysAction BufferNonkeysAction "
         "BufferCopyAction"},
        {"TRACEDUMP APPEND; TRACEDUMP;", "TracedumpAppendAction TracedumpAction TracedumpAction"},
    };
    // The array converts to a span that knows its own length, so a new row needs no count changed
    // anywhere.
    ExpectActions(cases);
}

// FTP, SER, COM, DRIVES, SERVICE, NTSERVICE, EVENTLOG, WINHOST, MASK, the list statements,
// PARSE, KEYWORD, PARM, IF, WHILE, assignments, IMPORT, EXPORT, EXAMINE, INPUT and DOC.
TEST(LanguageGrammar, SecondBuilderStatements) {
    // Some orders here differ from the script because one word is nested in another: ASCII FREE
    // gives DocFreeAction before DocAsciiAction, and RTF HELP gives DocHelpAction before
    // DocRtfAction. In the first EXAMINE row the first ExamineAction is the setter for STATUS and
    // the last one the statement itself, as both report the same name. HYPERTEXT with LOCAL TOP
    // shows two DocEmptyExpressionAction steps, while FILE(f) ANCHOR(a) shows none, since those
    // push variables. ALWAYS in INPUT SELECT adds no action.
    const StatementCase cases[] = {
        {"FTP f CONNECT h USERID u PASSWORD p PORT n PROXY x STATUS s PASSIVE;",
         "FtpUseridAction FtpPasswordAction FtpPortAction FtpProxyAction FtpStatusAction "
         "FtpPassiveAction FtpConnectAction"},
        {"FTP f DISCONNECT;", "FtpDisconnectAction"},
        {"FTP f DIR v STATUS s SIZE UPDATED TYPE ONLY o SKIP k RECURSIVE NODIR NOCASE PATH OBJECTS "
         "IDFIELD i NAMEFIELD n SIZEFIELD z UPDATEDFIELD u DIRLABEL d FILELABEL l POOL p SET a TO "
         "b;",
         "FtpStatusAction FtpSizeAction FtpUpdatedAction FtpTypeAction FtpOnlyAction FtpSkipAction "
         "FtpRecursiveAction FtpNodirAction FtpNocaseAction FtpPathAction FtpObjectsAction "
         "FtpIdfieldAction FtpNamefieldAction FtpSizefieldAction FtpUpdatedfieldAction "
         "FtpDirlabelAction FtpFilelabelAction FtpPoolAction FtpToAction FtpSetAction "
         "FtpDirAction"},
        {"FTP f GETCD v STATUS s; FTP f CD d STATUS s; FTP f MAKEDIR d; FTP f REMOVEDIR d ALL "
         "STATUS s; FTP f DELETE d;",
         "FtpStatusAction FtpGetcdAction FtpStatusAction FtpCdAction FtpMakedirAction FtpAllAction "
         "FtpStatusAction FtpmRemovedirAction FtpDeleterAction"},
        {"FTP f RENAME a TO b STATUS s;", "FtpStatusAction FtpRenameAction"},
        {"FTP f PUT FILE a TO b TEXT STATUS s;",
         "FtpFileAction FtpTextAction FtpStatusAction FtpPutAction"},
        {"FTP f GET VAR v FROM b TEXT MAKEDIR STATUS s;",
         "FtpVarAction FtpTextAction FtpMakedirOptAction FtpStatusAction FtpGetAction"},
        {"SER FREE; SER OWNED v; SER x USE STATUS s WAIT w NOWAIT; SER x FREE STATUS s;",
         "SerFreeallAction SerOwnedAction SerStatusAction SerWaitAction SerNowaitAction "
         "SerUseAction SerStatusAction SerFreeAction"},
        {"COM c CONNECT x STATUS s; COM c DISCONNECT;",
         "ComStatusAction ComConnectAction ComDisconnectAction"},
        {"COM c GET LONG COM(x) FROM p STATUS s WITH TEXT a, BOOL VAR(v), COM(y);",
         "ComArgLongAction ComGetComAction ComStatusAction ComArgTextAction ComWithTextAction "
         "ComArgBoolAction ComWithVarAction ComWithComAction ComGetAction"},
        {"COM c GET v FROM p;", "ComGetVarAction ComGetAction"},
        {"COM c SET p TO FLOAT COM(x) STATUS s WITH a;",
         "ComArgFloatAction ComSetComAction ComStatusAction ComWithTextAction ComSetAction"},
        {"COM c SET p TO q;", "ComSetComAction ComSetAction"},
        {"COM c INVOKE m WITH a RETURN v STATUS s;",
         "ComWithTextAction ComGetVarAction ComStatusAction ComInvokeAction"},
        {"DRIVES d FIXED;", "DrivesFixedAction DrivesAction"},
        {"SERVICE START HOST h PORT p NAME n PASSWORD w GET a FILE(f), b BUFFERFIELD(x, y) CLIENT "
         "c STATUS s;",
         "ServiceHostAction ServicePortAction ServiceNameAction ServicePasswordAction "
         "ServiceFileAction ServiceVariableAction ServiceBufferFieldAction ServiceBufferIdAction "
         "ServiceVariableAction ServiceClientAction ServiceStatusAction ServiceStartAction"},
        {"SERVICE RETURN PUT a, b STATUS s DISCONNECT;",
         "ServiceVariableAction ServiceVariableAction ServiceStatusAction ServiceDisconnectAction "
         "ServiceEndAction"},
        {"SERVICE CALL HOST h PUT a FILE(f) OUTPUT, b TIMEOUT t STATUS s;",
         "ServiceHostAction ServiceOutputAction ServiceFileAction ServiceVariableAction "
         "ServiceVariableAction ServiceTimeoutAction ServiceStatusAction ServiceCallAction"},
        {"SERVICE QUERY HOST h TIMEOUT t INPUTVARS i STATUS s;",
         "ServiceHostAction ServiceTimeoutAction ServiceInputvarsAction ServiceStatusAction "
         "ServiceQueryAction"},
        {"SERVICE RESULT GET a BUFFERFIELD(x, y) OUTPUTVARS o STATUS s;",
         "ServiceBufferFieldAction ServiceBufferIdAction ServiceVariableAction "
         "ServiceOutputvarsAction ServiceStatusAction ServiceResultAction"},
        {"SERVICE INFO VERSION a COMPILED b COPYRIGHT c EMAIL d AUTHOR e; SERVICE CLEAR; SERVICE "
         "CALL;",
         "ServiceVersionAction ServicecompiledAction ServiceCopyrightAction ServiceemailAction "
         "ServiceAuthorAction ServiceInfoAction ServiceClearAction ServiceCallAction"},
        {"NTSERVICE DEFINE n COMMAND c NAME m USERID u DOMAIN d PASSWORD p AUTO STATUS s;",
         "NtServiceCommandAction NtServiceNameAction NtServiceUseridAction NtServiceDomainAction "
         "NtServicePasswordAction NtServiceAutoAction NtServiceStatusAction NtServiceDefineAction"},
        {"NTSERVICE REMOVE n STATUS s; NTSERVICE START n; NTSERVICE STOP n; NTSERVICE LIST v "
         "STATUS s INTERNAL i;",
         "NtServiceStatusAction NtServiceRemoveAction NtServiceStartAction NtServiceStopAction "
         "NtServiceStatusAction NtServiceInternalAction NtServiceListAction"},
        {"EVENTLOG WRITE t INFO ERROR WARNING STATUS s;",
         "EventlogInfoAction EventlogErrorAction EventlogWarningAction EventlogStatusAction "
         "EventlogWriteAction"},
        {"EVENTLOG OPEN l SOURCE x FORWARDS STATUS s; EVENTLOG CLOSE;",
         "EventlogSrcAction EventlogForwardsAction EventlogStatusAction EventlogOpenAction "
         "EventlogCloseAction"},
        {"EVENTLOG READ STATUS s MESSAGE m STRINGS t COMPUTER c SOURCE o ID i TIME e TYPE y USERID "
         "u DOMAIN d CATEGORY g;",
         "EventlogStatusAction EventlogMessageAction EventlogStringsAction EventlogComputerAction "
         "EventlogSourceAction EventlogIdAction EventlogTimeAction EventlogTypeAction "
         "EventlogUseridAction EventlogDomainAction EventlogCategoryAction EventlogReadAction"},
        {"EVENTLOG LOGS v STATUS s; EVENTLOG LOG l SOURCES v; EVENTLOG AT l CALL p; EVENTLOG "
         "STOPWAIT;",
         "EventlogStatusAction EventlogLogsAction EventlogLogAction EventlogAtAction "
         "EventlogStopwaitAction"},
        {"WINHOST c VALUE v LIST l STATUS s RESULT r;",
         "WinHostValueAction WinHostListAction WinHostStatusAction WinHostResultAction "
         "WinHostAction"},
        {"MASK m CLEAR; MASK m SOURCE FILE f STATUS s APPEND COUNT c; MASK m LOAD VAR v; MASK m "
         "SOURCE LINE l;",
         "MaskClearAction MaskFileAction MaskStatusAction MaskAppendAction MaskCountAction "
         "MaskSourceAction MaskVarAction MaskLoadAction MaskLineAction MaskSourceAction"},
        {"MASK m DEFINE CONTROL c PREFIX p SUFFIX s; MASK m CHANGE a INTO b; MASK m LOOP g; MASK m "
         "NEW; MASK m END;",
         "MaskControlAction MaskPrefixAction MaskSuffixAction MaskDefineAction MaskChangeAction "
         "MaskLoopAction MaskNewAction MaskEndAction"},
        {"MASK m GENERATE OUTPUT STATUS s APPEND NOCHANGE COUNT c MAKEDIR FILES f LOG l; MASK m "
         "SAVE FILE f;",
         "MaskOutputAction MaskStatusAction MaskAppendAction MaskNochangeAction MaskCountAction "
         "MaskMakedirAction MaskFilesAction MaskLogAction MaskGenerateAction MaskFileAction "
         "MaskSaveAction"},
        {"EXTRACT a FROM b NOCASE;", "ExtractNocaseAction ExtractAction"},
        {"COMMON a b c INTO t NOCASE UNTIL u FROM f WIDTH w;",
         "ParseVarAction ParseVarAction ParseVarAction CommonNocaseAction CommonUntilAction "
         "CommonFromAction CommonWidthAction CommonAction"},
        {"UPPER a, b; LOWER c; INVERT l; SORT l NOCASE NODUPLICATE DECREASING;",
         "ParseVarAction ParseVarAction MakeupperAction ParseVarAction MakelowerAction "
         "InvertAction SortNocaseAction SortNoduplicateAction SortDecreasingAction SortAction"},
        {"REFORMAT l SEPARATOR s WIDTH w FLOAT;",
         "ReformatSeparatorAction ReformatWidthAction ReformatFloatAction ReformatAction"},
        {"PARSE t AS p ANY a GET g STATUS s INTO x y NOCASE;",
         "ParseAnyAction ParseGetAction ParseStatusAction ParseVarAction ParseVarAction "
         "ParseNocaseAction ParseAction"},
        {"KEYWORD t STATUS s NAME n VALUE v REST r SEPARATOR e;",
         "KeywordStatusAction KeywordNameAction KeywordValueAction KeywordRestAction "
         "KeywordSeparatorAction KeywordAction"},
        {"PARM FOLDER f FILE n NOSAVE GROUP g COMMENT c FORMAT m NOCASE QUOTED ALL CHECK;",
         "ParmFileAction ParmNosaveAction ParmGroupAction ParmCommentAction ParmFormatAction "
         "ParmNocaseAction ParmQuotedAction ParmAllAction ParmCheckAction ParmFolderAction"},
        {"PARM DEFINE f NAME n GROUP g VALUE v; PARM SET f NAME n STATUS s VALUE v; PARM CLOSE f;",
         "ParmGroupAction ParmValueAction ParmDefAction ParmStatusAction ParmValueAction "
         "ParmSetAction ParmCloseAction"},
        {"IF a THEN x = b; ELSE y = c;", "IfAction AssignAction ElseAction AssignAction"},
        {"WHILE a; x = b; WEND;", "WhileAction AssignAction WendAction"},
        {"x = a; x(i) = a;", "AssignAction AssignElementAction"},
        {"LIST l = SPLIT t, SEPARATOR(s), SUFFIX(u), PREFIX(p), LENGTH(n), TRIM, NOEMPTY;",
         "AssignSeparatorAction AssignSepAction AssignSuffixAction AssignPrefixAction "
         "AssignLengthAction AssignTrimAction AssignNoemptyAction AssignSplitAction"},
        {"LIST l = EXTRACT n FROM m;", "AssignExtractAction"},
        {"LIST l = DIFFERENCE a, b; LIST l = COMMON a, b;",
         "AssignDifVariableAction AssignDifVariableAction AssignDifferenceAction "
         "AssignDifVariableAction AssignDifVariableAction AssignCommonAction"},
        {"LIST l = COLUMN TEXT(t), v LEFT RIGHT CENTER LENGTH(n) FORMAT(f) TIMEFORMAT(g);",
         "AssignColumnSepAction AssignColumnLeftAction AssignColumnRightAction "
         "AssignColumnCenterAction AssignColumnLengthAction AssignColumnFormatAction "
         "AssignColumnTimeformatAction AssignColumnVarAction AssignColumnAction"},
        {"LIST l = LIST(a), b;",
         "AssignListListAction AssignListExpressionAction AssignListAction"},
        {"LIST l = GROUP m BY a, b SUM c SEPARATOR s COUNT DECIMALS d;",
         "AssignGroupByAction AssignGroupByAction AssignGroupSumAction AssignGroupSeparatorAction "
         "AssignGroupCountAction AssignGroupDecimalsAction AssignGroupAction"},
        {"IMPORT v FROM f STATUS s INTERVAL a TO b KEEPFF;",
         "ImportMessageAction ImportIntervalToAction ImportIntervalFromAction ImportKeepffAction "
         "ImportAction"},
        {"EXPORT v TO f MAKEDIR STATUS s APPEND;",
         "ExportMakedirAction ImportMessageAction ExportAppendAction ExportAction"},
        {"EXAMINE LIST(l) STATUS s NOCASE INTO v EXTRACT e COUNT c FIND LIST(f) MAX m LIMIT n;",
         "ExamineListAction ExamineAction ExamineNocaseAction ExamineIntoAction "
         "ExamineExtractAction ExamineCountAction ExamineFindvarAction ExamineMaxAction "
         "ExamineLimitAction ExamineAction"},
        {"EXAMINE t FIND f;", "ExamineExpressionAction ExamineFindexpAction ExamineAction"},
        {"INPUT TITLE t; INPUT NOW; INPUT HELP h; INPUT TEXT t; INPUT CANCEL c;",
         "InputTitleAction InputNowAction InputHelpAction InputTextAction InputCancelAction"},
        {"INPUT EDIT v p FILE SUFFIX a SUFFIX b; INPUT EDIT v p NUMBER; INPUT EDIT v p LINES n;",
         "InputEditFileSuffixAction InputEditFileSuffixAction InputEditFileAction InputEditAction "
         "InputEditNumberAction InputEditAction InputSelectLinesAction InputEditAction"},
        {"INPUT FLAG v p; INPUT SELECT v p FROM l LIST MANY LINES n ALWAYS; INPUT SELECT v p FROM "
         "l COMBO;",
         "InputFlagAction InputSelectManyAction InputSelectLinesAction InputSelectListAction "
         "InputSelectAction InputSelectComboAction InputSelectAction"},
        {"DOC d CLEAR; DOC d LOAD ASCII FREE FILE f STATUS s LINES l APPEND; DOC d SAVE RTF HELP "
         "VAR v STATUS s WIDTH w LINES l CONTENTS c PROJECT p;",
         "DocClearAction DocFreeAction DocAsciiAction DocFileAction DocStatusAction DocLinesAction "
         "DocAppendAction DocLoadAction DocHelpAction DocRtfAction DocVarAction DocStatusAction "
         "DocWidthAction DocLinesAction DocContentsAction DocProjectAction DocSaveAction"},
        {"DOC d APPEND a, b; DOC d CONTENTS LABEL l TOP EVERY ALL SUB CURRENT;",
         "DocAppExpressionAction DocAppExpressionAction DocAppAction DocLabelAction DocTopAction "
         "DocEveryAction DocAllAction DocSubAction DocCurrentAction DocContAction"},
        {"DOC d SET TITLE = t, FILE = f; DOC d GET a = TITLE, b = FILE;",
         "DocTitleAction DocTitleSetAction DocFilenameAction DocFilenameSetAction DocSetAction "
         "DocTitleVarAction DocFilenameVarAction DocGetAction"},
        {"DOC d ADD TEXT t PREFORMATTED; DOC d ADD TEXT LIST(l); DOC d ADD HEADLINE(n) t; DOC d "
         "ADD BREAK;",
         "DocPreformattedAction DocAddTextAction DocAddTextListAction DocAddHeadlineAction "
         "DocAddBreakAction"},
        {"DOC d ADD PARAGRAPH START; DOC d ADD BOLD END; DOC d ADD COLOR(c) START; DOC d ADD FONT "
         "END; DOC d ADD ANCHOR a;",
         "DocStartAction DocAddParagraphAction DocAddBoldAction DocStartAction DocAddColorAction "
         "DocAddFontAction DocAddAnchorAction"},
        {"DOC d ADD HYPERTEXT t LOCAL TOP; DOC d ADD HYPERTEXT t FILE(f) ANCHOR(a); DOC d CHECK;",
         "DocEmptyExpressionAction DocEmptyExpressionAction DocAddHypertextAction "
         "DocAddHypertextAction DocCheckAction"},
    };
    // The names are compared letter by letter, capitals included, so uneven spellings such as
    // ServicecompiledAction or FtpmRemovedirAction have to be written just as the actions report
    // them.
    ExpectActions(cases);
}

// OBJ, HTML, XML, EXTERNAL, CLIPBOARD, TREE, WINHELP, SHOWHELP, FINDFILE, FINDDIR, FILE,
// FILEFLAG, FILETRANSLATE, TRUNCATE, REGSAVE, REGISTRY, the list statements, FOR, PUSH, PULL,
// CHANGE, TRANSLATE, APPEND, MAKEDIR and REMOVEDIR.
TEST(LanguageGrammar, ThirdBuilderStatements) {
    // The FOR rows carry a body statement because a loop with an empty body is rejected. Some
    // words share an action: ADD gives the same ones as ADDLAST, the statement REMOVE the same one
    // as REMOVEFIRST, with RemoveToAction in front for INTO, and WINHELP the same one as SHOWHELP.
    // BR and BREAK both show HtmlBrAction. HTML runs HtmlStartupAction even when nothing follows
    // the word, and a pool name puts HtmlPoolAction in front of it. LIST in EXTERNAL LINK SET
    // reports MonitorListAction.
    const StatementCase cases[] = {
        {"OBJ CLEAR POOL p; OBJ CLEAR;", "ObjPoolAction ObjClearAction ObjClearAction"},
        {"OBJ CREATE v POOL p IN o SET FIELD f TO LIST(l);",
         "ObjPoolAction ObjInAction ObjListAction ObjFieldNameAction ObjCreateAction"},
        {"OBJ DELETE o FIELD f VALUE v PATTERN CONTENTS;",
         "ObjFieldNameAction ObjValueAction ObjPatternAction ObjContentsAction ObjDeleteAction"},
        {"OBJ CURRENT p SET n TO v; OBJ CURRENT p GET NAMES INTO v; OBJ CURRENT p GET n INTO v;",
         "ObjCurrentSetAction ObjCurrentGetNamesAction ObjCurrentGetAction"},
        {"OBJ SET o FIELD f TO x; OBJ SET o TEXT XML d ADD x;",
         "ObjSetToAction ObjExpressionAction ObjSetAction ObjXmlIdAction ObjXmlAction "
         "ObjSetAddAction ObjExpressionAction ObjSettextAction"},
        {"OBJ GET POOLS INTO v; OBJ GET POOL p FIELDS INTO v; OBJ GET o FIELD f INTO v;",
         "ObjPoolnamesAction ObjPoolAction ObjGetFieldnamesAction ObjExpressionAction "
         "ObjGetFieldAction"},
        {"OBJ GET o OBJECTS RECURSIVE FIELD f VALUE v NOCASE PATTERN INTO w; OBJ GET o TEXT XML "
         "INTO v;",
         "ObjExpressionAction ObjRecursiveAction ObjFieldNameAction ObjValueAction ObjNocaseAction "
         "ObjPatternAction ObjGetObjectsAction ObjExpressionAction ObjXmlAction ObjGetTextAction"},
        {"OBJ MOVE o TO POOL p; OBJ MOVE o CONTENTS FIELD f VALUE v TO q; OBJ MOVE o UP; OBJ MOVE "
         "o DOWN; OBJ MOVE o FIRST; OBJ MOVE o LAST; OBJ MOVE o BEFORE q;",
         "ObjPoolAction ObjInsertAction ObjContentsAction ObjFieldNameAction ObjValueAction "
         "ObjExpressionAction ObjInsertAction ObjUpAction ObjDownAction ObjFirAction ObjLaAction "
         "ObjBeforeAction"},
        {"OBJ FIND v FIELD LIST(l) VALUE x NOCASE POOL p IN o PATTERN CHECKFIELD c CHECKVALUE d;",
         "ObjListAction ObjNocaseAction ObjPoolAction ObjIntoExpAction ObjPatternAction "
         "ObjFieldNameAction ObjValueAction ObjFindAction"},
        {"OBJ SAVE POOL p TO VAR v STATUS s ENCRYPT k WITH w PASSWORD XML;",
         "ObjVarAction ObjStatusAction ObjExpressionAction ObjWithAction ObjPasswordAction "
         "ObjXmlAction ObjSaveAction"},
        {"OBJ LOAD POOL p FROM FILE f DECRYPT LIST(k) WITH w XML d;",
         "ObjFileAction ObjListAction ObjWithAction ObjXmlIdAction ObjXmlAction ObjLoadAction"},
        {"OBJ FILE f LOAD SAVE STATUS s DUMP d POOL p PASSWORD w;",
         "ObjFloadAction ObjFnewAction ObjStatusAction ObjFdumpAction ObjFpoolAction "
         "ObjFpasswordAction ObjFilePoolAction"},
        {"OBJ EDIT o DIALOG d STATUS s WIDTH w HEIGHT h FONT f SIZE z FRAME r PARM p LASTFRAME l "
         "LASTOBJ b STACK k;",
         "ObjStatusAction ObjWidthAction ObjHeightAction ObjFontAction ObjSizeAction "
         "ObjFrameAction ObjParmAction ObjLastframeAction ObjLastobjAction ObjStackAction "
         "ObjEditAction"},
        {"OBJ DUMP INTO v ID i POOL p FILE f APPEND;",
         "ObjIntoAction ObjIdAction ObjPoolAction ObjFileAction ObjAppendAction ObjDumpAction"},
        {"OBJ LOCATE t FIELD f INTO v;", "ObjFieldNameAction ObjLocateAction"},
        {"OBJ COPY POOL a TO POOL b; OBJ COPY o TO v POOL p;",
         "ObjCopyPoolAction ObjPoolAction ObjCopyAction"},
        {"OBJ RENAME POOL a TO b;", "ObjRenameAction"},
        {"OBJ SORT o BY f FIELD g VALUE v FIRST DESCENDING NUMERIC;",
         "ObjFieldNameAction ObjValueAction ObjFirstflagAction ObjDescendingAction "
         "ObjNumericAction ObjSortpAction"},
        {"OBJ EXTERNAL o FIELD f GROUP g NAME n UPDATE; OBJ LINK o FIELD f GROUP g NAME n;",
         "ObjGroupAction ObjNameAction ObjUpdateAction ObjExternalAction ObjGroupAction "
         "ObjNameAction ObjLinkAction"},
        {"OBJ COMPARE a, b, c FIELDS v NOCASE IGNORE i;",
         "ObjCompareExpressionAction ObjCompareExpressionAction ObjCompareExpressionAction "
         "ObjNocaseAction ObjIgnoreAction ObjCompareAction"},
        {"HTML;", "HtmlStartupAction HtmlAction"},
        {"HTML p CREATE TITLE t STYLE s AT o END ENDLIST ENDTABLE LOC l LOCAL BODY UP DOWN BR "
         "BREAK BOLD CODE ITALIC PAR PRE STATUS s;",
         "HtmlPoolAction HtmlStartupAction HtmlTitleAction HtmlStyleAction HtmlCreateAction "
         "HtmlAtAction HtmlEndAction HtmlEndlistAction HtmlEndtableAction HtmlLocAction "
         "HtmlLocalAction HtmlBodyAction HtmlUpAction HtmlDownAction HtmlBrAction HtmlBrAction "
         "HtmlBoldAction HtmlCodeAction HtmlItalicAction HtmlParAction HtmlPreAction "
         "HtmlStatusAction HtmlAction"},
        {"HTML TAG t SINGLE SET a TO b, u HEADLINE h LEVEL l ANCHOR a TXT LIST(x) HREF r ANCHOR n "
         "COM c;",
         "HtmlStartupAction HtmlSingleAction HtmlTagSetAction HtmlTagAction HtmlTagAction "
         "HtmlTagEndAction HtmlLevelAction HtmlAnchorAction HtmlHeadlineAction HtmlListvarAction "
         "HtmlHrefAction HtmlAnchorAction HtmlTextAction HtmlTxtAction HtmlCommentAction "
         "HtmlAction"},
        {"HTML LIST ORDERED ITEM TABLE BORDER b CELLSPACING c CELLPADDING d BGCOLOR g WHITE ROW "
         "COL NOPAR LABEL l IMAGE i BORDER b WIDTH w HEIGHT h CENTER INLINE;",
         "HtmlStartupAction HtmlOrderedAction HtmlListAction HtmlItemAction HtmlBorderAction "
         "HtmlCellspacingAction HtmlCellpaddingAction HtmlBgcolorAction HtmlWhiteAction "
         "HtmlTableAction HtmlRowAction HtmlNoparAction HtmlColAction HtmlLabelAction "
         "HtmlBorderAction HtmlWidthAction HtmlHeightAction HtmlCenterAction HtmlInlineAction "
         "HtmlImageAction HtmlAction"},
        {"XML TRANSLATE v ASCII;", "XmlAsciiAction XmlTranslateAction"},
        {"XML d DEFINE XMLTAG a XMLVALUE b XMLTYPE c KEYMASK k COMMENT o TO e CASE SINGLE STRICT "
         "WIDTH w NOXMLTAG NOEMPTY SPLIT INDENT AUTOEND NOTRIM HTML NOCOMMENTBLANK NOQUOTES "
         "NOCOMMENT EMPTYENDTAGS SIMPLECONVERT SIMPLETAGS;",
         "XmlIdAction XmlValueAction XmlTypeAction XmlKeymaskAction XmlComendAction "
         "XmlComstartAction XmlCaseAction XmlSingleAction XmlStrictAction XmlWidthAction "
         "XmlNotagAction XmlNoemptyAction XmlSplitAction XmlIndentAction XmlAutoendAction "
         "XmlNotrimAction XmlHtmlAction XmlNocommentblankAction XmlNoquotesAction "
         "XmlNocommentAction XmlEmptyendtagsAction XmlSimpleconvertAction XmlSimpletagsAction "
         "XmDefineAction"},
        {"XML d CLEAR; XML d TAG t NOENDTAG NOSLASH MAIN TEXT CONTAINS a, b KEYWORDS c, e "
         "OPTIONALENDTAG CLOSE;",
         "XmlClearAction XmlNoendtagAction XmlNoslashAction XmlMainAction XmlTextAction "
         "XmlContainsAction XmlContainsAction XmlKeywordsAction XmlKeywordsAction "
         "XmlOptionalendtagAction XmlCloseAction XmlTagAction"},
        {"EXTERNAL PORT p; EXTERNAL OPEN STATUS s GROUP g PASSWORD w; EXTERNAL CLOSE GROUP g;",
         "ExternalPortoptAction ExternalStatusAction ExternalGroupAction ExternalPasswordAction "
         "ExternalOpenAction ExternalGroupAction ExternalCloseAction"},
        {"EXTERNAL LINK l CONNECT h GROUP g PASSWORD w PORT p RECONNECT r STATUS s FIELDS f "
         "UPDATE; EXTERNAL LINK l DISCONNECT;",
         "ExternalGroupAction ExternalPasswordAction ExternalPortAction ExternalReconnectAction "
         "ExternalStatusAction ExternalFieldsAction ExternalUpdateAction ExternalLinkconnectAction "
         "ExternalLinkdisconnectAction"},
        {"EXTERNAL LINK l FIELD f TO t GROUP g STATUS s; EXTERNAL LINK l GET FIELDS INTO v STATUS "
         "s; EXTERNAL LINK l GET FIELD f INTO v;",
         "ExternalToAction ExternalGroupAction ExternalStatusAction ExternalLinkfieldAction "
         "ExternalStatusAction ExternalLinkgetfieldsAction ExternalLinkgetfieldAction"},
        {"EXTERNAL LINK l SET FIELD f TO LIST(v) STATUS s APPEND; EXTERNAL LINK l SET FIELD f TO "
         "x;",
         "MonitorListAction ExternalStatusAction ExternalAppendAction ExternalLinksetfieldAction "
         "ExternalExpressionAction ExternalLinksetfieldAction"},
        {"CLIPBOARD READ v; CLIPBOARD WRITE LIST(v); CLIPBOARD WRITE x; CLIPBOARD CLEAR;",
         "ClipboardReadAction ClipboardWriteVarAction ClipboardWriteExpAction "
         "ClipboardClearAction"},
        {"TREE t CLEAR; TREE t TITLE x; TREE t SHOW;",
         "TreeClearAction TreeTitleAction TreeShowAction"},
        {"TREE t ADD x LEVEL l CLICK c DBLCLICK d RCLICK p AS a, q AS b SET u = 1, w = 2 OPEN BOLD "
         "RECURSIVE;",
         "TreeLevelAction TreeClickAction TreeDoubleClickAction TreeRightClickAction "
         "TreeRightClickAction NumberAction TreeSetAction NumberAction TreeSetAction "
         "TreeOpenAction TreeBoldAction TreeRecursiveAction TreeAddAction"},
        {"WINHELP h STATUS s; SHOWHELP h;", "ShowhelpStatusAction ShowhelpAction ShowhelpAction"},
        {"FINDFILE v = d ONLY LIST(o) SKIP k ONLYDIR LIST(od) SKIPDIR sd RECURSIVE BEFORE b AFTER "
         "a OBJECTS IDFIELD i NAMEFIELD n SIZEFIELD z UPDATEDFIELD u DIRLABEL dl FILELABEL fl POOL "
         "p SET x TO y PATH FULLPATH ALL;",
         "FindfileOnlyVarAction FindfileSkipExpAction FindfileOnlydirVarAction "
         "FindfileSkipdirExpAction FindfileRecursiveAction FindfileBeforeAction "
         "FindfileAfterAction FindfileObjectsAction FindfileIdfieldAction FindfileNamefieldAction "
         "FindfileSizefieldAction FindfileUpdatedfieldAction FindfileDirlabelAction "
         "FindfileFilelabelAction FindfilePoolAction FindfileToAction FindfileSetAction "
         "FindfilePathAction FindfileFullpathAction FindfileAllAction FindfileAction"},
        {"FINDDIR v = d ALL;", "FinddirAllAction FinddirAction"},
        {"FILE f CLOSE; FILE f OPEN n STATUS s OUTPUT APPEND MAKEDIR KEEPFF;",
         "FileCloseAction FileStatusAction FileOutputAction FileAppendAction FileMakedirAction "
         "FileKeepffAction FileOpenAction"},
        {"FILE f READ v STATUS s LINES l NOCASE SEPARATOR p UNTIL u; FILE f SKIP;",
         "FileStatusAction FileLinesAction FileNocaseAction FileSeparatorAction FileUntilAction "
         "FileReadAction FileSkipAction"},
        {"FILE f WRITE LIST v STATUS s; FILE f WRITE x; FILE f INFO STATUS s MODE m NAME n COUNT "
         "c;",
         "FileWriteVarAction FileStatusAction FileWriteAction FileWriteExprAction FileWriteAction "
         "FileStatusAction FileModeAction FileNameAction FileCountAction FileInfoAction"},
        {"FILEFLAG f SET HIDDEN, ARCHIVED, READONLY STATUS s; FILEFLAG f CLEAR SYSTEM, TEMP, "
         "OFFLINE;",
         "FileflagHiddenAction FileflagArchivedAction FileflagReadonlyAction FileflagStatusAction "
         "FileflagSetAction FileflagSystemAction FileflagTempAction FileflagOfflineAction "
         "FileflagClearAction"},
        {"FILETRANSLATE f FROM a TO b STATUS s OUTPUT o FOUND d NOCHANGE;",
         "FiletranslateStatusAction FiletranslateOutputAction FiletranslateFoundAction "
         "FiletranslateNochangeAction FiletranslateAction"},
        {"TRUNCATE f STATUS s SIZE z TEXT TOP;",
         "TruncateStatusAction TruncateSizeAction TruncateTextAction TruncateTopAction "
         "TruncateAction"},
        {"REGSAVE a, b KEY \"s\";", "RegsaveAction"},
        {"REGISTRY GET k VALUE v STATUS s VALUES KEYS INTO BUFFER(b, f) FORMAT m CLASS c; REGISTRY "
         "GET k INTO w;",
         "RegistryValueAction RegistryStatusAction RegistryValuesAction RegistryKeysAction "
         "RegistryIntoBuffer1Action RegistryIntoBuffer2Action RegistryFormatAction "
         "RegistryClassAction RegistryGetAction RegistryVariableAction RegistryGetAction"},
        {"REGISTRY SET k STATUS s NEW OLD VALUE v FORMAT m FROM LIST(l); REGISTRY SET k FROM "
         "BUFFER(b, f); REGISTRY SET k FROM x;",
         "RegistryStatusAction RegistryNewAction RegistryOldAction RegistryValueAction "
         "RegistryFormat2Action RegistryVariableAction RegistrySetAction RegistryIntoBuffer1Action "
         "RegistryIntoBuffer2Action RegistrySetAction RegistryFromExpressionAction "
         "RegistrySetAction"},
        {"REGISTRY CREATE k STATUS s CLASS c; REGISTRY DELETE KEY k STATUS s; REGISTRY DELETE k "
         "VALUE v;",
         "RegistryStatusAction RegistryClass2Action RegistryCreateKeyAction RegistryStatusAction "
         "RegistryDeleteKeyAction RegistryDeleteValueAction"},
        {"CLEAR a, b, c;", "ClearAction ClearAction ClearAction"},
        {"ADDFIRST LIST(a) TO b; ADDFIRST x TO b; ADD LIST(a) TO b; ADDLAST x TO b;",
         "AddfirstListAction AddfirstAction AddlastListAction AddlastAction"},
        {"TRIMLINES v; REMOVE n FROM v INTO w; REMOVEFIRST n FROM v; REMOVELAST n FROM v; "
         "REMOVELINE n FROM v;",
         "TrimlinesAction RemoveToAction RemovefirstStmAction RemovefirstStmAction "
         "RemovelastStmAction RemovelineStmAction"},
        {"CUT BEFORE b AFTER a FROM v;", "CutBeforeAction CutAfterAction CutAction"},
        {"FOR v = FILES d RECURSIVE; x = v; NEXT;",
         "ForFilesRecursiveAction ForFilesAction AssignAction ForNextAction"},
        {"FOR v = DIRS d RECURSIVE; x = v; NEXT; FOR v = LIST l; EXITFOR; NEXT;",
         "ForDirsRecursiveAction ForDirsAction AssignAction ForNextAction ForListAction "
         "ForExitAction ForNextAction"},
        {"FOR v = OBJECTS RECURSIVE o FIELD f VALUE w; x = v; NEXT; FOR v = POOL p FIELD f; x = v; "
         "NEXT;",
         "ForFilesRecursiveAction ForObjectsFieldAction ForObjectsValueAction ForObjectsAction "
         "AssignAction ForNextAction ForObjectsPoolAction ForObjectsFieldAction ForObjectsAction "
         "AssignAction ForNextAction"},
        {"FOR v = a TO b; x = v; NEXT; FOR v = WORDS t SEPARATOR s; x = v; NEXT; FOR v IN a, b; x "
         "= v; NEXT;",
         "ForToAction AssignAction ForNextAction ForWordsSeparatorAction ForWordsAction "
         "AssignAction ForNextAction ForInExpressionAction ForInExpressionAction ForInAction "
         "AssignAction ForNextAction"},
        {"PUSH a b ON s; PULL FROM s CLEAR; PULL;",
         "ParseVarAction ParseVarAction PushOnAction PushAction PullFromAction PullClearAction "
         "PullAction PullAction"},
        {"CHANGE ON; CHANGE OFF; CHANGE RESET; CHANGE REMOVE a; CHANGE VAR v COUNT c; CHANGE a TO "
         "b NOCASE TO c;",
         "ChangeOnAction ChangeOffAction ChangeResetAction ChangeRemoveAction ChangeCountAction "
         "ChangeVarAction NoCaseAction ChangeInAction ChangeAction"},
        {"TRANSLATE v FROM a TO b;", "TranslateStmtAction"},
        {"APPEND LIST v TO f MAKEDIR STATUS s; APPEND x TO f;",
         "AppendMakedirAction AppendStatusAction AppendListAction AppendAction"},
        {"MAKEDIR d STATUS s; REMOVEDIR d ALL RECURSIVE ACCEPT STATUS s;",
         "MakedirStatusAction MakedirAction RemovedirAllAction RemovedirRecursiveAction "
         "RemovedirAcceptAction RemovedirStatusAction RemovedirAction"},
    };
    // Rows with several statements list their actions one after the other without a mark between
    // them, so when such a row fails, the place in the list has to be counted off against the
    // script.
    ExpectActions(cases);
}

// RENAME, DELETE, LOG, MOVE, COPY, MERGE, SYNC, MAIL, the operators and every function.
TEST(LanguageGrammar, FourthBuilderStatementsOperatorsAndFunctions) {
    // Many functions are checked in one row by joining them with &. The chain is read from the
    // left, so the first function stands alone and each later one is followed by a
    // TextConcatAction: MOD(a, b) & ABS(a) gives ModAction AbsAction TextConcatAction. The
    // function REMOVE shows the action of REMOVELAST, whereas the statement REMOVE shows that of
    // REMOVEFIRST. FILESIZE and FILESIZEK share FilesizeAction. FINDLINES reports FindlineActions,
    // one letter away from the FindlineAction of FINDLINE.
    const StatementCase cases[] = {
        {"RENAME a TO b STATUS s; RENAME a IN b; RENAME a INTO b;",
         "RenameStatusAction RenameAction RenameAction RenameAction"},
        {"DELETE f ACCEPT STATUS s;", "DeleteAcceptAction DeleteStatusAction DeleteAction"},
        {"LOG \"x\" POPUP SUCCESS NOTE ERROR;",
         "LogPopupAction LogSuccessAction LogNoteAction LogErrorAction LogAction"},
        {"MOVE a TO b STATUS s REPLACE MAKEDIR;",
         "MoveStatusAction MoveReplaceAction MoveMakedirAction MoveAction"},
        {"COPY a TO b START s END e KEEP k DROP d NOCHANGE NOCASE ACCEPT LOG MAKEDIR RECURSIVE "
         "DECOMPRESS APPEND TRIM STATUS t COUNT n;",
         "CopyStartAction CopyEndAction CopyKeepAction CopyDropAction CopyNochangeAction "
         "CopyNocaseAction CopyAcceptAction CopyLogAction CopyMakedirAction CopyRecursiveAction "
         "CopyDecompressAction CopyAppendAction CopyTrimAction CopyStatusAction CopyCountAction "
         "CopyAction"},
        {"MERGE FROM FILE a, VAR v TO FILE c START s END e ANY y ID i KEYSTART k KEYLENGTH l "
         "NOMARKER NODUPLICATE NOCASE STATUS t;",
         "MergeFromFileAction MergeFromVarAction MergeToFileAction MergeStartAction MergeEndAction "
         "MergeAnyAction MergeIdAction MergeOffsetAction MergeLengthAction MergeNomarkersAction "
         "MergeNoduplicatesAction MergeNocaseAction MergeStatusAction MergeAction"},
        {"MERGE FROM VAR v INTO VAR w;", "MergeFromVarAction MergeToVarAction MergeAction"},
        {"SYNC; SYNC TO d FROM s RECURSIVE NODELETE ONLY o IGNORE i STATUS t COPIED c DELETED e "
         "LOG TEST KEEPNEW BOTHWAYS ACCEPT SLIP p;",
         "SyncAction SyncToAction SyncFromAction SyncRecursiveAction SyncNodeleteAction "
         "SyncOnlyAction SyncIgnoreAction SyncStatusAction SyncCopiedAction SyncDeletedAction "
         "SyncLogAction SyncTestAction SyncKeepnewAction SyncBothwaysAction SyncAcceptAction "
         "SyncSlipAction SyncAction"},
        {"MAIL SERVER \"h\" PORT p HOST h LOGIN l REPLY r ORG o XMAILER x;",
         "MailPortAction MailHostAction MailLoginAction MailReplyAction MailOrgAction "
         "MailXmailerAction MailServerAction"},
        {"MAIL TO r CC c SUBJECT s LETTER b ATTACH \"f1\" BINARY ATTACH \"f2\" NAME \"x\" STATUS "
         "t;",
         "MailToexpressionAction Action MailSubjectAction MailBodyexpressionAction "
         "MailCcexpressionAction MailBinaryAction MailAttachAction MailCcexpressionAction "
         "MailNameAction MailAttachAction MailStatusAction MailToAction"},
        {"MAIL TO LIST(v) CC LIST(w) LETTER LIST(t) ATTACH LIST(a);",
         "MailTolistAction MailCclistAction MailBodylistAction MailAttachlistAction "
         "MailAttachAction MailToAction"},
        {"x = a & b & c;", "TextConcatAction TextConcatAction AssignAction"},
        {"x = a AND b OR c;", "OrAction AndAction AssignAction"},
        {"x = a OR b AND c;", "OrAction AndAction AssignAction"},
        {"x = NOT a = b;", "EqualAction NotAction AssignAction"},
        {"x = NOT (NOT a);", "NotAction NotAction AssignAction"},
        {"x = a <> b; x = a < > b; x = a <= b; x = a < b; x = a >= b; x = a > b; x = a = b = c;",
         "NotEqualAction AssignAction NotEqualAction AssignAction LessEqualAction AssignAction "
         "LessAction AssignAction GreaterEqualAction AssignAction GreaterAction AssignAction "
         "EqualAction EqualAction AssignAction"},
        {"x = 2 + 3 * 4; x = (2 + 3) * 4; x = 10 - 4 - 3; x = 8 / 2 / 2;",
         "NumberAction NumberAction NumberAction MultiplyAction PlusAction AssignAction "
         "NumberAction NumberAction PlusAction NumberAction MultiplyAction AssignAction "
         "NumberAction NumberAction MinusAction NumberAction MinusAction AssignAction NumberAction "
         "NumberAction DivideAction NumberAction DivideAction AssignAction"},
        {"x = x - 1; x = x-1; x = x * -1; x = +7; x = v(i);",
         "NumberAction MinusAction AssignAction NumberAction MinusAction AssignAction "
         "MinusnumberAction MultiplyAction AssignAction NumberAction AssignAction ElmAction "
         "AssignAction"},
        {"x = TRUE & FALSE & USERPARM & USERPARM(n) & USERPARM(n, d) & USERPARMS & CONSOLEMODE & "
         "EMPTY(v);",
         "TrueAction FalseAction TextConcatAction UserparmAction TextConcatAction "
         "UserparmNameAction UserparmAction TextConcatAction UserparmNameAction "
         "UserparmDefaultAction UserparmAction TextConcatAction UserparmsAction TextConcatAction "
         "ConsolemodeAction TextConcatAction EmptyAction TextConcatAction AssignAction"},
        {"x = UPPER(a) & LOWER(a) & OVERLAY(a, LIST(l)) & TRIM(a) & QUOTED(a) & UNQUOTED(a) & "
         "CONDQUOTED(a, c);",
         "UpperAction LowerAction TextConcatAction OverlayExpressionAction OverlayListAction "
         "OverlayAction TextConcatAction TrimAction TextConcatAction QuotedAction TextConcatAction "
         "UnquotedAction TextConcatAction Condquoted2Action CondquotedAction TextConcatAction "
         "AssignAction"},
        {"x = GETQUOTED(t, SEPARATOR \";\", REST r, STATUS s, ONLY o);",
         "GetquotedSeparatorAction GetquotedRestAction GetquotedStatusAction GetquotedOnlyAction "
         "GetquotedAction AssignAction"},
        {"x = ENCRYPT(a, k) & DECRYPT(a, k) & XCRYPT(c, a) & CON(v) & REMOVEFIRST(v) & "
         "REMOVELAST(v) & REMOVE(v) & REMOVELINE(v, n);",
         "EncryptAction DecryptAction TextConcatAction XcryptAction TextConcatAction ConAction "
         "TextConcatAction RemovefirstAction TextConcatAction RemovelastAction TextConcatAction "
         "RemovelastAction TextConcatAction RemovelineAction TextConcatAction AssignAction"},
        {"x = TEXTCOMPARE(a, b, NOCASE) & EXIST(p) & LINES(v) & INT(n) & FRAC(n) & NOW & MONNAMES "
         "& DAYNAMES;",
         "TextcompareNocaseAction TextcompareAction ExistAction TextConcatAction LinesAction "
         "TextConcatAction IntAction TextConcatAction FracAction TextConcatAction NowAction "
         "TextConcatAction MonnamesAction TextConcatAction DaynamesAction TextConcatAction "
         "AssignAction"},
        {"x = TIME(y, m, d); x = TIME(d FORMAT \"YYMMDD\");",
         "TimeStartAction TimeExpressionAction TimeExpressionAction TimeExpressionAction "
         "TimeAction AssignAction TimeStartAction TimeExpressionAction TimeFormAction TimeAction "
         "AssignAction"},
        {"x = YEAR(t) & MONTH(t) & DAY(t) & HOUR(t) & MINUTE(t) & SECOND(t) & JULDAY(t) & "
         "WEEKDAY(t) & WEEKYEAR(t) & WEEKFIRST(y, w) & WEEK(t) & WEEKSTART;",
         "YearAction MonthAction TextConcatAction DayAction TextConcatAction HourAction "
         "TextConcatAction MinuteAction TextConcatAction SecondAction TextConcatAction "
         "JuldayAction TextConcatAction WeekdayAction TextConcatAction WeekyearAction "
         "TextConcatAction WeekfirstAction TextConcatAction WeekAction TextConcatAction "
         "WeekstartFunctionAction TextConcatAction AssignAction"},
        {"x = DAYS(n) & HOURS(n) & MINUTES(n) & SECONDS(n) & CURRENTDIR & YYMMDD(t) & HHMMSS(t) & "
         "ENV(n) & SNMPTRAP;",
         "DaysAction HoursAction TextConcatAction MinutesAction TextConcatAction SecondsAction "
         "TextConcatAction CurrentdirFuncAction TextConcatAction yymmddAction TextConcatAction "
         "HhmmssAction TextConcatAction EnvFuncAction TextConcatAction SnmptrapFunctionAction "
         "TextConcatAction AssignAction"},
        {"x = UPDATED(p) & FULLNAME(p) & ARCHIVEDFILE(p) & HIDDENFILE(p) & COMPRESSEDFILE(p) & "
         "ENCRYPTEDFILE(p) & READONLYFILE(p) & SPARSEFILE(p);",
         "UpdatedAction FullnameAction TextConcatAction ArchivedActionAction TextConcatAction "
         "HiddenfileAction TextConcatAction CompressedfileAction TextConcatAction "
         "EncryptedfileAction TextConcatAction ReadonlyfileAction TextConcatAction "
         "SparsefileAction TextConcatAction AssignAction"},
        {"x = SYSTEMFILE(p) & TEMPFILE(p) & TEMPNAME(p) & OFFLINEFILE(p) & FILESIZEB(p) & "
         "FILESIZEK(p) & FILESIZE(p) & FILESIZEM(p);",
         "SystemfileAction TempfileAction TextConcatAction TempnameAction TextConcatAction "
         "OfflinefileAction TextConcatAction FilesizbmAction TextConcatAction FilesizeAction "
         "TextConcatAction FilesizeAction TextConcatAction FilesizemAction TextConcatAction "
         "AssignAction"},
        {"x = FREESIZE(p) & FREESIZEM(p) & FILEVERSION(p) & FILELANGUAGE(p) & WINDIR & WINSYSDIR & "
         "SCRIPTFILE;",
         "FreesizeAction FreesizemAction TextConcatAction FileversionAction TextConcatAction "
         "FilelanguageAction TextConcatAction WindirAction TextConcatAction WinsysdirAction "
         "TextConcatAction ScriptfileAction TextConcatAction AssignAction"},
        {"x = MATCH(t, p, NOCASE, SEPARATOR s) & TRANSLATE(t, a, b) & REPLACE(t, a, b, NOCASE) & "
         "SUBSTR(t, 2) & SUBSTR(t, 2, 3);",
         "MatchNocaseAction MatchSeparatorAction MatchAction TranslateAction TextConcatAction "
         "ReplaceNocaseAction ReplaceAction TextConcatAction NumberAction SubstringAction "
         "TextConcatAction NumberAction NumberAction SubstringLengthAction SubstringAction "
         "TextConcatAction AssignAction"},
        {"x = MOD(a, b) & ABS(a) & RANDOM(n) & HASH(t, n) & CACHELINES(c) & TONAME(t, UPPER, TO u, "
         "KEEP k);",
         "ModAction AbsAction TextConcatAction RandomAction TextConcatAction HashAction "
         "TextConcatAction CachelinesAction TextConcatAction TonameUpperAction TonameToAction "
         "TonameKeepAction TonameAction TextConcatAction AssignAction"},
        {"x = LEFT(t, 3) & RIGHT(t, 3) & CENTER(t, 3) & REPEAT(t, 3) & LENGTH(t) & LEADING(t) & "
         "LEADING(LIST(v), \" \");",
         "NumberAction LeftAction NumberAction RightAction TextConcatAction NumberAction "
         "CenterAction TextConcatAction NumberAction RepeatAction TextConcatAction LengthAction "
         "TextConcatAction LeadingExpressionAction LeadingAction TextConcatAction "
         "LeadingListAction LeadingRepeatAction LeadingAction TextConcatAction AssignAction"},
        {"x = FIND(t, p, MATCH, NOCASE, SEPARATOR s) & COUNT(v, t) & FINDLINE(v, t, NOCASE) & "
         "FINDLINES(a, b) & COUNTSTRING(t, p, NOCASE);",
         "FindMatchAction FindNocaseAction FindSeparatorAction FindAction CountAction "
         "TextConcatAction FindNocaseAction FindlineAction TextConcatAction FindlineActions "
         "TextConcatAction FindNocaseAction CountstringAction TextConcatAction AssignAction"},
        {"x = WORD(t, n, SEPARATOR s) & REMOVEWORDS(t, n) & REVERSE(t);",
         "WordSeparatorAction WordAction RemoveWordsAction TextConcatAction ReverseAction "
         "TextConcatAction AssignAction"},
        {"x = CONCAT(v, SEPARATOR \",\", PREFIX p, SUFFIX s, LENGTH n, LEFT, RIGHT, CENTER, TRIM, "
         "QUOTED);",
         "ConcatSeparatorAction ConcatSepAction ConcatPrefixAction ConcatSuffixAction "
         "ConcatLengthAction ConcatLeftAction ConcatRightAction ConcatCenterAction "
         "ConcatTrimAction ConcatQuotedAction ConcatAction AssignAction"},
        {"x = FORMAT(n, p) & TIMEFORMAT(t) & TIMEFORMAT(t, \"YYYY\") & ASC(t) & CHR(n) & HEX(n, 4) "
         "& DEC(t);",
         "FormatAction Timeformat2Action TextConcatAction TimeformatAction TextConcatAction "
         "AscAction TextConcatAction ChrAction TextConcatAction NumberAction HexAction "
         "TextConcatAction DecAction TextConcatAction AssignAction"},
        {"x = NUMERIC(t) & NUMERIC(t, \"+-\") & GETPARM(s, n) & GETPARM(s, n, g) & RGB(r, g, b) & "
         "RED(c) & RGREEN(c) & BLUE(c);",
         "NumericAction NumericOptAction NumericAction TextConcatAction GetparmAction "
         "TextConcatAction GetparmGroupAction GetparmAction TextConcatAction RgbAction "
         "TextConcatAction RedAction TextConcatAction GreenAction TextConcatAction BlueAction "
         "TextConcatAction AssignAction"},
        {"x = MASKLINES(m) & NAMEPART(p) & DIRPART(p) & PREFIX(t) & SUFFIX(t, SEPARATOR s);",
         "MasklinesAction NamepartAction TextConcatAction DirpartAction TextConcatAction "
         "PrefixAction TextConcatAction PrefixSepAction SuffixAction TextConcatAction "
         "AssignAction"},
        {"x = OBJFIELD(o, f) & OBJEXIST(o) & OBJTEXT(o) & OBJTEXT(o, d) & HTMLLOC(n) & HTMLLOC(n "
         "POOL p);",
         "ObjFieldAction ObjExistAction TextConcatAction ObjTextFunctionAction TextConcatAction "
         "XmlTextNameAction ObjTextFunctionAction TextConcatAction HtmlLocFuncAction "
         "TextConcatAction HtmlLocPoolAction HtmlLocFuncAction TextConcatAction AssignAction"},
        {"x = OBJFIRST(o FIELD f VALUE v) & OBJLAST(o) & OBJNEXT(o) & POOLFIRST(p) & OBJPREV(o) & "
         "OBJCOUNT(o) & OBJCURRENT(p, n) & POOLCOUNT(p VALUE v);",
         "ObjNextFieldAction ObjNextValueAction ObjFirstAction ObjLastAction TextConcatAction "
         "ObjNextAction TextConcatAction ObjPoolfirstAction TextConcatAction ObjPrevAction "
         "TextConcatAction ObjCountAction TextConcatAction ObjCurrentAction TextConcatAction "
         "ObjNextValueAction ObjPoolcountAction TextConcatAction AssignAction"},
        {"x = ISOBJECT(a IN b) & OBJPOOL(o) & OBJPARENT(o) & ISSTARTED(s) & STARTMODE(s) & "
         "NTSERVICENAME(s) & NTDISPLAYNAME(s) & NTSERVICECOMMAND(s) & NTDOMAIN & NTUSERID & FRELK;",
         "ObjIsObjectAction ObjGetObjPoolAction TextConcatAction ObjParentAction TextConcatAction "
         "IsStartedAction TextConcatAction StartModeAction TextConcatAction "
         "NtServiceNameFuncAction TextConcatAction NtDisplayNameFuncAction TextConcatAction "
         "NtServiceCommandFuncAction TextConcatAction NtDomainAction TextConcatAction "
         "NtUseridAction TextConcatAction FrelkAction TextConcatAction AssignAction"},
        {"x = NULLFIELD(b, f) & BUFFERFIELD(b, f) & BUFFERSIZE(b, f) & BUFFERFORMAT(b, f) & "
         "KEYFIELD(b, f) & BUFFERFLAG(b, n) & BUFFERID(b);",
         "BufferNullfieldAction BufferBufferfieldAction TextConcatAction BufferBuffersizeAction "
         "TextConcatAction BufferBufferformatAction TextConcatAction BufferKeyfieldAction "
         "TextConcatAction BufferBufferflagAction TextConcatAction BufferBufferidAction "
         "TextConcatAction AssignAction"},
        {"x = NEXTTIMER & TIMESTAMP & SQLFORMAT(c) & CONNECTED(n) & FRELKVERSION & FRELKCOPYRIGHT "
         "& FRELKEMAIL & FRELKAUTHOR & FRELKCOMPILED & FRELKAPPLICATION;",
         "NextTimerAction TimestampAction TextConcatAction SqlformatAction TextConcatAction "
         "ConnectedAction TextConcatAction FrelkVersionAction TextConcatAction "
         "FrelkCopyrightAction TextConcatAction FrelkEmailAction TextConcatAction "
         "FrelkAuthorAction TextConcatAction FrelkCompiledAction TextConcatAction "
         "FrelkApplicationAction TextConcatAction AssignAction"},
        {"x = INCLUDEDIR & EXPAND(t) & STACKSIZE(n) & SHORTNAME(p) & CHANGES & CHANGEON & "
         "ISNTSERVICE & OPSYS & PROCESS & COMPUTERNAME;",
         "IncludedirAction ExpandAction TextConcatAction StacksizeAction TextConcatAction "
         "ShortnameAction TextConcatAction ChangesAction TextConcatAction ChangeonAction "
         "TextConcatAction IsntserviceAction TextConcatAction OpsysAction TextConcatAction "
         "ProcessAction TextConcatAction ComputernameAction TextConcatAction AssignAction"},
        {"x = IPCOUNT & IPADDR(n) & TOTALSIZE(d) & TOTALSIZEM(d) & DRIVETYPE(d) & MEMORY & VIRTUAL "
         "& FREEMEMORY & FREEVIRTUAL & CPU & CPUCOUNT & CPUSPEED & EXTERNALLINK(l);",
         "IpcountAction IpaddrAction TextConcatAction TotalsizeAction TextConcatAction "
         "TotalsizemAction TextConcatAction DrivetypeAction TextConcatAction MemoryAction "
         "TextConcatAction VirtualAction TextConcatAction FreememoryAction TextConcatAction "
         "FreevirtualAction TextConcatAction CpuAction TextConcatAction CpucountAction "
         "TextConcatAction CpuspeedAction TextConcatAction ExternalLinkfuncAction TextConcatAction "
         "AssignAction"},
    };
    // The rows for the operators show the order of the actions but not the operands, because
    // pushes of variables are left out; the test of operator levels further down compares full
    // listings for that reason.
    ExpectActions(cases);
}

// Action names alone cannot show where a statement puts its levels and labels, so these rows
// compare the whole listing. A label moved by one step would leave the action names as they are
// and would be noticed only here.
TEST(LanguageGrammar, ControlFlowStatementsPlaceTheirLevelsAndLabels) {
    struct Case {
        const char* script;
        const char* listing;
    };
    // Equal letters belong to one statement. In the row with DO blocks, #a A If opens the
    // statement, #a Else closes the first branch, L1/a stands where the ELSE part begins and L2/a
    // after the whole. WHILE has L1 ahead of its condition and L2 behind Wend. FOR has L1 before
    // the body, L2 before ForNext and L3 behind it, and EXITFOR pushes no level. A procedure has
    // its L1 behind Return, past its body.
    const Case cases[] = {
        // Without ELSE a false condition finds only label 2.
        {"IF a THEN x = b;", "#a A If X B Assign L2/a"},
        // The ELSE belongs to the inner IF, whose optional group is parsed first.
        {"IF a THEN IF b THEN x = c; ELSE y = d;",
         "#a A If #b B If X C Assign #b Else L1/b Y D Assign L2/b L2/a"},
        {"IF a THEN DO; x = b; END; ELSE DO; END;", "#a A If X B Assign #a Else L1/a L2/a"},
        {"WHILE a; x = b; WEND;", "L1/a #a A While X B Assign #a Wend L2/a"},
        {"FOR v IN a, b; EXITFOR; NEXT;",
         "#a V A ForInExpression B ForInExpression ForIn L1/a ForExit L2/a ForNext L3/a"},
        {"FOR v = POOL p; x = v; NEXT;",
         "#a V P ForObjectsPool ForObjects L1/a X V Assign L2/a ForNext L3/a"},
        {"CALL p; PROC p: x = a; RETURN;", "#a P Call L1/a #b Procedure P: X A Assign Return L1/b"},
        {"RUN;", "#a L1/a PostProcessing"},
        {"TREE t SHOW;", "T #a L1/a TreeShow"},
        // REGSAVE finds the end of its names by the level number below them.
        {"REGSAVE a, b KEY \"s\";", "#4 A B \"s\" Regsave"},
        // The first name is cleared last, by the statement's own action.
        {"CLEAR a, b, c;", "A B Clear C Clear Clear"},
    };
    for (const Case& c : cases) {
        // A failure prints both listings and the script. The letters depend on the order of first
        // appearance, so one extra level early in a script renames the ones after it.
        EXPECT_EQ(Listing(c.script), c.listing) << c.script;
    }
}

TEST(LanguageGrammar, OperatorsBindByTheirLevels) {
    struct Case {
        // The expression is given without the assignment around it, and the listing without the
        // steps of that assignment; the loop adds both.
        const char* expression;
        const char* listing;
    };
    // The listings give operands before operators, so the order of the last steps shows how an
    // expression was grouped. For "a AND b OR c" the three operands come first, then Or takes b
    // and c, then And takes a and that result. "a - b - c" lists A B Minus before C, which means
    // grouping from the left. A sign belongs to a number only where an operand is expected: a-1 is
    // a subtraction with Minus, while a * -1 uses Minusnumber.
    const Case cases[] = {
        // OR binds more tightly than AND; NOT more loosely than a comparison.
        {"a AND b OR c", "A B C Or And"},
        {"a OR b AND c", "A B Or C And"},
        {"NOT a = b", "A B Equal Not"},
        {"NOT (NOT a)", "A Not Not"},
        // Concatenation binds most loosely of all.
        {"\"N=\" & n + m", "\"N=\" N M Plus TextConcat"},
        {"\"A\" & x = y", "\"A\" X Y Equal TextConcat"},
        {"a * b + c / d", "A B Multiply C D Divide Plus"},
        {"(a + b) * c", "A B Plus C Multiply"},
        {"a - b - c", "A B Minus C Minus"},
        {"a = b = c", "A B Equal C Equal"},
        {"a < > b", "A B NotEqual"},
        {"a <= b", "A B LessEqual"},
        {"a < b", "A B Less"},
        {"a >= b", "A B GreaterEqual"},
        {"a > b", "A B Greater"},
        {"a-1", "A #1 Number Minus"},
        {"a * -1", "A #1 Minusnumber Multiply"},
        {"+7", "#7 Number"},
        {"v(i)", "V I Elm"},
    };
    for (const Case& c : cases) {
        // Wrapping the expression in an assignment makes it a full statement. The target is pushed
        // first and Assign comes last, so what stands between X and Assign is the expression
        // alone. Its constants stay numbers, because an assignment places no label that could mark
        // them as levels.
        const std::string listing = Listing("x = " + std::string(c.expression) + ";");
        EXPECT_EQ(listing, "X " + std::string(c.listing) + " Assign") << c.expression;
    }
}

TEST(LanguageGrammar, RejectsWhatTheGrammarDoesNotAllow) {
    struct Case {
        const char* script;
        const char* message;
    };
    // "Missing ..." appears where one particular thing had to follow, "Syntax error" where what
    // follows fits no form allowed there. Several rows are the counterpart of an accepted one: NOT
    // NOT needs brackets, =< is wrong where <= is right, a sign goes with a number but not with a
    // variable, and BINARY has to follow its ATTACH. NOW() asks for ';' because NOW is complete
    // without brackets. WHILE, FOR and PROC need a body, although "DO; END;" is accepted with
    // none.
    const Case cases[] = {
        {"BUFFER b DUMP STATUS s;", "Missing ';' operator"},
        {"BUFFER b FIELDS FROM c STATUS s;", "Missing ';' operator"},
        {"PROC p: RETURN;", "Syntax error"},
        {"WHILE a; WEND;", "Syntax error"},
        {"FOR v IN a; NEXT;", "Syntax error"},
        {"PUSH;", "Syntax error"},
        {"x = NOT NOT a;", "Syntax error"},
        {"x = a =< b;", "Syntax error"},
        {"x = -x;", "Missing number"},
        {"x = -(x);", "Missing number"},
        {"x = +x;", "Syntax error"},
        {"x = NOW();", "Missing ';' operator"},
        {"x = TRUE();", "Missing ';' operator"},
        {"x = CPU();", "Missing ';' operator"},
        {"x = USERPARM();", "Syntax error"},
        {"x = TEXTCOMPARE(a, b NOCASE);", "Missing ')' operator"},
        {"x = TIMEFORMAT(t,);", "Syntax error"},
        {"x = HEX(255);", "Missing ',' operator"},
        {"x = SUBSTR(t);", "Missing ',' operator"},
        {"x = LINES(\"v\");", "Missing variable name"},
        {"x = LINES(v & \"\");", "Missing ')' operator"},
        {"x = FINDLINES(a, \"x\");", "Missing variable name"},
        {"x = CONCAT(v, LEFT(x, 3));", "Missing ')' operator"},
        {"x = REPLACE(t, \"a\", \"b\", MATCH);", "Syntax error"},
        {"x = OBJNEXT(x, FIELD \"f\");", "Missing ')' operator"},
        {"x = ISOBJECT(a, b);", "Syntax error"},
        {"x = HTMLLOC(x, \"p\");", "Missing ')' operator"},
        {"MOVE a INTO b;", "Missing 'TO' operator"},
        {"COPY a TO b COUNT \"n\";", "Missing variable name"},
        {"LOG \"x\" ERROR, POPUP;", "Missing ';' operator"},
        {"MERGE FROM FILE \"a\" FILE \"b\" TO VAR v;", "Syntax error"},
        {"MAIL TO r BINARY ATTACH \"f\";", "Missing ';' operator"},
        {"MAIL SERVER \"h\" SUBJECT \"s\";", "Missing ';' operator"},
        {"DOC d SAVE ASCII FREE FILE f;", "Syntax error"},
        {"DOC d LOAD RTF FILE f;", "Syntax error"},
        // The first alternative that can begin a rule is taken even where a later one would
        // have read the statement.
        {"BUFFER b SET BUFFERID(x) TO v;", "Syntax error"},
        {"CHANGE REMOVE(x) TO y;", "Missing ';' operator"},
        {"XML TRANSLATE(x) DEFINE;", "Missing variable name"},
        // After XML an expression may follow, so ENCRYPT is read as the function.
        {"OBJ SAVE POOL p TO f XML ENCRYPT k WITH w;", "Missing '(' operator"},
    };
    for (const Case& c : cases) {
        // The full message is compared. A script that has become valid shows up as "translated"
        // against the expected message, which is the sign that the grammar now allows more than it
        // did.
        EXPECT_EQ(TranslationError(c.script), c.message) << c.script;
    }
}

// A block whose closing word is missing is named with its line, where the translation meets the
// end of the script or the closing word of a block around it; a line given as "name:text"
// comes from that included file. Anything else that cannot follow a body stays a syntax error.
TEST(LanguageGrammar, AnUnclosedBlockIsNamedWithItsLine) {
    struct Case {
        // The lines of the script, numbered from 1 in the order given. Several lines are needed
        // here, unlike in the other tests, because both the message and the exception name a line.
        std::vector<std::string> lines;
        // The full text of the message, including the line in which the open block starts.
        const char* message;
        // The line in which the translation stopped, which is usually not the line of the block
        // named in the message.
        int32_t errorLine;
    };
    const Case cases[] = {
        {{"FOR I = 1 TO 3;", "  LOG I;", "LOG 2;"}, "Missing 'NEXT' for the FOR in line 1", 3},
        {{"X = 1;", "WHILE X < 3;", "  X = X + 1;"}, "Missing 'WEND' for the WHILE in line 2", 3},
        {{"DO;", "  LOG 1;"}, "Missing 'END' for the DO in line 1", 2},
        {{"PROC P:", "  LOG 1;"}, "Missing 'RETURN' for the PROC in line 1", 2},
        {{"IF A THEN FOR I = 1 TO 2;", "  LOG I;"}, "Missing 'NEXT' for the FOR in line 1", 2},
        {{"WHILE A;", "  FOR I = 1 TO 2;", "    LOG I;", "WEND;"},
         "Missing 'NEXT' for the FOR in line 2",
         4},
        {{"FOR I = 1 TO 2;", "  DO;", "  LOG 1;", "NEXT;"},
         "Missing 'END' for the DO in line 2",
         4},
        {{"PROC P:", "  WHILE A;", "    LOG 1;", "RETURN;"},
         "Missing 'WEND' for the WHILE in line 2",
         4},
        {{"LOG 1;", "FOR I = 1 TO 2;"}, "Missing 'NEXT' for the FOR in line 2", 2},
        {{"WHILE A;"}, "Missing 'WEND' for the WHILE in line 1", 1},
        {{"PROC P:"}, "Missing 'RETURN' for the PROC in line 1", 1},
        {{"DO;"}, "Missing 'END' for the DO in line 1", 1},
        {{"FOR I = 1 TO 2;", "  DO;", "NEXT;"}, "Missing 'END' for the DO in line 2", 3},
        {{"LOG 1;", "part.frk:FOR I = 1 TO 2;", "part.frk:LOG I;", "LOG 2;"},
         "Missing 'NEXT' for the FOR in line 2 of part.frk",
         4},
        {{"FOR I = 1 TO 2;", "  123;", "NEXT;"}, "Syntax error", 2},
        {{"LOG 1;", "WEND;"}, "Syntax error", 2},
        {{"WHILE A;", "WEND;"}, "Syntax error", 2},
        {{"DO;", "  123;"}, "Syntax error", 2},
        {{"FOR I = 1 TO 2;", "  LOG (1;", "NEXT;"}, "Missing ')' operator", 2},
    };
    for (const Case& c : cases) {
        // A new program for each case, since source lines are added to what a program already
        // holds. The shared Language can be used again, even after a translation that threw.
        ProgramLanguageCode program(ScriptLanguage());
        int32_t number = 0;
        for (const std::string& line : c.lines) {
            // Looks for the file ending together with the colon, because a colon alone also occurs
            // in "PROC P:". The position found is that of the dot, so the text starts 5 characters
            // on: in "part.frk:LOG I;" the dot is at 4 and the statement begins at 9.
            const size_t colon = line.find(".frk:");
            const bool included = colon != std::string::npos;
            program.AddSourceLine(++number,
                                  included ? line.substr(colon + 5).c_str() : line.c_str(),
                                  included ? "part.frk" : "main.frk");
        }
        try {
            program.Translate();
            // Reached if the translation went through. The failure is recorded and the loop
            // carries on with the next case.
            ADD_FAILURE() << c.lines.front() << " translated";
        } catch (const ProgramLanguageException& error) {
            EXPECT_STREQ(error.GetMessage().GetText(), c.message) << c.lines.front();
            // Checked apart from the message, because the two carry different lines: the text
            // names where the block was opened, this number says where its end was missed.
            EXPECT_EQ(error.GetLineNumber(), c.errorLine) << c.lines.front();
        }
    }
}

TEST(LanguageGrammar, AcceptsTheFormsTheGrammarAllows) {
    // These rows fix what the grammar lets pass, even where a reader might expect an error, so
    // that a change to the rules does not quietly refuse scripts that are accepted today. A second
    // ELSE is one example: it gives another ElseAction with its own assignment. WEEKSTART is both
    // a function and a statement, and its position in the script decides which of them is meant.
    // SERVICE CALL and SERVICE RESULT are complete without a single option.
    const StatementCase cases[] = {
        // An option written twice is set twice.
        {"EXEC c NOWAIT NOWAIT;", "ExecNowaitAction ExecNowaitAction ExecAction"},
        {"TRACEDUMP APPEND APPEND;", "TracedumpAppendAction TracedumpAppendAction TracedumpAction"},
        // Option groups without the repeat mark are read again as well.
        {"CURRENTDIR d STATUS s STATUS t;",
         "CurrentdirStatusAction CurrentdirStatusAction CurrentdirAction"},
        // The first alternative that can begin wins.
        {"ODBC SET x = SOURCES;", "OdbcSourcesAction"},
        {"SER FREE;", "SerFreeallAction"},
        {"REPLY LIST(x);", "ReplyListAction"},
        // TIME after TO is the argument type of COM SET, not the function.
        {"COM c SET p TO TIME(t);", "ComArgTimeAction ComSetComAction ComSetAction"},
        {"SYNC;", "SyncAction"},
        // First quotes make any text a name, the empty one too.
        {"x = '';", "AssignAction"},
        {"SERVICE CALL; SERVICE RESULT;", "ServiceCallAction ServiceResultAction"},
        {"INPUT SELECT v p FROM l ALWAYS;", "InputSelectAction"},
        {"IF a THEN x = b; ELSE y = c; ELSE z = d;",
         "IfAction AssignAction ElseAction AssignAction ElseAction AssignAction"},
        {"(a) = b;", "AssignElementAction"},
        {"x = WEEKSTART; WEEKSTART x;", "WeekstartFunctionAction AssignAction WeekstartAction"},
    };
    ExpectActions(cases);
}

}  // namespace
