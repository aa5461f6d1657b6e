/*
 * Runs an option table over command lines given as one string and checks the values, the error
 * texts, the usage text and the quoting of an argument vector. A table is built first, Parse then
 * fills the option objects that the Add calls returned, and the tests read the results through
 * those pointers. The last two tests go the other way: BuildCommandLine joins words into one
 * string, which must split or parse back into the same words.
 */
#include "foundation/CommandLineOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The table of a typical program: a flag, a value option, a repeatable key=value option, a
// prefix option and the arguments.
struct ProgramTable {
    // The members are initialised in the order of their declaration, so options has to stay the
    // first one: the pointers below it are results of calls on it. The order of the Add calls is
    // also the order of the usage text.
    explicit ProgramTable(bool caseInsensitive = true, const char* program = "Frelk")
        : options(caseInsensitive, program),
          help(options.AddFlag("h", "Help")),
          trace(options.AddValueOption("z", "traceflags", "Trace flags")),
          variable(options.AddKeyValueOption("v", "p", "value", "Set a variable")),
          script(options.AddPrefixOption('@', "filename", "Script file")),
          statements(options.AddArguments("progstmts", "Statements")) {}

    CommandLineOptions options;
    CommandLineOption* help;
    CommandLineOption* trace;
    CommandLineOption* variable;
    CommandLineOption* script;
    CommandLineOption* statements;
};

// Copies the linked pairs into a vector, so that a test can compare keys, values and order in one
// step.
std::vector<std::pair<std::string, std::string>> Pairs(const CommandLineOption* option) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const KeyValueItem* pair = option->GetFirstPair(); pair != nullptr;
         pair = pair->GetNextPair()) {
        pairs.emplace_back(pair->GetKey(), pair->GetValue());
    }
    return pairs;
}

TEST(CommandLineOptionsTest, ParsesEachKindOfOption) {
    struct Case {
        const char* commandLine;
        bool help;
        const char* trace;
        const char* script;
        const char* statements;
    };
    // A value may follow its option directly or after blanks. The first word that is no option
    // starts the arguments, which run to the end of the line, so "stmt -x" stays one text and -x
    // is not looked up. If the arguments start with a quoted word, they are that word alone:
    // doubled quotes inside it become single ones and "ignored" is dropped.
    const Case cases[] = {
        {"prog -h", true, "", "", ""},
        {"prog -zFFFF", false, "FFFF", "", ""},
        {"prog -z FFFF", false, "FFFF", "", ""},
        {"prog -z \"A B\" -h", true, "A B", "", ""},
        {"prog @ script.frk stmt1 stmt2", false, "", "script.frk", "stmt1 stmt2"},
        {"prog @script.frk", false, "", "script.frk", ""},
        {"prog stmt -x", false, "", "", "stmt -x"},
        {"prog \"say \"\"hi\"\"\" ignored", false, "", "", "say \"hi\""},
        {"\"/opt/my prog\"   -H  ", true, "", "", ""},
    };
    for (const Case& c : cases) {
        // Each row gets its own table, so that no value set by one row can satisfy the next.
        ProgramTable table;
        TextString error;
        // Starts with the opposite of the expected answer, so the check below fails if Parse
        // leaves it unset.
        bool noArguments = true;
        ASSERT_TRUE(table.options.Parse(c.commandLine, error, noArguments)) << c.commandLine;
        EXPECT_FALSE(noArguments) << c.commandLine;
        EXPECT_STREQ("", error.GetText());
        EXPECT_EQ(c.help, table.help->IsSet()) << c.commandLine;
        EXPECT_STREQ(c.trace, table.trace->GetValue()) << c.commandLine;
        EXPECT_STREQ(c.script, table.script->GetValue()) << c.commandLine;
        EXPECT_STREQ(c.statements, table.statements->GetValue()) << c.commandLine;
    }
}

TEST(CommandLineOptionsTest, ProgramNameAloneMeansNoArguments) {
    ProgramTable table;
    TextString error;
    bool noArguments = false;
    EXPECT_TRUE(table.options.Parse("  prog  ", error, noArguments));
    EXPECT_TRUE(noArguments);
    EXPECT_FALSE(table.help->IsSet());
}

TEST(CommandLineOptionsTest, KeyValueOptionKeepsEveryPairInOrder) {
    ProgramTable table;
    TextString error;
    bool noArguments;
    // The three spellings differ on purpose: a pair after a blank, a pair with blanks around the
    // equal sign and a quoted value, and a pair joined to the option. GetValue gives the value of
    // the last pair, here 3.
    ASSERT_TRUE(table.options.Parse("prog -v a=1 -v b = \"x y\" -vc=3", error, noArguments));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "1"}, {"b", "x y"}, {"c", "3"}};
    EXPECT_EQ(expected, Pairs(table.variable));
    EXPECT_STREQ("3", table.variable->GetValue());
}

