#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "MornikDatabaseTest.h"
#include "programs/mornik/BatchOptions.h"
#include "programs/mornik/BatchRunner.h"
#include "programs/mornik/InputLineReader.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"

namespace mornik {
namespace {

TEST(BatchCommandLineTest, SplitsOutputFileOptionsAndStatement) {
    BatchOptions options;
    for (const char letter : std::string_view("mpsu")) {
        options.Register(letter, "");
    }
    options.Register('d', ",");
    const BatchCommandLine parsed = ParseBatchCommandLine(
        "=staff.txt /sPayroll /uclerk >log <in /Zignored /p\"a b\" /m SELECT * FROM staff",
        options);
    EXPECT_EQ(parsed.outputFile, "staff.txt");
    EXPECT_EQ(parsed.statement, "SELECT * FROM staff");
    EXPECT_EQ(options.Value('s'), "Payroll");
    EXPECT_EQ(options.Value('u'), "clerk");
    EXPECT_EQ(options.Value('p'), "a b");
    EXPECT_TRUE(options.IsGiven('m'));
    EXPECT_FALSE(options.IsGiven('d'));
    EXPECT_EQ(options.Value('d'), ",");

    // A blank right after the letter gives an empty value; the next word starts the statement.
    BatchOptions empty;
    empty.Register('p', "x");
    const BatchCommandLine blank = ParseBatchCommandLine("=o.txt /p SELECT 1", empty);
    EXPECT_TRUE(empty.IsGiven('p'));
    EXPECT_EQ(empty.Value('p'), "");
    EXPECT_EQ(blank.statement, "SELECT 1");
    EXPECT_EQ(ParseBatchCommandLine("=o.txt /", empty).statement, "");
}

TEST(BatchCommandLineTest, MasksTheWholePassword) {
    const struct {
        const char* line;
        const char* masked;
    } cases[] = {
        {"=o /sX /psecret /m S", "=o /sX /p###### /m S"},
        {"=o /p\"my secret\" /m S", "=o /p\"#########\" /m S"},
        {"=o /p'a b' S", "=o /p'###' S"},
        {"=o /p S", "=o /p S"},
    };
    for (const auto& c : cases) {
        std::string text = c.line;
        MaskPassword(text);
        EXPECT_EQ(text, c.masked);
    }
}

TEST(BatchTextTest, LineBreaksAndDecimals) {
    std::string value = "a\r\nb\nc\n\rd\re\n\nf";
    ReplaceLineBreaks(value, "\\n");
    EXPECT_EQ(value, "a\\nb\\nc\\nd\\ne\\n\\nf");
    value = "x\ny";
    ReplaceLineBreaks(value, "\n\n");
    EXPECT_EQ(value, "x\n\ny");

    EXPECT_EQ(CountDecimals("12.50", 15), 2);
    EXPECT_EQ(CountDecimals("1,5", 15), 1);
    EXPECT_EQ(CountDecimals("12", 15), 0);
    EXPECT_EQ(CountDecimals("1.2.34", 15), 3);
    EXPECT_EQ(CountDecimals("0.1234567890123456789", 15), 15);
}

std::vector<std::string> Fields(const std::string& line, bool quoted = false) {
    InputLineReader reader;
    reader.SetLine(line);
    std::vector<std::string> fields;
    std::string field;
    while (reader.NextField(field, quoted, "\"", ",")) {
        fields.push_back(field);
    }
    return fields;
}

TEST(InputLineReaderTest, SplitsFieldsAtTheDelimiter) {
    using Strings = std::vector<std::string>;
    EXPECT_EQ(Fields("a,,b"), (Strings{"a", " ", "b"}));
    EXPECT_EQ(Fields("a,"), (Strings{"a", " "}));
    EXPECT_EQ(Fields(" a , b "), (Strings{"a ", "b"}));
    EXPECT_EQ(Fields("\"x,y\" , \"z\",", true), (Strings{"x,y", "z", " "}));
    EXPECT_EQ(Fields("\"x,y\" , \"z", true), (Strings{"x,y", "z"}));
}

TEST(InputLineReaderTest, SkipsEmptyLinesAndRefusesOverlongOnes) {
    TempDirectory directory;
    const std::string path = directory.Path("in.txt");
    std::ofstream(path) << "17\r\n   \r\n\n18\n"
                        << std::string(InputLineReader::kMaxLineBytes + 1, 'x');
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    InputLineReader reader;
    std::vector<std::string> lines;
    while (reader.NextLine(file)) {
        lines.emplace_back(reader.Line());
    }
    std::fclose(file);
    EXPECT_EQ(lines, (std::vector<std::string>{"17", "18"}));
    EXPECT_TRUE(reader.LineTooLong());
}

// Batch runs against each data source; their output files lie in a directory of the test.
class BatchRunTest : public MornikDatabaseTest {
protected:
    // Runs "=out.txt OPTIONS" with the data source and returns the output file.
    std::string Run(const std::string& options, bool expected = true) {
        const std::string commandLine =
            "=" + directory.Path("out.txt") + " /s" + GetParam() + " " + options;
        EXPECT_EQ(RunBatch(commandLine), expected) << commandLine;
        return ReadFileBytes(directory.Path("out.txt"));
    }

