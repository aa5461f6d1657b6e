/*
 * Checks what a ProgramVariable holds after each operation on its lines, and what it does outside
 * its own lines when it is bound to a run. The first tests build variables with neither symbol nor
 * context, change them, and compare the lines that LinesOf collects. The ValuePromptTest fixture
 * binds variables to symbols and a RunContext, so that reading an unset one asks
 * ScriptedInputWindow for a value. ProfileBindingTest adds a registry profile to that fixture and
 * compares the stored text with the first line after each change.
 */
#include "engine/ProgramVariable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/ProgramEnvironment.h"
#include "engine/RunContext.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/RegistryProfileStore.h"
#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "language/InputWindowInterface.h"
#include "language/ProgramLanguage.h"
#include "language/ProgramLanguageCode.h"
#include "language/VariableSymbol.h"
#include "support/TemporaryRegistry.h"

namespace {

using Lines = std::vector<std::string>;

// Copies each line by its length, so a zero byte inside a line survives into the std::string. The
// cast relies on the line list holding nothing but TextLine items.
Lines LinesOf(const ProgramVariable& variable) {
    Lines lines;
    for (const ListItem* item = variable.GetLineList().GetFirst(); item != nullptr;
         item = item->GetNext()) {
        const TextString& text = static_cast<const TextLine*>(item)->GetText();
        lines.emplace_back(text.GetText(), text.GetLength());
    }
    return lines;
}

// Clear comes first so that lines from an earlier Fill go, and so that the variable counts as set
// even when the initializer list is empty.
void Fill(ProgramVariable& variable, std::initializer_list<const char*> lines) {
    variable.Clear();
    for (const char* line : lines) {
        variable.AppendLine(line);
    }
}

TEST(ProgramVariable, EmptyValuesAndLineNumbers) {
    ProgramVariable variable(nullptr, nullptr);
    EXPECT_FALSE(variable.IsSet());
    // Setting an empty text makes the variable set but leaves it with no line at all, not with one
    // empty line.
    variable.SetText("");
    EXPECT_TRUE(variable.IsSet());
    EXPECT_TRUE(variable.IsEmptyValue());
    EXPECT_EQ(variable.GetLineCount(), 0);

    // A single empty line still counts as an empty value, but two empty lines do not, so
    // IsEmptyValue is not the same question as a line count of zero.
    Fill(variable, {""});
    EXPECT_TRUE(variable.IsEmptyValue());
    Fill(variable, {"", ""});
    EXPECT_FALSE(variable.IsEmptyValue());

    Fill(variable, {"a", "b"});
    variable.SetLineText(5, "x");
    EXPECT_EQ(LinesOf(variable), (Lines{"a", "b", "", "", "x"}));
    variable.SetLineText(0, "ignored");
    EXPECT_EQ(variable.GetLineCount(), 5);
    EXPECT_STREQ(variable.GetLineText(2).GetText(), "b");
    EXPECT_STREQ(variable.GetLineText(6).GetText(), "");
    EXPECT_STREQ(variable.GetLineText(0).GetText(), "");
}

TEST(ProgramVariable, LinesHoldAnyBytes) {
    ProgramVariable variable(nullptr, nullptr);
    TextString binary;
    // The length is passed explicitly because the zero byte in the middle would otherwise end the
    // text after "a".
    binary.AssignBytes("a\0b", 3);
    variable.SetText(binary);
    EXPECT_EQ(variable.GetText().GetLength(), 3);
    variable.SetInteger(-42);
    EXPECT_STREQ(variable.GetText().GetText(), "-42");
    variable.SetBool(false);
    EXPECT_STREQ(variable.GetText().GetText(), "FALSE");
}

// Each new value here comes from the variable that is being changed, so it has to survive the
// removal or growth of the lines it was read from.
TEST(ProgramVariable, TakesItsOwnLinesAsNewValue) {
    ProgramVariable variable(nullptr, nullptr);
    Fill(variable, {"first", "second"});
    // GetText gives the first line only, so setting the variable to its own text drops "second".
    variable.SetText(variable.GetText());
    EXPECT_EQ(LinesOf(variable), (Lines{"first"}));
    Fill(variable, {"a", "b"});
    variable.CopyLinesFrom(variable.GetLineList());
    EXPECT_EQ(LinesOf(variable), (Lines{"a", "b"}));
    variable.AppendLine(variable.GetLineText(1));
    variable.SetLineText(4, variable.GetLineText(2));
    EXPECT_EQ(LinesOf(variable), (Lines{"a", "b", "a", "b"}));
}

TEST(ProgramVariable, TakeOperations) {
    ProgramVariable variable(nullptr, nullptr);
    Fill(variable, {"a", "b", "c", "d"});
    // The old content shows that a take without a matching line empties the target instead of
    // leaving it as it was.
    TextString text = "stale";
    variable.TakeLine(text, 0);
    EXPECT_STREQ(text.GetText(), "");
    EXPECT_EQ(variable.GetLineCount(), 4);
    variable.TakeLine(text, 2);
    EXPECT_STREQ(text.GetText(), "b");
    variable.TakeLastLine(text);
    EXPECT_STREQ(text.GetText(), "d");
    variable.TakeFirstLine(text);
    EXPECT_STREQ(text.GetText(), "a");
    EXPECT_EQ(LinesOf(variable), (Lines{"c"}));
    // This takes "c", the last line left. The next take finds no line, yet it empties the target
    // and the variable stays set.
    variable.TakeFirstLine(text);
    text = "stale";
    variable.TakeLastLine(text);
    EXPECT_STREQ(text.GetText(), "");
    EXPECT_TRUE(variable.IsSet());
}

TEST(ProgramVariable, SortOrders) {
    struct Case {
        bool nocase;
        bool unique;
        bool decreasing;
        Lines expected;
    };
    // With case, "B" sorts before "a" because capitals have lower byte values. Without case, "b"
    // and "B" are equal and keep their input order, and unique keeps the first of them, "b". A
    // decreasing sort is the increasing result turned round, equal lines included, which is why
    // "B" comes before "b" there.
    const Case cases[] = {
        {false, false, false, {"B", "a", "b"}}, {true, false, false, {"a", "b", "B"}},
        {true, true, false, {"a", "b"}},        {false, false, true, {"b", "a", "B"}},
        {true, false, true, {"B", "b", "a"}},   {false, true, false, {"B", "a", "b"}},
    };
    for (const Case& c : cases) {
        ProgramVariable variable(nullptr, nullptr);
        Fill(variable, {"b", "a", "B"});
        variable.Sort(c.nocase, c.unique, c.decreasing);
        EXPECT_EQ(LinesOf(variable), c.expected)
            << "nocase " << c.nocase << " unique " << c.unique << " decreasing " << c.decreasing;
    }
    ProgramVariable variable(nullptr, nullptr);
    // The duplicates are not neighbours in the input, so they can only be dropped by comparing
    // lines in sorted order or with all others. "a" sorts before "ab" because it is its beginning.
    Fill(variable, {"ab", "a", "b", "a", "ab"});
    variable.Sort(false, true, false);
    EXPECT_EQ(LinesOf(variable), (Lines{"a", "ab", "b"}));
}

TEST(ProgramVariable, InvertReversesTheLines) {
    ProgramVariable variable(nullptr, nullptr);
    Fill(variable, {"1", "2", "3"});
    variable.Invert();
    EXPECT_EQ(LinesOf(variable), (Lines{"3", "2", "1"}));
}

TEST(ProgramVariable, Reformat) {
    struct Case {
        Lines input;
        // With flow the input lines are joined by a blank before they are wrapped; without it each
        // input line is wrapped by itself, so an empty line stays.
        bool flow;
        // An empty separator makes blanks the break points.
        const char* separator;
        // Width 0 in the cases joins the lines without wrapping the result.
        int32_t width;
        Lines expected;
    };
    // In the first case the blank after "bbbb" is the tenth character, so it is still a break
    // point for width 10. A text without separators is cut hard: 25 letters give 10, 10 and 5. For
    // "aa bb cc dd ee" at width 5, the blank after "bb" is the sixth character, so the break falls
    // after "aa"; the rest, "dd ee", fits exactly and stays whole. Blanks at the end of a
    // resulting line are dropped.
    const Case cases[] = {
        {{"aaaa bbbb cccc"}, false, "", 10, {"aaaa bbbb", "cccc"}},
        {{std::string(25, 'w')}, false, "", 10, {"wwwwwwwwww", "wwwwwwwwww", "wwwww"}},
        {{"a b", "c"}, true, "", 0, {"a b c"}},
        {{"short", "", "line   \t"}, false, "", 10, {"short", "", "line"}},
        {{"a,b,c,d"}, false, ",", 4, {"a,b", "c,d"}},
        // Only separators within the first width characters are break points.
        {{"aa bb", "cc dd", "ee"}, true, "", 5, {"aa", "bb", "cc", "dd ee"}},
        {{"one two", "three four five"}, true, "", 9, {"one two", "three", "four five"}},
        {{"x    yyyy"}, false, "", 5, {"x", "yyyy"}},
    };
    for (const Case& c : cases) {
        ProgramVariable variable(nullptr, nullptr);
        // Fill takes only an initializer list, so the lines of a case are appended here by hand,
        // after the same Clear.
        variable.Clear();
        for (const std::string& line : c.input) {
            variable.AppendLine(line.c_str());
        }
        variable.Reformat(c.flow, c.separator, c.width);
        EXPECT_EQ(LinesOf(variable), c.expected) << c.input.front() << " width " << c.width;
    }
}

TEST(ProgramVariable, ContainsLineComparesKeys) {
    ProgramVariable variable(nullptr, nullptr);
    Fill(variable, {"abCDef", "key=value"});
    struct Case {
        const char* text;
        bool nocase;
        // The comparison ends where this text begins, on both sides; an empty text compares to the
        // end of the line.
        const char* until;
        // This many characters are passed over in both the text and the line before comparing.
        int32_t skip;
        // Width 0 sets no limit on the number of characters compared.
        int32_t width;
        bool expected;
    };
    // Skipping 2 and comparing 2 matches "CD" in "xxCDyy" with "CD" in "abCDef", whatever stands
    // around it. "key=other" finds "key=value" because both give "key" before the equals sign.
    // "KEY:x" gives "KEY", but "key=value" has no colon and so is compared as a whole, which
    // fails.
    const Case cases[] = {
        {"abCDef", false, "", 0, 0, true},
        {"abcdef", false, "", 0, 0, false},
        {"abcdef", true, "", 0, 0, true},
        {"xxCDyy", false, "", 2, 2, true},  // COMMON FROM 3 WIDTH 2
        {"xxCEyy", false, "", 2, 2, false},
        {"key=other", false, "=", 0, 0, true},
        {"KEY:x", true, ":", 0, 0, false},
        {"abC", false, "", 0, 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(variable.ContainsLine(c.text, c.nocase, c.until, c.skip, c.width), c.expected)
            << c.text;
    }
}

TEST(ProgramVariable, RemoveLinesFoundIn) {
    ProgramVariable list(nullptr, nullptr);
    ProgramVariable found(nullptr, nullptr);
    Fill(found, {"B", "c"});
    Fill(list, {"a", "b", "c", "C", "c"});
    // With case, "c" removes both of its occurrences, while "b" and "C" stay because "B" and "c"
    // differ from them. The second call ignores case and removes these two as well.
    list.RemoveLinesFoundIn(found, false);
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "C"}));
    list.RemoveLinesFoundIn(found, true);
    EXPECT_EQ(LinesOf(list), (Lines{"a"}));
    EXPECT_EQ(LinesOf(found), (Lines{"B", "c"}));
    // The lines to look for are the very lines being removed, and still the whole list has to go.
    list.RemoveLinesFoundIn(list, false);
    EXPECT_EQ(list.GetLineCount(), 0);
}

