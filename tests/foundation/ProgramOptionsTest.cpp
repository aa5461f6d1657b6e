/*
 * Exercises a set of named options from definition to use: single assignment and condition lines,
 * whole control files, and the usage text. Values are stored as written, and references to other
 * options are resolved when a value is read, so later changes to a referred option take effect.
 * Reading a control file combines the line rules tested before it: conditions switch the following
 * lines on or off, and assignments change the options that later conditions look at.
 */
#include "foundation/ProgramOptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/RedirectedStandardInput.h"
#include "support/TempDirectory.h"

namespace {

// The option is handed over to the list, and the returned pointer lets a test look at it there for
// as long as options exists.
ProgramOption* Define(ProgramOptions& options, const char* name, int32_t type,
                      const char* defaultValue = "", const char* help = "Help") {
    return options.AppendItem(std::make_unique<ProgramOption>(name, type, defaultValue, help));
}

// Follows the chain of entries from the first one; an option without entries yields a null start
// and so an empty result.
std::vector<std::pair<std::string, std::string>> IndexedValues(const ProgramOptions& options,
                                                               const char* name) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const OptionIndexedValue* entry = options.GetFirstIndexedValue(name); entry != nullptr;
         entry = entry->GetNextValue()) {
        values.emplace_back(entry->GetIndex(), entry->GetValue());
    }
    return values;
}

// An empty default is spelled out and others are put in quotes, while an indexed option gets no
// default note at all.
TEST(ProgramOptionsTest, HelpTextShowsTheDefault) {
    EXPECT_STREQ("Name of log (default: <empty>)",
                 ProgramOption("log", ProgramOption::kText, "", "Name of log").GetHelpText());
    EXPECT_STREQ(
        "Name of log (default: \"x.log\")",
        ProgramOption("log", ProgramOption::kFileName, "x.log", "Name of log").GetHelpText());
    EXPECT_STREQ("Entries",
                 ProgramOption("list", ProgramOption::kIndexed, "", "Entries").GetHelpText());
}

TEST(ProgramOptionsTest, AssignmentLines) {
    struct Case {
        const char* line;
        bool isAssignment;
        const char* path;
    };
    // In a quoted value, a doubled quote stands for one quote and text after the closing quote is
    // dropped. Single quotes have no special meaning and stay in the value. The result of
    // ParseLine tells whether the line has the form of an assignment, so an unknown name still
    // gives true; a line without an equals sign or with an unclosed index gives false and changes
    // nothing.
    const Case cases[] = {
        {"path = \"c:\\a b\"", true, "c:\\a b"},
        {"path=plain", true, "plain"},
        {"path=\"say \"\"hi\"\"\" rest", true, "say \"hi\""},
        {"path = 'single'", true, "'single'"},
        {"path=", true, ""},
        {"unknown=1", true, "default"},
        {"path value", false, "default"},
        {"path(1 = x", false, "default"},
        {"", false, "default"},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        Define(options, "path", ProgramOption::kFileName, "default");
        EXPECT_EQ(c.isAssignment, options.ParseLine(c.line)) << c.line;
        EXPECT_STREQ(c.path, options.GetOptionValue("path")) << c.line;
    }
}

TEST(ProgramOptionsTest, IndexedValuesKeepTheirFirstOrder) {
    ProgramOptions options;
    Define(options, "list", ProgramOption::kIndexed);
    EXPECT_TRUE(options.ParseLine("list(first)=\"1\""));
    EXPECT_TRUE(options.ParseLine("list ( second ) = 2"));
    // Assigning to an index that exists replaces its value but keeps its place, so "first" stays
    // ahead of "second" with the new value 3.
    EXPECT_TRUE(options.ParseLine("list(first)=\"3\""));
    const std::vector<std::pair<std::string, std::string>> expected = {{"first", "3"},
                                                                       {"second", "2"}};
    EXPECT_EQ(expected, IndexedValues(options, "list"));
    EXPECT_EQ(nullptr, options.GetFirstIndexedValue("missing"));
}

