#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "MornikDatabaseTest.h"
#include "programs/mornik/BatchOptions.h"
#include "programs/mornik/BatchRunner.h"
#include "programs/mornik/InputLineReader.h"
#include "support/ProgramRun.h"
#include "support/TempDirectory.h"
#include "support/ThreadSeconds.h"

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

// Blanks (option r) and fixed widths (option f) work on whole UTF-8 characters: no field is
// left with a part of one.
TEST(BatchTextTest, BlanksAndWidthsKeepWholeCharacters) {
    const struct {
        const char* value;
        const char* set;
        const char* blanked;
    } blanks[] = {
        {"M\u00fcller,\u00df", "\u00fc", "M ller,\u00df"},  // ß shares ü's first byte
        {"Stra\u00dfe", "\u00df,", "Stra e"},
        {"a,b;c", ";,", "a b c"},
        {"\u20ac1", "\u20ac", " 1"},
        {"x\xc3y", "\xc3", "x y"},     // a byte that starts no character is one
        {"\u00fc", "\xc3", "\u00fc"},  // and no part of a whole one
        {"abc", "", "abc"},
    };
    for (const auto& c : blanks) {
        std::string value = c.value;
        BlankCharacters(value, c.set);
        EXPECT_EQ(value, c.blanked) << c.value;
    }
    const struct {
        const char* value;
        size_t width;
        const char* fitted;
    } widths[] = {
        {"M\u00fcller", 6, "M\u00fclle"},
        {"M\u00fcller", 2, "M "},
        {"\u20acuro", 2, "  "},
        {"ab", 4, "ab  "},
        {"abcd", 4, "abcd"},
    };
    for (const auto& c : widths) {
        std::string value = c.value;
        FitToWidth(value, c.width);
        EXPECT_EQ(value, c.fitted) << c.value << " in " << c.width;
    }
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
    // Quoted and unquoted fields mix; an unquoted one ends at the delimiter.
    EXPECT_EQ(Fields("42,\"Smith\",x", true), (Strings{"42", "Smith", "x"}));
    EXPECT_EQ(Fields(" 7 ,,\"a,b\", c d ,", true), (Strings{"7 ", " ", "a,b", "c d ", " "}));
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

// A line of the longest kind, half a million fields, is read in one pass, not copied once per
// field.
TEST(InputLineReaderTest, ReadsALineOfManyFieldsInOnePass) {
    constexpr size_t kFields = InputLineReader::kMaxLineBytes / 2;
    std::string line;
    for (size_t field = 0; field < kFields; ++field) {
        line += "7,";
    }
    InputLineReader reader;
    reader.SetLine(line);
    constexpr double kSecondsAtMost = 5;
    const double start = ThreadSeconds();
    size_t count = 0;
    std::string field;
    constexpr size_t kFieldsBetweenClockReadings = 4096;
    while (reader.NextField(field, false, "", ",")) {
        if (++count % kFieldsBetweenClockReadings == 0 &&
            ThreadSeconds() - start > kSecondsAtMost) {
            break;
        }
    }
    EXPECT_EQ(count, kFields + 1) << "the delimiter at the end gives one more field";
    EXPECT_EQ(field, " ");
}

// ODBC numbers parameters in 16 bits: a line with more fields fails at the first field beyond.
TEST(BatchInputTest, FieldsBeyondTheLastParameterNumberAreRefused) {
    InputLineReader reader;
    std::string line;
    for (int field = 1; field <= 65536; ++field) {
        line += std::to_string(field % 10) + ",";
    }
    reader.SetLine(line);
    DbCommand command;
    InputFieldFormat format;
    format.delimiter = ",";
    EXPECT_EQ(BindInputFields(command, reader, format), 65536);
    ASSERT_EQ(command.Parameters().size(), 65535u);
    EXPECT_EQ(command.Parameters().back()->Number(), 65535);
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

    std::ofstream(directory.Path("rows.txt")) << "\"2\";\"Jones\";\"NULL\"\n3; \"Lee; Ann\" ;x\n";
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

    // So does an integer beyond 32 bits, rather than storing the nearest one.
    for (const char* number : {"99999999999", "4294967297", "-2147483649"}) {
        std::ofstream(directory.Path("ids.txt")) << "5\n" << number << "\n";
        EXPECT_EQ(
            Run("/e" + directory.Path("ids.txt") + " /ti /m INSERT INTO staff (id) VALUES (?)",
                false),
            "OK\r\nInput field 1 does not fit its parameter\r\n");
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM staff"), "4") << "three times 5 and the first row";
    std::ofstream(directory.Path("doubles.txt")) << "1e999\n";
    EXPECT_EQ(Run("/e" + directory.Path("doubles.txt") + " /tf /m SELECT ?", false),
              "Input field 1 does not fit its parameter\r\n");
}

// A field that its parameter cannot hold fails the run before the statement runs.
TEST_P(BatchRunTest, InputFieldsBeyondTheirParameterFailTheRun) {
    Execute("DROP TABLE IF EXISTS inputs");
    ASSERT_TRUE(Execute(
        "CREATE TABLE inputs (t TEXT, d DATE, s TIMESTAMP, n NUMERIC(30,20), i INTEGER, h TIME, "
        "f DOUBLE PRECISION)"));
    const struct {
        const char* column;
        const char* letter;
        const char* fits;
        std::string beyond;
    } cases[] = {
        {"t", "", "a", std::string(40000, 'x')},
        {"d", "d", "2001-10-04", "70000-01-01"},
        {"d", "d", "2001-10-04", "2001-65537-04"},
        {"s", "s", "2001-10-04 09:56:17", "2001-10-04 09:56:17.12345678901234"},
        {"n", "n", "1.5", "1.123456789012345678"},
        // An integer read as atol reads it is refused where atol would cut it.
        {"i", "i", "7", "1.5"},
        {"i", "i", "7", "2E3"},
        {"i", "i", "7", "-7.9"},
        // A minus sign is not dropped, and a time has no room for a fraction.
        {"d", "d", "2001-10-04", "-5-01-01"},
        {"h", "t", "09:56:17", "-1:00:00"},
        {"h", "t", "09:56:17", "23:59:59.5"},
        // A number, date or time is taken only from a text that is wholly one.
        {"f", "f", "1.5", "abc"},
        {"f", "f", "1.5", "1.5x"},
        {"i", "i", "7", "12abc"},
        {"i", "i", "7", "0x10"},
        {"n", "n", "1.5", "1 000"},
        {"d", "d", "2001-10-04", "2024-02-30"},
        {"d", "d", "2001-10-04", "31.12.2024"},
        {"d", "d", "2001-10-04", "-0-05-01"},
        {"h", "t", "09:56:17", "-0:30:00"},
        {"h", "t", "09:56:17", "25:00:00"},
        {"s", "s", "2001-10-04 09:56:17", "2024-13-01 00:00:00"},
    };
    for (const auto& c : cases) {
        std::ofstream(directory.Path("in.txt")) << c.fits << "\n" << c.beyond << "\n";
        EXPECT_EQ(Run("/e" + directory.Path("in.txt") + " /t" + c.letter +
                          " /m INSERT INTO inputs (" + c.column + ") VALUES (?)",
                      false),
                  "OK\r\nInput field 1 does not fit its parameter\r\n")
            << c.beyond.substr(0, 40);
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM inputs"), std::to_string(std::size(cases)))
        << "only the fields that fit";
    Execute("DROP TABLE inputs");
}

// Numbers come out as they were stored, rounded at their 15th significant digit (a REAL at its
// own precision), and a time stamp's fraction goes in as the part of a second it writes.
TEST_P(BatchRunTest, NumbersAndTimeStampsComeWhole) {
    Execute("DROP TABLE IF EXISTS amounts");
    ASSERT_TRUE(Execute("CREATE TABLE amounts (k INTEGER, v DOUBLE PRECISION, r REAL)"));
    ASSERT_TRUE(Execute("INSERT INTO amounts VALUES (1, 9654.47, 1984.62)"));
    ASSERT_TRUE(Execute("INSERT INTO amounts VALUES (2, 123456.78, -0.5)"));
    ASSERT_TRUE(Execute("INSERT INTO amounts VALUES (3, -23947.03, 3)"));
    EXPECT_EQ(Run("SELECT v, r FROM amounts ORDER BY k"),
              "9654.47,1984.62,\r\n123456.78,-0.5,\r\n-23947.03,3.,\r\n");
    Execute("DROP TABLE amounts");

    Execute("DROP TABLE IF EXISTS stamps");
    ASSERT_TRUE(Execute("CREATE TABLE stamps (s TIMESTAMP, d DATE, t TIME)"));
    // The SQLite driver keeps milliseconds, PostgreSQL microseconds.
    std::ofstream(directory.Path("stamps.txt"))
        << "2001-10-04 09:56:17.5,2001-10-04,09:56:17\n"
        << (IsPostgres() ? "9999-12-31 23:59:59.999999" : "9999-12-31 23:59:59.999")
        << ",NULL,NULL\n";
    EXPECT_EQ(Run("/e" + directory.Path("stamps.txt") +
                  " /tsdt /n /m INSERT INTO stamps VALUES (?, ?, ?)"),
              "OK\r\nOK\r\n");
    EXPECT_EQ(
        Run("SELECT s, d, t FROM stamps ORDER BY s"),
        std::string("2001-10-04-09:56:17.500000000,2001-10-04,09:56:17,\r\n") +
            (IsPostgres() ? "9999-12-31-23:59:59.999999000" : "9999-12-31-23:59:59.999000000") +
            ",,,\r\n");
    // A time's fraction of a second, which its C type has no field for, comes as its text.
    ASSERT_TRUE(Execute("INSERT INTO stamps VALUES (NULL, NULL, '12:00:00.25')"));
    EXPECT_EQ(Run("SELECT t FROM stamps WHERE s IS NULL"), "12:00:00.25,\r\n");
    Execute("DROP TABLE stamps");
}

// A time stamp's fraction of a second is stored whole or fails the run: SQLite keeps the text it
// is given (its driver would write milliseconds of the C struct), PostgreSQL microseconds.
TEST_P(BatchRunTest, TimeStampFractionsAreStoredWholeOrRefused) {
    Execute("DROP TABLE IF EXISTS fractions");
    ASSERT_TRUE(Execute("CREATE TABLE fractions (k INTEGER, s TIMESTAMP)"));
    std::ofstream(directory.Path("fractions.txt")) << "1,2000-02-29 00:00:00.000001\n"
                                                   << "2,2001-10-04 09:56:17.1234567890\n"
                                                   << "3,2000-02-29 00:00:00.25\n";
    const std::string insert =
        "/e" + directory.Path("fractions.txt") + " /tis /m INSERT INTO fractions VALUES (?, ?)";
    const std::string stored = "SELECT CAST(s AS TEXT), s FROM fractions ORDER BY k";
    if (IsPostgres()) {
        EXPECT_EQ(Run(insert, false),
                  "OK\r\nInput field 2 does not fit its parameter: the data source keeps 6 "
                  "decimals of a second\r\n");
        EXPECT_EQ(Run(stored), "2000-02-29 00:00:00.000001,2000-02-29-00:00:00.000001000,\r\n");
    } else {
        EXPECT_EQ(Run(insert), "OK\r\nOK\r\nOK\r\n");
        EXPECT_EQ(Run(stored),
                  "2000-02-29 00:00:00.000001,2000-02-29-00:00:00.000001000,\r\n"
                  "2001-10-04 09:56:17.123456789,2001-10-04-09:56:17.123456789,\r\n"
                  "2000-02-29 00:00:00.250,2000-02-29-00:00:00.250000000,\r\n");
    }
    Execute("DROP TABLE fractions");
}

// A time stamp into a DATE or TIME column is stored whole or fails the run: PostgreSQL's driver
// describes a DATE, which keeps no time of day (a midnight fits), and a TIME, which keeps no date;
// SQLite keeps the text.
TEST_P(BatchRunTest, TimeStampsIntoDatesAndTimesAreStoredWholeOrRefused) {
    Execute("DROP TABLE IF EXISTS days");
    ASSERT_TRUE(Execute("CREATE TABLE days (d DATE, t TIME)"));
    std::ofstream(directory.Path("days.txt")) << "2024-02-03 00:00:00\n2024-02-03 10:20:30\n";
    const std::string intoDate =
        "/e" + directory.Path("days.txt") + " /ts /m INSERT INTO days (d) VALUES (?)";
    const std::string intoTime =
        "/e" + directory.Path("days.txt") + " /ts /m INSERT INTO days (t) VALUES (?)";
    const std::string stored = "SELECT CAST(d AS TEXT), CAST(t AS TEXT) FROM days";
    if (IsPostgres()) {
        const std::string refused =
            "Input field 1 does not fit its parameter: the data source keeps ";
        EXPECT_EQ(Run(intoDate, false), "OK\r\n" + refused + "no time of day\r\n");
        EXPECT_EQ(Run(intoTime, false), refused + "no date\r\n");
        EXPECT_EQ(Run(stored), "2024-02-03,,\r\n");
    } else {
        EXPECT_EQ(Run(intoDate), "OK\r\nOK\r\n");
        EXPECT_EQ(Run(intoTime), "OK\r\nOK\r\n");
        EXPECT_EQ(Run(stored + " ORDER BY d, t"),
                  ",2024-02-03 00:00:00.000,\r\n,2024-02-03 10:20:30.000,\r\n"
                  "2024-02-03 00:00:00.000,,\r\n2024-02-03 10:20:30.000,,\r\n");
    }
    Execute("DROP TABLE days");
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
    ASSERT_TRUE(Execute("INSERT INTO staff VALUES (3, 'M\u00fc\u00dfig', '\u00fc')"));
    const std::string utf8 = " SELECT name, note FROM staff WHERE id = 3";
    EXPECT_EQ(Run("/f4,3" + utf8), "M\u00fc ,\u00fc ,\r\n");
    EXPECT_EQ(Run("/f4,2 /r\u00fc" + utf8), "M \u00df,  ,\r\n");
    // The widest field is the largest value; a wider one fails the run before any row.
    EXPECT_EQ(Run("/f32700" + utf8).size(), 32700u + 1 + 2 + 1 + 2);
    EXPECT_EQ(Run("/m /f1,32701" + utf8, false), "OK\r\nFixed width 32701 is beyond 32700\r\n");
    EXPECT_EQ(Run("/m /f1,4294967297" + utf8, false),
              "OK\r\nFixed width 4294967297 is beyond 32700\r\n");
    // A width is read whole: "3.3E4" is 33000, never 3; a width or break step that is no
    // whole number is refused, never read as its leading number or as none.
    EXPECT_EQ(Run("/m /f1,3.3E4" + utf8, false), "OK\r\nFixed width 33000 is beyond 32700\r\n");
    EXPECT_EQ(Run("/m /f4,,3" + utf8), "OK\r\nM\u00fc ,\u00fc,\r\n");
    for (const char* width : {"4x", "1.5", "0x10", "1e30"}) {
        EXPECT_EQ(Run(std::string("/m /f1,") + width + utf8, false),
                  std::string("OK\r\nFixed width ") + width + " is not a number of bytes\r\n");
    }
    EXPECT_EQ(Run("/m /b1,2x" + utf8, false),
              "OK\r\nLine break step 2x is not a number of columns\r\n");
    EXPECT_EQ(Run("/b1E0" + utf8), "M\u00fc\u00dfig,\r\n\u00fc,\r\n");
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

// SQLite keeps values longer than their column: text comes out cut after a whole character and
// a line names its column, a number that its buffer cannot hold fails the run; either fails it.
TEST_P(BatchFormatTest, ValuesLongerThanTheirColumnAreCutWholeOrFail) {
    ASSERT_TRUE(Execute("CREATE TABLE loose (t VARCHAR(1), b BIGINT, v TEXT, h TIME)"));
    ASSERT_TRUE(Execute("INSERT INTO loose (t, b) VALUES ('a\u00e9\u00e9', 1)"));
    EXPECT_EQ(Run("/m SELECT t, b FROM loose", false),
              "OK\r\na\u00e9,1,\r\nColumn 't' data value truncated\r\n");
    ASSERT_TRUE(Execute("INSERT INTO loose (t, b) VALUES ('b', 'abcdefghijklmnopqrstuvwxyz')"));
    EXPECT_EQ(Run("/m SELECT t, b FROM loose ORDER BY t", false),
              "OK\r\na\u00e9,1,\r\nColumn 't' data value truncated\r\n"
              "The value of column 2 (b) does not fit its buffer\r\n");

    // A text beyond the largest buffer, and a time longer than a time's text, come cut: every
    // row is written, then each cut column is named once.
    ASSERT_TRUE(Execute("DELETE FROM loose"));
    ASSERT_TRUE(Execute("INSERT INTO loose VALUES ('a', 1, 'x', '12:00:00')"));
    ASSERT_TRUE(
        Execute("INSERT INTO loose VALUES ('b', 2, printf('%.*c', 40000, 'v'), "
                "printf('12:00:00.%.*c', 80, '5'))"));
    ASSERT_TRUE(
        Execute("INSERT INTO loose VALUES ('c', 3, printf('%.*c', 32701, 'w'), "
                "'13:00:00')"));
    EXPECT_EQ(Run("/m SELECT b, h FROM loose WHERE b <> 3 ORDER BY b", false),
              "OK\r\n1,12:00:00,\r\n2,12:00:00." + std::string(55, '5') +
                  ",\r\nColumn 'h' data value truncated\r\n");
    const std::string cut = Run("/m SELECT b, v, h FROM loose ORDER BY b", false);
    EXPECT_TRUE(cut == "OK\r\n1,x,12:00:00,\r\n2," + std::string(32700, 'v') + ",12:00:00." +
                           std::string(55, '5') + ",\r\n3," + std::string(32700, 'w') +
                           ",13:00:00,\r\nColumn 'v' data value truncated\r\n"
                           "Column 'h' data value truncated\r\n")
        << cut.size() << " bytes: " << cut.substr(cut.size() - std::min<size_t>(cut.size(), 80));
    EXPECT_EQ(Run("/m SELECT b FROM loose WHERE b = 1"), "OK\r\n1,\r\n");
    // A long column name is named whole, in its description as in the line of its cut value.
    const std::string name(600, 'n');
    const std::string described =
        Run("/m /c SELECT h AS " + name + " FROM loose WHERE b = 2", false);
    EXPECT_TRUE(described.starts_with("OK\r\n>" + name + ", ")) << described;
    EXPECT_TRUE(described.ends_with("\r\nColumn '" + name + "' data value truncated\r\n"))
        << described;
    Execute("DROP TABLE loose");
}

// SQLite describes every BLOB as BINARY(255): a longer one comes whole, one beyond 32,700 bytes
// fails the run rather than coming cut.
TEST_P(BatchFormatTest, BinaryValuesComeWholeOrFail) {
    ASSERT_TRUE(Execute("CREATE TABLE blobs (n INTEGER, b BLOB)"));
    ASSERT_TRUE(Execute(
        "INSERT INTO blobs VALUES (1, CAST(replace(hex(zeroblob(500)), '0', 'x') AS BLOB))"));
    const std::string whole = "OK\r\n1," + std::string(1000, 'x') + ",\r\n";
    const std::string exported = Run("/m SELECT n, b FROM blobs");
    EXPECT_TRUE(exported == whole) << exported.size() << " bytes";
    ASSERT_TRUE(Execute("INSERT INTO blobs VALUES (2, zeroblob(32701))"));
    const std::string failed = Run("/m SELECT n, b FROM blobs ORDER BY n", false);
    EXPECT_TRUE(failed == whole + "The value of column 2 (b) does not fit its buffer\r\n")
        << failed.size() << " bytes";
    Execute("DROP TABLE blobs");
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

// An input field that is no value of its type fails the program with its line, and the
// statement does not run for it.
TEST_P(MornikProgramTest, InputFieldsThatAreNoValueOfTheirTypeFailTheProgram) {
    TempDirectory directory;
    Execute("DROP TABLE IF EXISTS typed");
    ASSERT_TRUE(Execute("CREATE TABLE typed (f DOUBLE PRECISION, t TIME, d DATE)"));
    const struct {
        const char* letter;
        const char* column;
        const char* text;
    } cases[] = {{"f", "f", "abc"}, {"t", "t", "-0:30:00"}, {"d", "d", "-0-05-01"}};
    for (const auto& c : cases) {
        std::ofstream(directory.Path("in.txt")) << c.text << "\n";
        const ProgramRun run =
            RunProgram(directory, MORNIK_PROGRAM,
                       {"Mornik", "=" + directory.Path("out.txt"), std::string("/s") + GetParam(),
                        "/e" + directory.Path("in.txt"), std::string("/t") + c.letter, "INSERT",
                        "INTO", "typed", std::string("(") + c.column + ")", "VALUES", "(?)"});
        EXPECT_EQ(run.exitCode, 1) << c.text;
        EXPECT_EQ(run.err, "Input field 1 does not fit its parameter\n") << c.text;
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM typed"), "0");
    Execute("DROP TABLE typed");
}

MORNIK_ON_EACH_DATABASE(MornikProgramTest);

// Read through a cursor two rows at a time, the third row fails after two were written.
TEST(MornikProgramTest, AFetchThatFailsAfterDeliveredRowsFailsTheRun) {
    if (!OdbcTestDatabases::PostgresUnavailable().empty()) {
        GTEST_SKIP() << OdbcTestDatabases::PostgresUnavailable();
    }
    TempDirectory directory;
    const std::string output = directory.Path("out.txt");
    const ProgramRun run =
        RunProgram(directory, MORNIK_PROGRAM,
                   {"Mornik", "=" + output, std::string("/s") + OdbcTestDatabases::kPostgresCursor,
                    "/m", "SELECT x, 1/(3-x) FROM generate_series(1,6) x"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string text = ReadFileBytes(output);
    EXPECT_TRUE(text.starts_with("OK\r\n1,0,\r\n2,1,\r\n")) << text;
    EXPECT_NE(text.find("division by zero"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\n")) << text;
}

// SQLite-only program runs: statements on the test database beside them.
bool ExecuteOnSqlite(const std::string& text) {
    DbConnection connection;
    DbCommand command;
    command.SetText(text);
    DbStatement statement;
    return connection.Connect(OdbcTestDatabases::kSqlite, "", "") &&
           connection.Execute(command, statement);
}

// A value that comes cut is no exported value: the program names its column and fails.
TEST(MornikProgramTest, ACutValueFailsTheExportWithItsColumn) {
    TempDirectory directory;
    const std::string output = directory.Path("out.txt");
    ASSERT_TRUE(ExecuteOnSqlite("DROP TABLE IF EXISTS long_text"));
    ASSERT_TRUE(ExecuteOnSqlite("CREATE TABLE long_text (v TEXT, w TEXT)"));
    ASSERT_TRUE(ExecuteOnSqlite("INSERT INTO long_text VALUES (printf('%.*c', 40000, 'v'), 'w')"));
    const ProgramRun run =
        RunProgram(directory, MORNIK_PROGRAM,
                   {"Mornik", "=" + output, std::string("/s") + OdbcTestDatabases::kSqlite,
                    "SELECT v, w FROM long_text"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Column 'v' data value truncated\n");
    const std::string exported = ReadFileBytes(output);
    EXPECT_TRUE(exported == std::string(32700, 'v') + ",w,\r\n")
        << exported.size() << " bytes, ending " << exported.substr(exported.size() - 8);
    ExecuteOnSqlite("DROP TABLE long_text");
}

// The list of option o names each data source whole, also one with a long name.
TEST(MornikProgramTest, ListsDataSourcesWithTheirWholeNames) {
    TempDirectory directory;
    const std::string longName = "Source" + std::string(100, 'x');
    const std::string sources = directory.Write(
        "odbc.ini", ReadFileBytes(std::getenv("ODBCINI")) + "\n[" + longName +
                        "]\nDriver=SQLite3\nDatabase=" + directory.Path("long.db") + "\n");
    std::vector<std::string> environment = {"ODBCINI=" + sources};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with("ODBCINI=")) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char*> pointers;
    for (std::string& entry : environment) {
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    const std::string output = directory.Path("out.txt");
    const ProgramRun run = RunProgram(
        directory, MORNIK_PROGRAM,
        {"Mornik", "=" + output, std::string("/s") + OdbcTestDatabases::kSqlite, "/o", "SELECT 1"},
        "/dev/null", std::chrono::seconds(120), pointers.data());
    EXPECT_EQ(run.exitCode, 0);
    const std::string listed = ReadFileBytes(output);
    EXPECT_NE(listed.find("\r\n:" + longName + "\r\n"), std::string::npos) << listed;
}

// A directory holds no input lines or statement: it is refused as a file that is missing.
// An output name that names no file is refused with the reason, before anything runs.
TEST(MornikProgramTest, DirectoriesAndNamesOfNoFileAreRefusedWithTheirReason) {
    TempDirectory directory;
    std::filesystem::create_directory(directory.Path("sub"));
    const std::string source = std::string("/s") + OdbcTestDatabases::kSqlite;
    const std::string output = directory.Path("out.txt");
    const std::string refusal = "Cannot open input file: " + directory.Path("sub");
    const ProgramRun input = RunProgram(
        directory, MORNIK_PROGRAM,
        {"Mornik", "=" + output, source, "/e" + directory.Path("sub"), "/m", "SELECT ?"});
    EXPECT_EQ(input.exitCode, 1);
    EXPECT_EQ(ReadFileBytes(output), refusal + "\r\n");
    // Without status lines in the output file, the reason goes to standard error.
    const ProgramRun silent =
        RunProgram(directory, MORNIK_PROGRAM,
                   {"Mornik", "=" + output, source, "/e" + directory.Path("sub"), "SELECT ?"});
    EXPECT_EQ(silent.exitCode, 1);
    EXPECT_EQ(silent.err, refusal + "\n");
    EXPECT_EQ(ReadFileBytes(output), "\r\n");
    const ProgramRun statementFile = RunProgram(
        directory, MORNIK_PROGRAM,
        {"Mornik", "=" + output, source, "/w" + directory.Path("sub"), "/m", "SELECT 1"});
    EXPECT_EQ(statementFile.exitCode, 1);
    EXPECT_EQ(statementFile.err, "Cannot open statement file: " + directory.Path("sub") + "\n");
    EXPECT_EQ(ReadFileBytes(output), "");

    // Run in the test's folder, where alone a faulty build could write.
    ASSERT_TRUE(ExecuteOnSqlite("DROP TABLE IF EXISTS made"));
    const std::vector<std::pair<std::string, std::string>> names = {
        {"=", "IO error: Cannot write to empty file name []\n"},
        {"=sub/", "IO error: Cannot write to empty file name [sub/]\n"},
        {"=missing/", "IO error: Cannot write to empty file name [missing/]\n"},
        {"=sub", "IO error: Is a directory [sub]\n"},
    };
    for (const auto& [name, reason] : names) {
        const ProgramRun run = RunProgram(
            directory, "/bin/sh",
            {"sh", "-c", "cd \"$0\" && exec \"$1\" \"$2\" \"$3\" \"$4\"", directory.Root(),
             MORNIK_PROGRAM, name, source, "CREATE TABLE made (x INTEGER)"});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.err, reason) << name;
    }
    EXPECT_FALSE(ExecuteOnSqlite("SELECT x FROM made")) << "the statement did not run";
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path("sub")));
}

// Starts the program without waiting for it.
pid_t StartProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, MORNIK_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start Mornik");
    }
    return child;
}

// The output file of an export killed at any moment is the one from before or the complete
// new one; the next run leaves no file of the killed ones behind.
TEST(MornikProgramTest, AnExportKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    TempDirectory directory;
    const std::string output = directory.Path("export.txt");
    const std::vector<std::string> arguments = {
        "Mornik", "=" + output, std::string("/s") + OdbcTestDatabases::kSqlite, "/m",
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
        "SELECT x, 'row' FROM n"};
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(ExitCodeOf(WaitForChild(StartProgram(arguments), std::chrono::seconds(120))), 0);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const std::string exported = ReadFileBytes(output);
    ASSERT_TRUE(exported.ends_with("\r\n100000,row,\r\n")) << exported.size();

    const std::string old = "OK\r\nthe export before\r\n";
    std::ofstream(output, std::ios::binary | std::ios::trunc) << old;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int64_t> delay(0, runTime.count());
    constexpr int kKills = 6;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = StartProgram(arguments);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        WaitForChild(child, std::chrono::seconds(120));
        const std::string left = ReadFileBytes(output);
        EXPECT_TRUE(left == old || left == exported) << "kill " << kill << ": " << left.size();
    }
    ASSERT_EQ(ExitCodeOf(WaitForChild(StartProgram(arguments), std::chrono::seconds(120))), 0);
    EXPECT_EQ(ReadFileBytes(output), exported);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Root()), {}), 1)
        << "the killed runs' files are gone";
}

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
