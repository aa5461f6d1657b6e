/*
 * Checks an INI-like parameter file that is read when first needed and written back when the
 * object is destroyed. Tests prepare the file on disk, open it through the fixture, read or set
 * values, and reset the pointer to trigger the write before comparing the bytes. Definitions
 * supply defaults and can restrict which names are accepted. A modified flag decides whether
 * anything is written, and the error text explains a failed load, set or write.
 */
#include "datastores/ParameterFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

class ParameterFileTest : public ::testing::Test {
protected:
    // Binary mode keeps the carriage returns and newlines as given. The temporary stream is closed
    // at the end of the statement, so the text is on disk before the file is opened for reading.
    void WriteFile(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    std::string ReadFile() const { return ReadFileBytes(path); }
    // Sets the name without reading, which leaves room for tests to change patterns and flags
    // first. The pointer lets a test destroy the object, and so write the file, at a chosen
    // moment.
    std::unique_ptr<ParameterFile> Open() const {
        auto file = std::make_unique<ParameterFile>();
        file->SetFileName(path.c_str());
        return file;
    }

    TempDirectory directory;
    // Must stay below directory, because members are initialized in order of declaration and this
    // one uses it.
    std::string path = directory.Path("settings.ini");
};

TEST_F(ParameterFileTest, ReadsAndWritesBackGroupsParametersAndComments) {
    WriteFile(
        "; head\r\n"
        "[a]   \n"
        "  x = 1\n"
        ";c\n"
        "y = \"two words\"\n"
        "z=\"say \"\"hi\"\"\"\n"
        "[\"my group\"]\n"
        "w=2\n");
    auto file = Open();
    EXPECT_STREQ(file->GetValue("x", "a").GetText(), "1");
    EXPECT_STREQ(file->GetValue("y", "a").GetText(), "two words");
    EXPECT_STREQ(file->GetValue("z", "a").GetText(), "say \"hi\"");
    EXPECT_STREQ(file->GetValue("w", "my group").GetText(), "2");
    EXPECT_STREQ(file->GetValue("missing", "a").GetText(), "");
    EXPECT_STREQ(file->GetValue("x", "nogroup").GetText(), "");
    // Values read from the file count as a change, so the file is written back in its own form.
    EXPECT_TRUE(file->IsModified());
    file.reset();
    // The file comes back in a uniform form: no blanks around names and the equals sign, one blank
    // after the comment sign, and plain newlines. Quotes remain where a value or group name
    // contains blanks or quotes, and inner quotes are doubled.
    EXPECT_EQ(ReadFile(),
              "; head\n"
              "[a]\n"
              "x=1\n"
              "; c\n"
              "y=\"two words\"\n"
              "z=\"say \"\"hi\"\"\"\n"
              "[\"my group\"]\n"
              "w=2\n");
}

TEST_F(ParameterFileTest, KeepsCommentsInTheirPlaces) {
    WriteFile(
        "[a]\n"
        "; about a\n"
        ";x=9\n"
        "x=1\n"
        "plain text\n"
        "[c] is no group line\n"
        "\n"
        "\n"
        "\n"
        "[b]\n"
        "\n"
        "\n");
    auto file = Open();
    ASSERT_TRUE(file->Load());
    // A commented-out parameter stays a comment.
    EXPECT_STREQ(file->GetValue("x", "a").GetText(), "1");
    file.reset();
    // A line that is neither a group nor a parameter is kept as a comment and gains the comment
    // sign. Each run of empty lines shrinks to a single one.
    EXPECT_EQ(ReadFile(),
              "[a]\n"
              "; about a\n"
              "; x=9\n"
              "x=1\n"
              "; plain text\n"
              "; [c] is no group line\n"
              "\n"
              "[b]\n"
              "\n");
}

TEST_F(ParameterFileTest, WritesOnlyChangedParametersUnlessAll) {
    for (const bool all : {false, true}) {
        auto file = Open();
        file->SetAll(all);
        file->Define("p", "5", "g");
        file->Define("q", "1", "g");
        file->Define("q", "7", "g");  // an existing parameter keeps its value and default
        // Definitions alone aren't a change. After the two sets below, p still has its default 5
        // and is written just when all is set, while q differs from its default 1.
        EXPECT_FALSE(file->IsModified());
        EXPECT_TRUE(file->SetValue("q", "2", "g"));
        EXPECT_TRUE(file->SetValue("r", "3", ""));
        file.reset();
        // r has no group and must come first although it was set last: below a group line it would
        // be read as part of that group.
        EXPECT_EQ(ReadFile(), all ? "r=3\n[g]\np=5\nq=2\n" : "r=3\n[g]\nq=2\n");
        fs::remove(path);
    }
}

// Only a definition's default is left out of the file: a parameter that the file held, or that
// was set without a definition, keeps its line with an empty value.
TEST_F(ParameterFileTest, KeepsEveryEmptyValueButADefinedDefault) {
    WriteFile("[a]\nempty =\nx=1\n");
    auto file = Open();
    EXPECT_TRUE(file->SetValue("cleared", "", "a"));
    EXPECT_TRUE(file->SetValue("x", "", "a"));
    file.reset();
    EXPECT_EQ(ReadFile(), "[a]\nempty=\nx=\ncleared=\n");
    fs::remove(path);

    file = Open();
    file->Define("x", "5", "");
    // The empty value differs from the default 5, so it has to be written. Leaving it out would
    // bring the 5 back at the next start.
    EXPECT_TRUE(file->SetValue("x", "", ""));
    file.reset();
    EXPECT_EQ(ReadFile(), "x=\n");
    file = Open();
    file->Define("x", "5", "");
    // The empty value from the file wins over the definition's default.
    EXPECT_STREQ(file->GetValue("x", "").GetText(), "");
    file.reset();
    EXPECT_EQ(ReadFile(), "x=\n");
}

TEST_F(ParameterFileTest, ChecksDefinitionsWhenAsked) {
    WriteFile("[a]\nx=1\ny=2\n[b]\nz=3\n");
    auto file = Open();
    file->SetCheck(true);
    file->Define("x", "0", "a");
    file->Define("u", "0", "");
    // Loading reports failure but goes on: x is still read, while y and the group b are dropped.
    // The final write therefore lacks them.
    EXPECT_FALSE(file->Load());
    EXPECT_STREQ(file->GetErrorText().GetText(), "Undefined group 'b'");
    EXPECT_STREQ(file->GetValue("x", "a").GetText(), "1");
    EXPECT_STREQ(file->GetValue("y", "a").GetText(), "");

    const struct {
        const char* name;
        const char* group;
        const char* error;
    } failures[] = {
        {"y", "a", "Undefined parameter 'y' in [a]"},
        {"x", "c", "Undefined group 'c'"},
        {"v", "", "Undefined parameter 'v'"},
    };
    // A refused set changes nothing. The message names the group if that is unknown, otherwise the
    // parameter, and mentions no group for a parameter outside any.
    for (const auto& f : failures) {
        EXPECT_FALSE(file->SetValue(f.name, "1", f.group));
        EXPECT_STREQ(file->GetErrorText().GetText(), f.error);
    }
    EXPECT_TRUE(file->SetValue("u", "4", ""));
    file.reset();
    EXPECT_EQ(ReadFile(), "u=4\n[a]\nx=1\n");
}

TEST_F(ParameterFileTest, ComparesNamesWithoutCaseByDefault) {
    WriteFile("[Sec]\nKey=1\n[Zone]\nArea=2\n");
    auto file = Open();
    EXPECT_STREQ(file->GetValue("KEY", "sec").GetText(), "1");
    EXPECT_STREQ(file->GetValue("AREA", "zONE").GetText(), "2");
    // The switch affects lookups in data that is already loaded, so "KEY" stops matching "Key" at
    // once.
    file->SetNoCase(false);
    EXPECT_STREQ(file->GetValue("KEY", "Sec").GetText(), "");
    EXPECT_STREQ(file->GetValue("Key", "Sec").GetText(), "1");
    file->SetNoSave(true);
}

TEST_F(ParameterFileTest, UsesItsOwnLinePatterns) {
    WriteFile("<net>\n# proxy\nhost: example\nport :  80\n");
    auto file = Open();
    // In the patterns % stands for the name and ? for the value. They must be set before the first
    // access, which reads the file. Blanks around the separator are tolerated when reading, and
    // writing follows the pattern exactly.
    file->SetGroupPattern("<%>");
    file->SetParameterPattern("%: ?");
    file->SetCommentMarker("#");
    // Puts quotes around values that wouldn't need them, such as 80.
    file->SetQuoted(true);
    EXPECT_STREQ(file->GetValue("port", "net").GetText(), "80");
    file.reset();
    EXPECT_EQ(ReadFile(), "<net>\n# proxy\nhost: \"example\"\nport: \"80\"\n");
}

TEST_F(ParameterFileTest, NeverWritesWithNoSaveOrWithoutChanges) {
    WriteFile("x=1\n");
    auto file = Open();
    file->SetNoSave(true);
    EXPECT_TRUE(file->SetValue("x", "2", ""));
    file.reset();
    EXPECT_EQ(ReadFile(), "x=1\n");

    WriteFile("\n");
    file = Open();
    ASSERT_TRUE(file->Load());  // one empty comment line is a change
    file.reset();
    EXPECT_EQ(ReadFile(), "\n");
    WriteFile("[ only ]\n");
    file = Open();
    ASSERT_TRUE(file->Load());
    // A group line without parameters or comments doesn't count as a change, so the file isn't
    // rewritten and keeps the blanks inside its brackets.
    EXPECT_FALSE(file->IsModified());
    file.reset();
    EXPECT_EQ(ReadFile(), "[ only ]\n");

    ParameterFile noFile;
    // Without a file name values can still be set in memory; it is the write that fails.
    EXPECT_TRUE(noFile.SetValue("x", "1", ""));
    EXPECT_FALSE(noFile.Write());
    EXPECT_STREQ(noFile.GetErrorText().GetText(), "No filename specified");
}

TEST_F(ParameterFileTest, CreatesAMissingFile) {
    auto file = Open();
    // Loading a missing file fails, yet setting a value afterwards succeeds and the write creates
    // the file. The group name is quoted because it contains a blank.
    EXPECT_FALSE(file->Load());
    EXPECT_EQ(file->GetErrorText(), ("Cannot open input file '" + path + "'").c_str());
    EXPECT_TRUE(file->SetValue("x", "1", "a b"));
    file.reset();
    EXPECT_EQ(ReadFile(), "[\"a b\"]\nx=1\n");
}

TEST_F(ParameterFileTest, AnUnreadableFileIsReportedAndNotOverwritten) {
    // A directory exists but can't be read as a file, which is treated differently from a missing
    // file. The set returns false although the value is held in memory, and WriteBack returns true
    // without writing.
    path = directory.Root();
    auto file = Open();
    EXPECT_FALSE(file->SetValue("x", "1", ""));
    EXPECT_EQ(file->GetErrorText(), ("Cannot open input file '" + path + "'").c_str());
    EXPECT_STREQ(file->GetValue("x", "").GetText(), "1");
    EXPECT_TRUE(file->WriteBack());
    EXPECT_TRUE(fs::is_directory(directory.Root()));
}

TEST_F(ParameterFileTest, AFailedWriteKeepsTheChange) {
    path = directory.Path("missing/x.ini");
    auto file = Open();
    EXPECT_TRUE(file->SetValue("x", "1", ""));
    // The parent directory isn't created by the write. The change stays marked as unsaved, so the
    // same call succeeds once the directory exists.
    EXPECT_FALSE(file->WriteBack());
    EXPECT_EQ(file->GetErrorText(), ("Cannot open output file '" + path + "'").c_str());
    EXPECT_TRUE(file->IsModified());
    directory.MakeDirectory("missing");
    EXPECT_TRUE(file->WriteBack());
    EXPECT_FALSE(file->IsModified());
    EXPECT_EQ(ReadFile(), "x=1\n");
}

}  // namespace