// A whole number set with SetInteger is kept beside the first line, whose digits are written
// when the lines are first read; every change of the lines forgets the number.
TEST(ProgramVariable, KeepsAWholeNumberUntilItsLinesChange) {
    struct Case {
        const char* change;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in a
        // table.
        void (*apply)(ProgramVariable&);
        Lines expected;
    };
    // Each change starts from the number 12, and the expected lines show that its digits were
    // written before the change: appending "3" gives "123", and wrapping at width 1 gives "1" and
    // "2".
    const Case cases[] = {
        {"SetText", [](ProgramVariable& v) { v.SetText("12"); }, {"12"}},
        {"AppendToText", [](ProgramVariable& v) { v.AppendToText("3"); }, {"123"}},
        {"SetBool", [](ProgramVariable& v) { v.SetBool(true); }, {"TRUE"}},
        {"AppendLine", [](ProgramVariable& v) { v.AppendLine("x"); }, {"12", "x"}},
        {"InsertFirstLine", [](ProgramVariable& v) { v.InsertFirstLine("x"); }, {"x", "12"}},
        {"Clear", [](ProgramVariable& v) { v.Clear(); }, {}},
        {"ClearLines", [](ProgramVariable& v) { v.ClearLines(); }, {}},
        {"SetLineText 1", [](ProgramVariable& v) { v.SetLineText(1, "9"); }, {"9"}},
        {"SetLineText 3", [](ProgramVariable& v) { v.SetLineText(3, "z"); }, {"12", "", "z"}},
        {"TakeFirstLine",
         [](ProgramVariable& v) {
             TextString taken;
             v.TakeFirstLine(taken);
             // Appending the taken text twice shows both that it holds the digits and that the
             // variable was left without lines.
             v.AppendLine(taken);
             v.AppendLine(taken);
         },
         {"12", "12"}},
        {"TakeLastLine",
         [](ProgramVariable& v) {
             TextString taken;
             v.TakeLastLine(taken);
             v.SetText(taken);
         },
         {"12"}},
        {"RemoveLine", [](ProgramVariable& v) { v.RemoveLine(v.GetFirstLine()); }, {}},
        {"CopyLinesFrom",
         [](ProgramVariable& v) {
             ProgramVariable other(nullptr, nullptr);
             Fill(other, {"a", "b"});
             v.CopyLinesFrom(other.GetLineList());
         },
         {"a", "b"}},
        {"Invert",
         [](ProgramVariable& v) {
             v.AppendLine("x");
             v.Invert();
         },
         {"x", "12"}},
        {"Sort",
         [](ProgramVariable& v) {
             // Lines are sorted as text, so "12" comes before "9" although it is the larger
             // number.
             v.InsertFirstLine("9");
             v.Sort(false, false, false);
         },
         {"12", "9"}},
        {"RemoveLinesFoundIn",
         [](ProgramVariable& v) {
             ProgramVariable other(nullptr, nullptr);
             Fill(other, {"12"});
             v.RemoveLinesFoundIn(other, false);
         },
         {}},
        {"Reformat", [](ProgramVariable& v) { v.Reformat(false, "", 1); }, {"1", "2"}},
        {"EditLines",
         [](ProgramVariable& v) {
             v.EditLines([](TextString& line) {
                 line.Append("0");
                 return true;
             });
         },
         {"120"}},
    };
    for (const Case& c : cases) {
        ProgramVariable variable(nullptr, nullptr);
        // The number is set over two existing lines, so the expected lines also show that it
        // replaces all of them.
        Fill(variable, {"old", "lines"});
        variable.SetInteger(12);
        // Without a kept number at this point, the check after the change would pass without
        // testing anything.
        ASSERT_TRUE(variable.HasNumber()) << c.change;
        c.apply(variable);
        // This is checked before the lines are read, so it is the change itself that must have
        // dropped the number.
        EXPECT_FALSE(variable.HasNumber()) << c.change;
        EXPECT_EQ(LinesOf(variable), c.expected) << c.change;
    }
}