    TempDirectory directory;
};

TEST_P(BatchRunTest, WritesStatusAndRows) {
    EXPECT_EQ(Run("/m SELECT name FROM staff"), "OK\r\nSmith,\r\n");
    EXPECT_EQ(Run("SELECT name FROM staff"), "Smith,\r\n");
    EXPECT_EQ(Run("/m /x SELECT COUNT[*] FROM staff WHERE id {} 5"), "OK\r\n1,\r\n");
    EXPECT_EQ(Run("/m /x[ SELECT COUNT[*) FROM staff"), "OK\r\n1,\r\n");
}

TEST_P(BatchRunTest, RunsTheStatementOncePerInputLine) {
    ASSERT_TRUE(Execute("INSERT INTO staff VALUES (17, 'a', NULL)"));
    ASSERT_TRUE(Execute("INSERT INTO staff VALUES (18, 'b', NULL)"));
    std::ofstream(directory.Path("ids.txt")) << "17\n\n18\n";
    EXPECT_EQ(Run("/e" + directory.Path("ids.txt") + " /ti /m DELETE FROM staff WHERE id = ?"),
              "OK\r\nOK\r\n");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM staff"), "1");

    std::ofstream(directory.Path("rows.txt"))
        << "\"2\";\"Jones\";\"NULL\"\n\"3\"; \"Lee; Ann\" ;\"x\"\n";
    EXPECT_EQ(Run("/e" + directory.Path("rows.txt") +
                  " /ti /d; /n /q /m INSERT INTO staff VALUES (?, ?, ?)"),
              "OK\r\nOK\r\n");
    EXPECT_EQ(Value("SELECT name FROM staff WHERE id = 3 AND note = 'x'"), "Lee; Ann");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM staff WHERE id = 2 AND note IS NULL"), "1");
}

TEST_P(BatchRunTest, FailuresEndTheRunWithTheirMessage) {
    const std::string failed = Run("/m SELECT name FROM nosuch", false);
    EXPECT_NE(failed.find("nosuch"), std::string::npos) << failed;
    EXPECT_EQ(failed.substr(failed.size() - 2), "\r\n");

    std::ofstream(directory.Path("ids.txt")) << "x\ny\n";
    const std::string stopped =
        Run("/e" + directory.Path("ids.txt") + " /m INSERT INTO nosuch VALUES (?)", false);
    EXPECT_EQ(stopped.find("\r\n"), stopped.size() - 2) << "the second line is not run";

    EXPECT_EQ(Run("/e" + directory.Path("missing.txt") + " /m SELECT 1", false),
              "Cannot open input file: " + directory.Path("missing.txt") + "\r\n");
    EXPECT_EQ(Run("/e" + directory.Path("missing.txt") + " SELECT 1", false), "\r\n");

    // A number too long for its parameter fails rather than storing a cut one.
    ASSERT_TRUE(Execute("CREATE TABLE amounts (a NUMERIC(15,1))"));
    std::ofstream(directory.Path("amounts.txt")) << "12.5\n123456789012345678\n";
    EXPECT_EQ(
        Run("/e" + directory.Path("amounts.txt") + " /tn /m INSERT INTO amounts VALUES (?)", false),
        "OK\r\nInput field 1 does not fit its parameter\r\n");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM amounts"), "1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM amounts WHERE a = 12.5"), "1");
    Execute("DROP TABLE amounts");
}

MORNIK_ON_EACH_DATABASE(BatchRunTest);

// Formatting does not depend on the data source: these run on SQLite only.
class BatchFormatTest : public BatchRunTest {};

TEST_P(BatchFormatTest, FormatsValuesAsTheOptionsSay) {
    ASSERT_TRUE(Execute("INSERT INTO staff VALUES (2, 'Two' || char(13, 10) || 'Lines', 'x,y')"));
    const std::string query = " SELECT name, id, note FROM staff ORDER BY id";
    EXPECT_EQ(Run("/n /q" + query),
              "\"Smith\",\"1\",\"NULL\",\r\n\"Two\\nLines\",\"2\",\"x,y\",\r\n");
    EXPECT_EQ(Run("/b1 /d|" + query), "Smith|\r\n1|\r\n|\r\nTwo\\nLines|\r\n2|\r\nx,y|\r\n");
    EXPECT_EQ(Run("/b2 /f3,4 /h+ /r," + query), "Smi,1   ,\r\n,\r\nTwo,2   ,\r\nx y,\r\n");
    EXPECT_EQ(Run("/q\"'\" /c SELECT name FROM staff WHERE id = 1"),
              ">name, 12, 160, 40, 0, nullable\r\n'Smith',\r\n");
}

TEST_P(BatchFormatTest, EchoesTheCommandLineMaskedAndTheDataSources) {
    const std::string output = Run("/i /p\"a b\" /o /m SELECT 1");
    EXPECT_NE(output.find("/p\"###\" /o /m SELECT 1\r\nOK\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find(":" + std::string(OdbcTestDatabases::kSqlite) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(output.find("a b"), std::string::npos);
}

TEST_P(BatchFormatTest, AppendsTheStatementFileAndWritesTheBanner) {
    std::ofstream(directory.Path("tail.sql")) << "  FROM staff  \n\n\tWHERE id = 1\n";
    EXPECT_EQ(Run("/w" + directory.Path("tail.sql") + " /m SELECT name"), "OK\r\nSmith,\r\n");
    const std::string stopped =
        Run("/v /w" + directory.Path("missing.sql") + " /m SELECT name", false);
    EXPECT_EQ(stopped.find("\r\n"), stopped.size() - 2) << "only the banner: " << stopped;
    EXPECT_TRUE(std::regex_match(
        Run("/v SELECT 1"),
        std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d VINTREL V2\.7 \(32-bit version, )"
                   R"(compiled: [A-Z][a-z]{2} [ 123]\d \d{4} \d\d:\d\d:\d\d\)\r\n1,\r\n)")));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, BatchFormatTest, ::testing::Values(OdbcTestDatabases::kSqlite));

TEST(BatchRunTest, UnknownDataSourceEndsTheRun) {
    TempDirectory directory;
    const std::string output = directory.Path("out.txt");
    EXPECT_FALSE(RunBatch("=" + output + " /sNoSuchSource /m SELECT 1"));
    const std::string text = ReadFileBytes(output);
    EXPECT_GT(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_FALSE(RunBatch("=" + directory.Path("no/such/dir/out.txt") + " /sX SELECT 1"));
}

TEST_P(BatchRunTest, OutputThatCannotBeWrittenFailsTheRun) {
    EXPECT_FALSE(RunBatch(std::string("=/dev/full /s") + GetParam() + " SELECT name FROM staff"));
}

// The program itself: the exit status follows the run, and no window toolkit is loaded.
class MornikProgramTest : public MornikDatabaseTest {};

TEST_P(MornikProgramTest, BatchModeRunsWithoutDisplayOrWindowToolkit) {
    TempDirectory directory;
    const std::string output = directory.Path("out.txt");
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        unsetenv(name);
    }
    setenv("LD_DEBUG", "libs", 1);
    const ProgramRun run = RunProgram(directory, MORNIK_PROGRAM,
                                      {"Mornik", "=" + output, std::string("/s") + GetParam(), "/m",
                                       "SELECT", "name", "FROM", "staff"});
    const ProgramRun failed = RunProgram(
        directory, MORNIK_PROGRAM,
        {"Mornik", "=" + output, std::string("/s") + GetParam(), "SELECT", "x", "FROM", "nosuch"});
    unsetenv("LD_DEBUG");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.find("libQt"), std::string::npos);
    EXPECT_EQ(run.err.find("libMornikWindows"), std::string::npos);
    EXPECT_NE(run.err.find("libodbc"), std::string::npos) << "the loader reports its libraries";
    EXPECT_EQ(failed.exitCode, 1);
    const ProgramRun succeeded = RunProgram(
        directory, MORNIK_PROGRAM,
        {"Mornik", "=" + output, std::string("/s") + GetParam(), "/m", "SELECT name FROM staff"});
    EXPECT_EQ(succeeded.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(output), "OK\r\nSmith,\r\n");
}

MORNIK_ON_EACH_DATABASE(MornikProgramTest);

TEST(MornikProgramTest, WindowModeWithoutDisplayEndsWithAMessage) {
    TempDirectory directory;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        unsetenv(name);
    }
    const ProgramRun run = RunProgram(directory, MORNIK_PROGRAM, {"Mornik", "anything"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace mornik