TEST(ProgramOptionsTest, ReferencesExpandWhenRead) {
    ProgramOptions options;
    Define(options, "base", ProgramOption::kText, "/srv");
    Define(options, "a", ProgramOption::kText, "A%b%");
    Define(options, "b", ProgramOption::kText, "B");
    ProgramOption* path = Define(options, "path", ProgramOption::kText);
    struct Case {
        const char* value;
        const char* expanded;
    };
    // Expansion goes one level deep: %a% gives A%b%, whose own reference is left alone, and the
    // %b% after it gives B, which makes A%b%B. In "50% of %b%" the text between the first two
    // percent signs names no option, so the first sign stays and the second can still open a
    // reference.
    const Case cases[] = {
        {"%base%\\sub", "/srv\\sub"}, {"%a%%b%", "A%b%B"}, {"%unknown%", "%unknown%"},
        {"50% of %b%", "50% of B"},   {"100%", "100%"},    {"%%", "%%"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(options.SetOptionValue("path", c.value));
        // The option itself keeps the text as it was set; expansion happens in GetOptionValue.
        EXPECT_STREQ(c.value, path->GetValue());
        EXPECT_STREQ(c.expanded, options.GetOptionValue("path")) << c.value;
    }
    // Reading an unknown option gives an empty text, and setting one is refused.
    EXPECT_STREQ("", options.GetOptionValue("unknown"));
    EXPECT_FALSE(options.SetOptionValue("unknown", "x"));
}

TEST(ProgramOptionsTest, ConditionLines) {
    ProgramOptions options;
    Define(options, "mode", ProgramOption::kText, "test");
    Define(options, "other", ProgramOption::kText, "te");
    struct Case {
        const char* line;
        bool isCondition;
        bool result;
    };
    // Quotes and the closing bracket may be missing, but "if" must be in lower case and values are
    // compared with regard to case. References are expanded before comparing, so %other%st becomes
    // "te" plus "st" and matches "test". A missing option compares as empty.
    const Case cases[] = {
        {"[if mode=\"test\"]", true, true},
        {"  [if mode = test", true, true},
        {"[if mode=\"%other%st\"]", true, true},
        {"[if mode=\"TEST\"]", true, false},
        {"[if mode<>\"test\"]", true, false},
        {"[if mode<>live]", true, true},
        {"[if missing=\"\"]", true, true},
        {"[IF mode=test]", false, false},
        {"[if mode test]", false, false},
        {"if mode=test", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, which proves that the call sets it,
        // including to false for lines that are no condition.
        bool result = !c.result;
        EXPECT_EQ(c.isCondition, options.EvaluateCondition(c.line, result)) << c.line;
        EXPECT_EQ(c.result, result) << c.line;
    }
}

TEST(ProgramOptionsTest, ControlFileSwitchesSectionsOnAndOff) {
    TempDirectory dir;
    // The first assignment changes mode from live to test, so the first condition holds and server
    // becomes testhost, without the indentation and carriage return. The second condition fails:
    // livehost is skipped, and the broken line does not count as an error while reading is
    // switched off. The third condition is still evaluated there and switches reading on again, so
    // port becomes 81.
    const std::string file = dir.Write("control.txt",
                                       "; comment\n"
                                       "\n"
                                       "mode=\"test\"\n"
                                       "[if mode=\"test\"]\n"
                                       "  server = testhost\r\n"
                                       "[if mode<>\"test\"]\n"
                                       "server=livehost\n"
                                       "broken line\n"
                                       "[if mode=test]\n"
                                       "port=81\n");
    ProgramOptions options;
    Define(options, "mode", ProgramOption::kText, "live");
    Define(options, "server", ProgramOption::kText);
    Define(options, "port", ProgramOption::kNumber, "80");
    EXPECT_TRUE(options.ReadControlFile(file.c_str()));
    EXPECT_STREQ("testhost", options.GetOptionValue("server"));
    EXPECT_STREQ("81", options.GetOptionValue("port"));
}

TEST(ProgramOptionsTest, BadLineFailsTheFileButEveryLineIsRead) {
    TempDirectory dir;
    // The upper-case IF makes this neither a condition nor an assignment. It causes the false
    // result but switches nothing off, so b is still set.
    const std::string file = dir.Write("control.txt",
                                       "a=1\n"
                                       "[IF a=1]\n"
                                       "b=2\n");
    ProgramOptions options;
    Define(options, "a", ProgramOption::kText);
    Define(options, "b", ProgramOption::kText);
    EXPECT_FALSE(options.ReadControlFile(file.c_str()));
    EXPECT_STREQ("1", options.GetOptionValue("a"));
    EXPECT_STREQ("2", options.GetOptionValue("b"));
    EXPECT_FALSE(options.ReadControlFile(dir.Path("missing.txt").c_str()));
}

TEST(ProgramOptionsTest, EmptyFileNameReadsStandardInput) {
    TempDirectory dir;
    const std::string file = dir.Write("control.txt", "a=\"from input\"\n");
    ProgramOptions options;
    Define(options, "a", ProgramOption::kText);
    // Declared outside the block so that the checks run after the redirection object has been
    // destroyed.
    bool ok = false;
    {
        const auto input = RedirectedStandardInput::FromFile(file);
        ok = options.ReadControlFile("");
    }
    EXPECT_TRUE(ok);
    EXPECT_STREQ("from input", options.GetOptionValue("a"));
}

TEST(ProgramOptionsTest, UsageListsTheOptions) {
    ProgramOptions options;
    Define(options, "log", ProgramOption::kFileName, "x.log", "Name of log\nwritten daily");
    // Type 9 is none of the types used elsewhere here; the usage text treats it like a plain
    // value.
    Define(options, "flag", 9, "", "Odd type");
    Define(options, "hosts", ProgramOption::kIndexed, "", "Host names");
    ASSERT_TRUE(options.SetIndexedOptionValue("hosts", "a", "alpha"));
    ASSERT_TRUE(options.SetIndexedOptionValue("hosts", "b", "beta"));
    Define(options, "empty", ProgramOption::kIndexed, "", "No defaults");

    TempDirectory dir;
    const std::string file = dir.Path("usage.txt");
    {
        // The block destroys the writer before the file is read back, so the comparison sees the
        // finished output.
        TextLineWriter writer(file.c_str(), false, false);
        options.WriteUsage(writer);
    }
    // Seventeen spaces precede both the continuation lines of a help text and the listed default
    // entries of an indexed option.
    const std::string indent(17, ' ');
    // The entries set for hosts before the call are listed as its defaults. An indexed option
    // without entries, like "empty", gets neither the list nor its heading.
    const std::string expected =
        "\n"
        "The control file has the general format:\n"
        "\n"
        "     optionname=\"optionvalue\"\n"
        "     optionname=\"optionvalue\"\n"
        "     ...\n"
        "\n"
        "Blank lines and lines with a leading semicolon are ignored. You can place optional "
        "commands in the control file like this:\n"
        "\n"
        "     [if optionname=\"optionvalue\"]\n"
        "     [if optionname<>\"optionvalue\"]\n"
        "\n"
        "The options following the condition will only be read if the condition is true. You "
        "can use %optionname% anywhere in the values to refer to the value of options already "
        "defined. The %optionname% string is replaced with the current value of the option.\n"
        "\n"
        "The options defined for the program are the following:\n"
        "\n"
        "log=\"filename\" ...... Name of log\n" +
        indent + "written daily (default: \"x.log\")\n" +
        "\n"
        "flag=\"value\" ...... Odd type (default: <empty>)\n"
        "\n"
        "hosts(index)=\"value\" ...... Host names - The default values are:\n"
        "\n" +
        indent + "hosts(a)=\"alpha\"\n" + indent + "hosts(b)=\"beta\"\n" +
        "\n"
        "empty(index)=\"value\" ...... No defaults\n";
    EXPECT_EQ(expected, ReadFileBytes(file));
}

TEST(ProgramOptionsTest, UsageWithoutOptionsHasOnlyTheFormat) {
    TempDirectory dir;
    const std::string file = dir.Path("usage.txt");
    {
        TextLineWriter writer(file.c_str(), false, false);
        ProgramOptions().WriteUsage(writer);
    }
    const std::string usage = ReadFileBytes(file);
    // Position 0 means that the text begins with the format description, which is written even
    // when no options exist.
    EXPECT_EQ(0u, usage.find("\nThe control file has the general format:\n"));
    EXPECT_EQ(std::string::npos, usage.find("The options defined"));
}

}  // namespace