// Lines read by number after any change give the lines as they are now, wherever the line
// reached last lay before the change.
TEST(ProgramVariable, LinesByNumberFollowEveryChange) {
    struct Case {
        const char* change;
        void (*apply)(ProgramVariable&);
    };
    const Case cases[] = {
        {"InsertFirstLine", [](ProgramVariable& v) { v.InsertFirstLine("x"); }},
        {"AppendLine", [](ProgramVariable& v) { v.AppendLine("x"); }},
        {"SetLineText beyond", [](ProgramVariable& v) { v.SetLineText(9, "x"); }},
        {"TakeFirstLine",
         [](ProgramVariable& v) {
             TextString taken;
             v.TakeFirstLine(taken);
         }},
        {"TakeLine",
         [](ProgramVariable& v) {
             TextString taken;
             v.TakeLine(taken, 3);
         }},
        {"TakeLastLine",
         [](ProgramVariable& v) {
             TextString taken;
             v.TakeLastLine(taken);
         }},
        {"RemoveLine", [](ProgramVariable& v) { v.RemoveLine(v.GetFirstLine()); }},
        {"SetInteger", [](ProgramVariable& v) { v.SetInteger(7); }},
        {"SetText", [](ProgramVariable& v) { v.SetText("x"); }},
        {"AppendToText", [](ProgramVariable& v) { v.AppendToText("x"); }},
        {"Invert", [](ProgramVariable& v) { v.Invert(); }},
        {"Sort", [](ProgramVariable& v) { v.Sort(false, false, true); }},
        {"RemoveLinesFoundIn",
         [](ProgramVariable& v) {
             ProgramVariable other(nullptr, nullptr);
             Fill(other, {"line 2", "line 4"});
             v.RemoveLinesFoundIn(other, false);
         }},
        {"Reformat", [](ProgramVariable& v) { v.Reformat(false, "", 4); }},
        {"CopyLinesFrom",
         [](ProgramVariable& v) {
             ProgramVariable other(nullptr, nullptr);
             Fill(other, {"a", "b", "c", "d", "e"});
             v.CopyLinesFrom(other.GetLineList());
         }},
        {"Clear, then AppendLine",
         [](ProgramVariable& v) {
             v.Clear();
             v.AppendLine("a");
             v.AppendLine("b");
         }},
    };
    for (const Case& c : cases) {
        ProgramVariable variable(nullptr, nullptr);
        Fill(variable, {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6"});
        variable.GetLineText(4);
        c.apply(variable);
        // Lines appended keep whatever line the variable reached last.
        for (const char* line : {"x1", "x2", "x3", "x4", "x5"}) {
            variable.AppendLine(line);
        }
        // These lines are collected by following the links from the first item, so they do not
        // depend on any position kept for reading by number.
        const Lines lines = LinesOf(variable);
        // Numbers near the line reached before the change come first.
        const auto count = static_cast<int32_t>(lines.size());
        // Some changes leave fewer than seven lines: SetInteger leaves one, which the five
        // appended lines make six, so number 7 then expects an empty text.
        for (int32_t n : {5, 3, 4, 6, 2, 1, 7}) {
            const std::string expected = n <= count ? lines[n - 1] : "";
            EXPECT_EQ(variable.GetLineText(n).GetText(), expected) << c.change << " " << n;
        }
        // A second pass runs backwards over every line, including those past number 7, so reading
        // also has to step towards the front.
        for (int32_t n = count; n >= 1; --n) {
            EXPECT_EQ(variable.GetLineText(n).GetText(), lines[n - 1]) << c.change << " " << n;
        }
    }
}

// Every reading of the lines gives the digits; only numbers a double holds exactly are kept.
TEST(ProgramVariable, ReadsTheDigitsOfAKeptNumber) {
    ProgramVariable variable(nullptr, nullptr);
    variable.SetInteger(-305);
    EXPECT_EQ(variable.GetNumber(), -305.0);
    EXPECT_STREQ(variable.GetLineText(1).GetText(), "-305");
    // A new number is set before the next way of reading, because the first reading writes the
    // digits and a later one would simply find them.
    variable.SetInteger(7);
    EXPECT_STREQ(variable.GetFirstLine()->GetText().GetText(), "7");
    variable.SetInteger(8);
    EXPECT_EQ(LinesOf(variable), (Lines{"8"}));
    variable.SetInteger(9);
    EXPECT_TRUE(variable.ContainsLine("9", false, "", 0, 0));
    variable.SetInteger(10);
    EXPECT_FALSE(variable.IsEmptyValue());
    EXPECT_STREQ(variable.GetText().GetText(), "10");
    variable.SetInteger(11);
    ProgramVariable copy(nullptr, nullptr);
    copy.CopyLinesFrom(variable.GetLines());
    EXPECT_EQ(LinesOf(copy), (Lines{"11"}));
    Fill(copy, {"11", "x"});
    // The copy above has already read the digits of the earlier 11, so the number is set again to
    // test a search for digits not yet written.
    variable.SetInteger(11);
    copy.RemoveLinesFoundIn(variable, false);
    EXPECT_EQ(LinesOf(copy), (Lines{"x"}));
    variable.SetInteger(12);
    StringList list;
    ScriptVariable::AddVariableLines(list, &variable);
    EXPECT_STREQ(static_cast<const TextItem*>(list.GetFirst())->GetText(), "12");
    // Reading the lines does not drop the number; only a change does.
    EXPECT_TRUE(variable.HasNumber());

    // The limit lies at fifteen digits on both sides of zero. One step beyond it no number is
    // kept, yet the lines hold the same digits as std::to_string in either case.
    const std::pair<int64_t, bool> sizes[] = {{999'999'999'999'999, true},
                                              {-999'999'999'999'999, true},
                                              {1'000'000'000'000'000, false},
                                              {-1'000'000'000'000'000, false},
                                              {0, true}};
    for (const auto& [number, kept] : sizes) {
        variable.SetInteger(number);
        EXPECT_EQ(variable.HasNumber(), kept) << number;
        EXPECT_EQ(LinesOf(variable), Lines{std::to_string(number)});
    }
}

// Collects the fields of the value prompt and answers them as a user would.
class ScriptedInputWindow : public InputWindowInterface {
public:
    // Records prompt, kind and line count as one string, such as "NAME single 1", which the tests
    // compare. The variable is remembered but not owned.
    void AddField(ScriptVariable* variable, const char* prompt, bool /*file*/,
                  const char* /*suffix*/, bool /*number*/, bool /*password*/, bool multiLine,
                  int32_t lines) override {
        fields.push_back(std::string(prompt) + (multiLine ? " multi " : " single ") +
                         std::to_string(lines));
        pending = variable;
    }
    // Relies on AddField having been called before, since pending starts as null. Returning false
    // stands for the user cancelling, and leaves the variable without a value.
    bool Show() override {
        if (cancel) {
            return false;
        }
        pending->SetText(answer);
        return true;
    }

    std::vector<std::string> fields;
    ScriptVariable* pending = nullptr;
    bool cancel = false;
    const char* answer = "typed";
};

// Holds everything a variable needs in order to ask for its value: a translated grammar, a
// program, an environment, and a context with the scripted window and a console.
class ValuePromptTest : public ::testing::Test {
protected:
    // Translated runs inside the initializer so that the grammar is complete and linked before the
    // program is built on it.
    ValuePromptTest() : program(Translated(language)), context(environment, &program) {
        context.SetInputWindow(&window);
        context.SetOutput(&output);
    }

    // Binds a new, unset ProgramVariable to the symbol of that name. A second call with the same
    // name reuses the symbol but gives it a fresh variable.
    ProgramVariable& Variable(const char* name) {
        VariableSymbol* symbol = program.FindOrCreateVariable(name);
        auto variable = std::make_unique<ProgramVariable>(symbol, &context);
        // The reference is taken before the move, because the unique_ptr is empty afterwards.
        ProgramVariable& bound = *variable;
        symbol->SetValue(std::move(variable));
        return bound;
    }

    static ProgramLanguage& Translated(ProgramLanguage& grammar) {
        // A grammar with the single word GO is enough, as the only program run in these tests
        // consists of that word. The syntax lines have to be added before they are linked.
        grammar.AddSyntaxLine("prog ::= 'GO'", nullptr);
        grammar.LinkSyntax();
        return grammar;
    }

    // The order of these members matters: the language has to exist before the program that uses
    // it, and the context comes last so that it is destroyed first.
    ProgramLanguage language;
    ProgramLanguageCode program;
    ProgramEnvironment environment;
    ScriptedInputWindow window;
    ExternalFileConsole output;
    RunContext context;
};

TEST_F(ValuePromptTest, AnUnsetVariableIsAskedForOnce) {
    ProgramVariable& text = Variable("NAME");
    // The first reading asks and stores the answer; the second finds the variable set. That is why
    // NAME appears only once among the fields.
    EXPECT_STREQ(text.GetText().GetText(), "typed");
    EXPECT_STREQ(text.GetText().GetText(), "typed");
    ProgramVariable& list = Variable("LIST");
    list.GetLines();
    ProgramVariable& line = Variable("LINE");
    line.GetLineText(3);
    EXPECT_EQ(window.fields,
              (std::vector<std::string>{"NAME single 1", "LIST multi 10", "LINE multi 3"}));

    ProgramVariable& set = Variable("SET");
    // Clear counts as setting the variable, so the empty value is returned without a question and
    // the number of fields stays at 3.
    set.Clear();
    EXPECT_STREQ(set.GetText().GetText(), "");
    EXPECT_TRUE(set.IsEmptyValue());
    EXPECT_EQ(window.fields.size(), 3u);
}

TEST_F(ValuePromptTest, CancelSetsTheCancelVariableOrStopsTheProgram) {
    window.cancel = true;
    ProgramVariable& cancelled = Variable("CANCELLED");
    // Giving the cancel variable a text first makes its change visible, and keeps its own reading
    // from asking for a value.
    cancelled.SetText("unchanged");
    context.SetCancelVariable(&cancelled);
    // A cancelled question gives an empty text and sets the cancel variable to TRUE; the next
    // answered one sets it back to FALSE.
    EXPECT_STREQ(Variable("A").GetText().GetText(), "");
    EXPECT_STREQ(cancelled.GetText().GetText(), "TRUE");
    window.cancel = false;
    Variable("B").GetText();
    EXPECT_STREQ(cancelled.GetText().GetText(), "FALSE");

    // With no variable to take the cancel, it ends the program instead: Execute returns 1 with a
    // message, although the question was cancelled before Execute was called.
    context.SetCancelVariable(nullptr);
    window.cancel = true;
    Variable("C").GetText();
    program.AddSourceLine(1, "GO", nullptr);
    program.Translate();
    TextString message;
    EXPECT_EQ(program.Execute(message, 0), 1);
    EXPECT_STREQ(message.GetText(), "Program cancelled by user");
}

TEST(RunContext, IsForgottenWhenTheRunEnds) {
    ProgramLanguage language;
    ProgramLanguageCode program(language);
    ProgramEnvironment environment;
    VariableSymbol* symbol = program.FindOrCreateVariable("V");
    {
        // The context lives only in this inner block, while the symbol and its variable outlive
        // it.
        RunContext context(environment, &program);
        symbol->SetValue(std::make_unique<ProgramVariable>(symbol, &context));
        EXPECT_EQ(environment.GetRunContext(), &context);
    }
    EXPECT_EQ(environment.GetRunContext(), nullptr);
    EXPECT_EQ(environment.GetInputWindow(), nullptr);
    // The variable held a pointer to the context, which would dangle if the end of the run did not
    // clear it.
    EXPECT_EQ(static_cast<ProgramVariable*>(symbol->GetVariable())->GetRunContext(), nullptr);
    // With no context there is no window to ask, so reading the unset variable just gives an empty
    // text.
    EXPECT_STREQ(symbol->GetVariable()->GetText().GetText(), "");
}

class ProfileBindingTest : public ValuePromptTest {
protected:
    ProfileBindingTest() { context.SetApplicationProfile(&profile); }

    std::string Stored(const char* section, const char* name) {
        // GetString leaves the target alone when there is no entry, so this start value tells a
        // missing entry from a stored empty text.
        TextString value = "<missing>";
        profile.GetString(section, name, value);
        return value.GetText();
    }

    // Declared before the profile, so the temporary registry is in place when the profile is built
    // and is taken down after it.
    TemporaryRegistry registry;
    RegistryProfileStore profile{"HKEY_CURRENT_USER\\Software\\FrelkTest\\Frelk"};
};

TEST_F(ProfileBindingTest, KeepsTheValueInTheProfile) {
    VariableSymbol* symbol = program.FindOrCreateVariable("COLOUR");
    // The second text of the symbol serves as the default: nothing is stored yet, so binding the
    // variable gives it "red" and writes that to the profile.
    symbol->GetSecondText() = "red";
    ProgramVariable& colour = Variable("COLOUR");
    // A blank section name stands for the section "Variable_values".
    colour.SetProfileSection("  ");
    EXPECT_TRUE(colour.IsSet());
    EXPECT_STREQ(colour.GetText().GetText(), "red");
    EXPECT_EQ(Stored("Variable_values", "COLOUR"), "red");

    colour.SetText("blue");
    // Only the first line is stored, so adding a second line leaves "blue" in the profile.
    colour.AppendLine("second");
    EXPECT_EQ(Stored("Variable_values", "COLOUR"), "blue");
    colour.Clear();
    EXPECT_EQ(Stored("Variable_values", "COLOUR"), "");
    // After Clear the appended line is the first one, so this time AppendLine does write to the
    // profile.
    colour.AppendLine("green");
    EXPECT_EQ(Stored("Variable_values", "COLOUR"), "green");

    // A new variable on the same symbol finds "green" stored, and that wins over the default
    // "red".
    ProgramVariable& again = Variable("COLOUR");
    again.SetProfileSection("Variable_values");
    EXPECT_STREQ(again.GetText().GetText(), "green");

    ProgramVariable& other = Variable("OTHER");
    // Blanks around the section name are dropped, so the value goes to "Mine".
    other.SetProfileSection(" Mine ");
    other.SetText("x");
    EXPECT_EQ(Stored("Mine", "OTHER"), "x");
    EXPECT_EQ(Stored("Variable_values", "OTHER"), "<missing>");
}

// Operations that take lines off, rewrap them or change them in place keep the stored first
// line up to date too.
TEST_F(ProfileBindingTest, LineOperationsWriteTheNewFirstLine) {
    ProgramVariable& list = Variable("LIST1");
    list.SetProfileSection("Lists");
    list.SetText("a");
    list.AppendLine("b");
    list.AppendLine("c");
    TextString taken;
    // From "a", "b", "c", this leaves "b" in front, removing the first line then leaves "c", and
    // taking the last line stores an empty text.
    list.TakeFirstLine(taken);
    EXPECT_EQ(Stored("Lists", "LIST1"), "b");
    list.RemoveLine(list.GetFirstLine());
    EXPECT_EQ(Stored("Lists", "LIST1"), "c");
    list.TakeLastLine(taken);
    EXPECT_EQ(Stored("Lists", "LIST1"), "");

    list.SetText("aaaa bbbb");
    list.Reformat(false, "", 4);
    EXPECT_EQ(Stored("Lists", "LIST1"), "aaaa");
    list.EditLines([](TextString& line) {
        line = "edited";
        return true;
    });
    EXPECT_EQ(Stored("Lists", "LIST1"), "edited");
    list.RemoveLinesFoundIn(list, false);
    EXPECT_EQ(Stored("Lists", "LIST1"), "");
    // The digits reach the profile at once, even though the lines themselves have not been read
    // yet.
    list.SetInteger(42);
    EXPECT_EQ(Stored("Lists", "LIST1"), "42");
}

}  // namespace