TEST(CommandLineOptionsTest, ReportsTheFirstError) {
    struct Case {
        const char* commandLine;
        const char* error;
    };
    // The reported text runs from the offending option to the end of the line, hence "-z 2" and
    // "-x stmt".
    const Case cases[] = {
        {"prog -h -h", "Option specified more than once: -h"},
        {"prog -z 1 -h -z 2", "Option specified more than once: -z 2"},
        {"prog -v a 1", "Missing equal sign in -v option."},
        {"prog -x stmt", "Illegal option starting with: -x stmt"},
    };
    for (const Case& c : cases) {
        ProgramTable table;
        TextString error;
        bool noArguments;
        EXPECT_FALSE(table.options.Parse(c.commandLine, error, noArguments)) << c.commandLine;
        EXPECT_STREQ(c.error, error.GetText());
    }
}

// The word -dd is matched by d, which was defined first. That sets the flag, and the remaining "d"
// is then refused, so a longer name has to be defined before a shorter one that begins it. The
// flag stays set although Parse fails.
TEST(CommandLineOptionsTest, FirstDefinitionWhoseNameStartsTheWordWins) {
    CommandLineOptions options(false, "prog");
    CommandLineOption* d = options.AddFlag("d", "D");
    options.AddFlag("dd", "DD");
    TextString error;
    bool noArguments;
    EXPECT_FALSE(options.Parse("prog -dd", error, noArguments));
    EXPECT_TRUE(d->IsSet());
    EXPECT_STREQ("Illegal option starting with: d", error.GetText());
}

TEST(CommandLineOptionsTest, CaseSensitiveTableRejectsOtherCase) {
    ProgramTable table(false);
    TextString error;
    bool noArguments;
    EXPECT_FALSE(table.options.Parse("prog -H", error, noArguments));
    EXPECT_STREQ("Illegal option starting with: -H", error.GetText());
}

TEST(CommandLineOptionsTest, UsageTextNamesTheProgramAndEveryOption) {
    ProgramTable table(true, "FrelkHex");
    TextString usage;
    table.options.GetUsageText(usage);
    EXPECT_STREQ(
        "Call the program like this:\n"
        "   FrelkHex -h -z traceflags -v p=value @filename progstmts\n"
        "where:\n"
        "    -h .... Help\n"
        "    -z traceflags .... Trace flags\n"
        "    -v p=value .... Set a variable\n"
        "    @filename .... Script file\n"
        "    progstmts .... Statements\n"
        "Note: There can be any number of -v options.\n",
        usage.GetText());
}

TEST(CommandLineOptionsTest, BuiltCommandLineTokenizesBackIntoTheWords) {
    const std::vector<std::vector<const char*>> argumentVectors = {
        {"prog"},
        {"/usr/bin/my prog", "-h", "plain"},
        {"prog", "two words", "", "say \"hi\"", "\"", "tab\there", "a\"b"},
    };
    for (const auto& words : argumentVectors) {
        TextString commandLine;
        CommandLineOptions::BuildCommandLine(static_cast<int>(words.size()), words.data(),
                                             commandLine);
        std::vector<std::string> tokens;
        TextString token;
        // The loop has to compare with kNoToken and not look for an empty token, because the
        // vector with "" yields an empty word in its middle.
        while (commandLine.TakeToken(token, ' ', false, nullptr, nullptr) != TextString::kNoToken) {
            tokens.emplace_back(token.GetText());
        }
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), tokens);
    }
}

TEST(CommandLineOptionsTest, BuiltCommandLineParsesIntoTheSameValues) {
    const char* const argv[] = {"/opt/frelk/bin/Frelk", "-z", "A B", "@", "my script.frk",
                                "say \"hi there\""};
    TextString commandLine;
    // The count must match the six words of argv.
    CommandLineOptions::BuildCommandLine(6, argv, commandLine);
    ProgramTable table;
    TextString error;
    bool noArguments;
    ASSERT_TRUE(table.options.Parse(commandLine.GetText(), error, noArguments)) << error.GetText();
    EXPECT_STREQ("A B", table.trace->GetValue());
    EXPECT_STREQ("my script.frk", table.script->GetValue());
    // The word holds both blanks and quotes, so it comes back whole only if building doubles the
    // inner quotes and parsing undoes that.
    EXPECT_STREQ("say \"hi there\"", table.statements->GetValue());
}

}  // namespace
