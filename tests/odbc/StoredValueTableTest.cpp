#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "language/grammar/GrammarTables.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "support/ClassesRoot.h"
#include "support/TempDirectory.h"

// One table of texts meets every statement, option and function that stores a value or sizes
// one: each either keeps the exact value the text is or refuses it, never a different value
// with OK. The statement options are taken from the grammar's table of action classes, so that
// a new option is not missed: each is a row here or is named among the options that take texts.
namespace {

using Id = ActionClassId;

// The texts, in the order of the columns of kExpected.
constexpr std::array<const char*, 19> kTexts = {
    "abc",        "",           " ",        "12abc",      "1,000",   "0x10", "1.5",
    "-0",         "1e-5",       "2E3",      "9.5E18",     "1E400",   "nan",  "inf",
    "2024-02-30", "2024-13-01", "25:00:00", "31.12.2024", "-0:30:00"};

// How a row reads its text.
enum Reading {
    // An option that counts, sizes, places or times something: a whole number ("" is none).
    kOption,
    // The same for a size compared with what exists, of any size.
    kOptionSize,
    // The same where atol's reading is prescribed: an integer written as digits.
    kOptionInteger,
    // A stored integer (a field, a parameter, a DWORD), as atol reads it: "" is none.
    kStoredInteger,
    // A stored real number.
    kReal,
    // A stored date, time or timestamp: no text of the table is one.
    kDateTime,
    // The size of a text a function builds, as an expression reads a number (from the start of
    // the text, cut toward zero): refused only beyond what can be built.
    kLanguage,
    kReadingCount
};

constexpr const char* kRefused = nullptr;
// What each reading keeps of each text: its value as the script then sees it, or kRefused. A
// value of "" is an option not given.
constexpr const char* kExpected[kTexts.size()][kReadingCount] = {
    // kOption, kOptionSize, kOptionInteger, kStoredInteger, kReal, kDateTime, kLanguage
    /* abc        */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "0"},
    /* ""         */ {"", "", "", kRefused, kRefused, kRefused, "0"},
    /* " "        */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "0"},
    /* 12abc      */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "12"},
    /* 1,000      */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "1"},
    /* 0x10       */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "0"},
    /* 1.5        */ {kRefused, kRefused, kRefused, kRefused, "1.5", kRefused, "1"},
    /* -0         */ {"0", "0", "0", "0", "0", kRefused, "0"},
    /* 1e-5       */ {kRefused, kRefused, kRefused, kRefused, "0.00001", kRefused, "0"},
    /* 2E3        */ {"2000", "2000", kRefused, kRefused, "2000", kRefused, "2000"},
    /* 9.5E18     */
    {kRefused, "9500000000000000000", kRefused, kRefused, "9500000000000000000", kRefused,
     kRefused},
    /* 1E400      */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    /* nan        */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "0"},
    /* inf        */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "0"},
    /* 2024-02-30 */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "2024"},
    /* 2024-13-01 */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "2024"},
    /* 25:00:00   */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "25"},
    /* 31.12.2024 */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "31"},
    /* -0:30:00   */ {kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, "0"},
};

// What a refusal says: a statement's STATUS or the message the run stops with.
bool IsRefusal(const std::string& outcome) {
    for (const char* mark : {"is not a", "does not fit", "is beyond", "cannot write"}) {
        if (outcome.find(mark) != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct Row {
    std::vector<Id> covers;
    // The statements, run after V is set to the text and S to "OK": S receives the outcome
    // (STATUS) where the statement has one, R the value kept where the row can read it back.
    // %D stands for a folder of the test's own.
    const char* script;
    Reading reading;
    bool observes = false;
    // The largest size a function builds (kLanguage).
    int64_t largest = 2147483599;
    // A text the row must take, and the value it then shows in R.
    const char* control = "7";
    const char* controlValue = "7";
    // Only the texts to refuse are run: taking the others would do work of minutes.
    bool refusalsOnly = false;
    // Where the row shows in R what the statement did with the value: what R holds without the
    // option (its text "") and, where R is not the value itself, what it holds for a text.
    const char* absent = "";
    std::vector<std::pair<const char*, const char*>> shown = {};
};

// What R holds after the row took the text that the reading keeps as the value ("" for an option
// not given).
std::string ShownValue(const Row& row, const char* text, const char* value) {
    for (const auto& [given, holds] : row.shown) {
        if (std::string(given) == text) {
            return holds;
        }
    }
    return *value == '\0' ? row.absent : value;
}

constexpr const char* kTimer = " TIMER CLEAR; EXITPROC; PROC P: EXITPROC; RETURN;";
constexpr const char* kOdbc =
    "ODBC \"db\" CONNECT SOURCE \"FrelkLite\";"
    "ODBC \"db\" SQL \"CREATE TABLE IF NOT EXISTS kept (v BIGINT, f FLOAT, d DATE, t TIME,"
    " s TIMESTAMP)\"; ODBC \"db\" SQL \"DELETE FROM kept\";";
// Two lines that differ in their first byte and in byte 1002 of 2002: a key from column 2000 is
// common to both.
constexpr const char* kCommonFrom =
    "LIST A = \"a\" & REPEAT(\"x\", 1000) & \"p\" & REPEAT(\"x\", 1000);"
    " LIST B = \"b\" & REPEAT(\"x\", 1000) & \"q\" & REPEAT(\"x\", 1000);"
    " COMMON A B IN C FROM V; R = LINES(C);";
// Two lines that differ in byte 1002 alone: a key of 7 bytes is common to both.
constexpr const char* kCommonWidth =
    "LIST A = REPEAT(\"x\", 1001) & \"p\"; LIST B = REPEAT(\"x\", 1001) & \"q\";"
    " COMMON A B IN C WIDTH V; R = LINES(C);";
constexpr const char* kCom = "COM \"X\" CONNECT \"FrelkAutomationTest.Calculator\";";

std::string Join(const char* a, const char* b, const char* c = "") {
    return std::string(a) + b + c;
}

// Every row, as statements of one or more lines.
std::vector<Row> Rows() {
    // A repeating timer's first call comes one period before its time.
    static const std::string timerEvery =
        Join("TIMER AT 4102444800 EVERY V CALL P; R = 4102444800 - NEXTTIMER;", kTimer);
    static const std::string timerLate = Join("TIMER AT 4102444800 LATE V CALL P;", kTimer);
    static const std::string timerUntil = Join("TIMER AT 4102444800 UNTIL V CALL P;", kTimer);
    static const std::string valueInteger =
        Join(kOdbc,
             "ODBC \"db\" SQL \"INSERT INTO kept (v) VALUES (?)\" VALUE V AS INTEGER "
             "STATUS S; ODBC \"db\" SQL \"SELECT v FROM kept\"; ODBC \"db\" FETCH R;");
    static const std::string valueFloat =
        Join(kOdbc,
             "ODBC \"db\" SQL \"INSERT INTO kept (f) VALUES (?)\" VALUE V AS FLOAT "
             "STATUS S; ODBC \"db\" SQL \"SELECT f FROM kept\"; ODBC \"db\" FETCH R;");
    static const std::string valueDate =
        Join(kOdbc,
             "ODBC \"db\" SQL \"INSERT INTO kept (d) VALUES (?)\" VALUE V AS DATE "
             "STATUS S; ODBC \"db\" SQL \"SELECT d FROM kept\"; ODBC \"db\" FETCH R;");
    static const std::string valueTime =
        Join(kOdbc,
             "ODBC \"db\" SQL \"INSERT INTO kept (t) VALUES (?)\" VALUE V AS TIME "
             "STATUS S; ODBC \"db\" SQL \"SELECT t FROM kept\"; ODBC \"db\" FETCH R;");
    static const std::string valueStamp =
        Join(kOdbc,
             "ODBC \"db\" SQL \"INSERT INTO kept (s) VALUES (?)\" VALUE V AS TIMESTAMP "
             "STATUS S; ODBC \"db\" SQL \"SELECT s FROM kept\"; ODBC \"db\" FETCH R;");
    static const std::string maxRows = Join(kOdbc,
                                            "ODBC \"db\" SQL \"SELECT 1\";"
                                            "ODBC \"db\" FETCH W MAXROWS V STATUS S;");
    static const std::string objectId = Join(kOdbc,
                                             "ODBC \"db\" SQL \"SELECT 1 AS a\";"
                                             "ODBC \"db\" FETCH OBJ ID V STATUS S;");
    static const std::string comLong =
        Join(kCom,
             "COM \"X\" SET \"Number\" TO LONG V STATUS S; COM \"X\" GET LONG R FROM "
             "\"Number\";");
    static const std::string comFloat =
        Join(kCom,
             "COM \"X\" SET \"Ratio\" TO FLOAT V STATUS S; COM \"X\" GET FLOAT R FROM "
             "\"Ratio\";");
    static const std::string comTime = Join(kCom, "COM \"X\" SET \"Ratio\" TO TIME V STATUS S;");
    const std::string field = "BUFFER \"b\" OPEN; BUFFER \"b\" FIELD \"f\" ";
    static const std::string integerField =
        field + "INTEGER; BUFFER \"b\" SET \"f\" TO V STATUS S; R = BUFFERFIELD(\"b\", \"f\");";
    static const std::string hugeField =
        field + "HUGE; BUFFER \"b\" SET \"f\" TO V STATUS S; R = BUFFERFIELD(\"b\", \"f\");";
    static const std::string floatField =
        field + "FLOAT; BUFFER \"b\" SET \"f\" TO V STATUS S; R = BUFFERFIELD(\"b\", \"f\");";
    static const std::string dateField =
        field + "DATE; BUFFER \"b\" SET \"f\" TO V STATUS S; R = BUFFERFIELD(\"b\", \"f\");";
    static const std::string timeField =
        field + "TIME; BUFFER \"b\" SET \"f\" TO V STATUS S; R = BUFFERFIELD(\"b\", \"f\");";
    static const std::string stampField =
        field + "TIMESTAMP; BUFFER \"b\" SET \"f\" TO V STATUS S; R = BUFFERFIELD(\"b\", \"f\");";
    const char* import =
        "BUFFER \"b\" OPEN; BUFFER \"b\" FIELD \"f\"; BUFFER \"b\" IMPORT \"f\" "
        "FROM \"%D/lines.txt\" ";
    const char* importedLength = " R = LENGTH(BUFFERFIELD(\"b\", \"f\"));";
    static const std::string importOffset = Join(import, "OFFSET V STATUS S;", importedLength);
    static const std::string importLength = Join(import, "MAXLENGTH V STATUS S;", importedLength);
    return {
        // Stored values, read back.
        {{Id::BufferSetFieldAction}, integerField.c_str(), kStoredInteger, true},
        {{Id::BufferSetFieldAction}, hugeField.c_str(), kStoredInteger, true},
        {{Id::BufferSetFieldAction}, floatField.c_str(), kReal, true, 0, "7.5", "7.5"},
        {{Id::BufferSetFieldAction},
         dateField.c_str(),
         kDateTime,
         true,
         0,
         "2024-02-29",
         "2024-02-29"},
        {{Id::BufferSetFieldAction}, timeField.c_str(), kDateTime, true, 0, "23:59:59", "23:59:59"},
        {{Id::BufferSetFieldAction},
         stampField.c_str(),
         kDateTime,
         true,
         0,
         "2024-02-29 23:59:59",
         "2024-02-29-23:59:59.000000000"},
        {{Id::BufferSetBufferidAction},
         "BUFFER \"b\" OPEN; BUFFER \"b\" SET BUFFERID TO V STATUS S; R = BUFFERID(\"b\");",
         kStoredInteger,
         true},
        {{Id::OdbcSqlValueAction, Id::OdbcIntegerAction},
         valueInteger.c_str(),
         kStoredInteger,
         true},
        // A whole number of a FLOAT column comes back with its point.
        {.covers = {Id::OdbcFloatAction},
         .script = valueFloat.c_str(),
         .reading = kReal,
         .observes = true,
         .control = "7.5",
         .controlValue = "7.5",
         .shown = {{"-0", "0."}, {"2E3", "2000."}, {"9.5E18", "9500000000000000000."}}},
        {{Id::OdbcDateAction}, valueDate.c_str(), kDateTime, true, 0, "2024-02-29", "2024-02-29"},
        {{Id::OdbcTimeAction}, valueTime.c_str(), kDateTime, true, 0, "23:59:59", "23:59:59"},
        {{Id::OdbcTimestampAction},
         valueStamp.c_str(),
         kDateTime,
         false,
         0,
         "2024-02-29 23:59:59",
         ""},
        {{Id::RegistrySetAction, Id::RegistryFromExpressionAction},
         "REGISTRY SET \"HKEY_CURRENT_USER\\Software\\Kept\" VALUE \"d\" FORMAT \"DWORD\" FROM V "
         "STATUS S; REGISTRY GET \"HKEY_CURRENT_USER\\Software\\Kept\" VALUE \"d\" INTO R;",
         kStoredInteger,
         true},
        {{Id::ComSetAction, Id::ComSetComTextAction, Id::ComArgLongAction},
         comLong.c_str(),
         kStoredInteger,
         true},
        {{Id::ComArgFloatAction}, comFloat.c_str(), kReal, true, 0, "7.5", "7.5"},
        {{Id::ComArgTimeAction}, comTime.c_str(), kStoredInteger},
        // Without a time, or with 0, the record is stamped now.
        {.covers = {Id::CachePutTimeAction},
         .script = "CACHE \"%D/cache\" CLEAR; CACHE \"%D/cache\" PUT \"x\" TIME V STATUS S; CACHE "
                   "\"%D/cache\" GET W TIME T;"
                   " R = T; IF T > 1000000000 THEN R = \"now\";",
         .reading = kOption,
         .observes = true,
         .absent = "now",
         .shown = {{"-0", "now"}}},
        // Options.
        {.covers = {Id::TimerAtEveryAction},
         .script = timerEvery.c_str(),
         .reading = kOption,
         .observes = true,
         .absent = "0"},
        {{Id::TimerAtLateAction}, timerLate.c_str(), kOption},
        {{Id::TimerAtUntilAction}, timerUntil.c_str(), kOption},
        {{Id::ListenPortAction}, "SEND \"x\" TO \"256.0.0.1\" PORT V STATUS S;", kOption},
        {{Id::FtpPortAction}, "FTP \"f\" CONNECT \"256.0.0.1\" PORT V STATUS S;", kOption},
        {{Id::ServicePortAction},
         "SERVICE CALL HOST \"256.0.0.1\" PORT V TIMEOUT 1 STATUS S;",
         kOption},
        {{Id::ServiceTimeoutAction},
         "SERVICE CALL HOST \"256.0.0.1\" TIMEOUT V STATUS S;",
         kOption},
        {{Id::ExternalPortAction},
         "EXTERNAL LINK \"l\" CONNECT \"256.0.0.1\" PORT V STATUS S;",
         kOption},
        {{Id::ExternalReconnectAction},
         "EXTERNAL LINK \"l\" CONNECT \"256.0.0.1\" RECONNECT V STATUS S;",
         kOption},
        {{Id::ExternalPortoptAction}, "EXTERNAL PORT V;", kOption},
        {{Id::MailPortAction}, "MAIL SERVER \"256.0.0.1\" PORT V;", kOption},
        {{Id::SnmpInAction}, "SNMP INIT AGENT A IN V STATUS S;", kOption},
        // An agent keeps a timeout and a retry count other than 0 as fields.
        {.covers = {Id::SnmpTimeoutAction},
         .script = "SNMP INIT AGENT A TIMEOUT V STATUS S; R = OBJFIELD(A, \"TIMEOUT\");",
         .reading = kOption,
         .observes = true,
         .shown = {{"-0", ""}}},
        {.covers = {Id::SnmpRetryAction},
         .script = "SNMP INIT AGENT A RETRY V STATUS S; R = OBJFIELD(A, \"RETRY\");",
         .reading = kOption,
         .observes = true,
         .shown = {{"-0", ""}}},
        {{Id::SnmpMaxAction}, "SNMP WALK 0 PREFIX \"1\" MAX V STATUS S;", kOption},
        {{Id::PingRepeatAction},
         "PING \"256.0.0.1\" REPEAT V STATUS S;",
         kOption,
         false,
         0,
         "",
         "",
         true},
        {{Id::PingPeriodAction}, "PING \"256.0.0.1\" PERIOD V STATUS S;", kOption},
        {{Id::PingTimeoutAction}, "PING \"256.0.0.1\" TIMEOUT V STATUS S;", kOption},
        {{Id::OdbcMaxlengthAction},
         "ODBC \"m\" CONNECT SOURCE \"FrelkLite\" MAXLENGTH V STATUS S; ODBC \"m\" DISCONNECT;",
         kOption},
        {{Id::OdbcMaxrowsAction}, maxRows.c_str(), kOption},
        {{Id::OdbcObjidAction}, objectId.c_str(), kOption},
        {{Id::BufferHashtableAction}, "BUFFER \"h\" OPEN HASHTABLE V STATUS S;", kOption},
        {{Id::BufferCacheAction}, "BUFFER \"h\" OPEN CACHE V STATUS S;", kOption},
        // The file holds 3,000 bytes; a MAXLENGTH of 0 is none.
        {.covers = {Id::BufferOffsetAction},
         .script = importOffset.c_str(),
         .reading = kOption,
         .observes = true,
         .absent = "3000",
         .shown = {{"-0", "3000"}, {"2E3", "1000"}, {"7", "2993"}}},
        {.covers = {Id::BufferMaxlengthAction},
         .script = importLength.c_str(),
         .reading = kOption,
         .observes = true,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        {{Id::SerWaitAction}, "SER \"%D\" USE WAIT V STATUS S; SER \"%D\" FREE;", kOptionInteger},
        {.covers = {Id::CommonFromAction},
         .script = kCommonFrom,
         .reading = kOption,
         .observes = true,
         .absent = "0",
         .shown = {{"-0", "0"}, {"2E3", "1"}, {"7", "0"}}},
        {.covers = {Id::CommonWidthAction},
         .script = kCommonWidth,
         .reading = kOption,
         .observes = true,
         .absent = "0",
         .shown = {{"-0", "0"}, {"2E3", "0"}, {"7", "1"}}},
        // Words of one byte: a line of at most WIDTH bytes ends before a blank.
        {.covers = {Id::ReformatWidthAction},
         .script = "LIST L = REPEAT(\"a \", 1500); REFORMAT L WIDTH V; R = LENGTH(L(1));",
         .reading = kOption,
         .observes = true,
         .absent = "59",
         .shown = {{"-0", "59"}, {"2E3", "1999"}, {"7", "5"}}},
        {.covers = {Id::AssignLengthAction},
         .script = "LIST L = SPLIT REPEAT(\"x\", 3000), LENGTH(V); R = LENGTH(L(1));",
         .reading = kOption,
         .observes = true,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        {.covers = {Id::AssignColumnLengthAction},
         .script = "LIST A = REPEAT(\"x\", 3000); LIST L = COLUMN A LENGTH(V); R = LENGTH(L(1));",
         .reading = kOption,
         .observes = true,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        {.covers = {Id::AssignGroupDecimalsAction},
         .script = "LIST A = \"a;1\"; LIST L = GROUP A SUM 2 DECIMALS V; R = L(1);",
         .reading = kOptionInteger,
         .observes = true,
         .controlValue = "1.0000000",
         .absent = "1",
         .shown = {{"-0", "1"}}},
        // The first line taken: the file's lines are their numbers.
        {.covers = {Id::ImportIntervalFromAction, Id::ImportIntervalToAction},
         .script = "IMPORT L FROM \"%D/numbered.txt\" INTERVAL V TO V STATUS S; R = L(1);",
         .reading = kOption,
         .observes = true,
         .absent = "1",
         .shown = {{"-0", "1"}}},
        // The found line with the EXTRACT - 1 lines after it, of nine.
        {.covers = {Id::ExamineExtractAction},
         .script = "LIST L = \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", \"i\";"
                   " EXAMINE LIST(L) FIND \"a\" INTO W EXTRACT V STATUS S; R = LINES(W);",
         .reading = kOption,
         .observes = true,
         .absent = "1",
         .shown = {{"-0", "1"}, {"2E3", "9"}}},
        {{Id::ExamineMaxAction}, "LIST L = \"a\"; EXAMINE LIST(L) MAX V STATUS S;", kOption},
        {{Id::ExamineLimitAction}, "LIST L = \"a\"; EXAMINE LIST(L) LIMIT V STATUS S;", kOption},
        {{Id::InputSelectLinesAction}, "INPUT EDIT E \"p\" LINES V;", kOption},
        // Words of one byte, lines of at least 30 bytes: WIDTH 41 gives 40.
        {.covers = {Id::DocWidthAction},
         .script = "DOC \"d\" ADD TEXT REPEAT(\"a \", 1500); DOC \"d\" SAVE ASCII VAR W WIDTH V"
                   " STATUS S; R = LENGTH(W(1));",
         .reading = kOption,
         .observes = true,
         .control = "41",
         .controlValue = "40",
         .absent = "250",
         .shown = {{"-0", "250"}, {"7", "30"}}},
        {{Id::ObjWidthAction}, "OBJ EDIT 0 DIALOG D WIDTH V STATUS S;", kOption},
        {{Id::ObjHeightAction}, "OBJ EDIT 0 DIALOG D HEIGHT V STATUS S;", kOption},
        {{Id::ObjSizeAction}, "OBJ EDIT 0 DIALOG D SIZE V STATUS S;", kOption},
        {{Id::HtmlLevelAction}, "HTML CREATE HEADLINE \"h\" LEVEL V STATUS S;", kOption},
        {{Id::XmlWidthAction}, "XML \"x\" DEFINE WIDTH V;", kOption},
        {{Id::TreeLevelAction}, "TREE \"t\" ADD \"x\" LEVEL V;", kOption},
        // The folder old holds files of the times 5 and 1000.
        {.covers = {Id::FindfileBeforeAction},
         .script = "FINDFILE F = \"%D/old\" BEFORE V; R = LINES(F);",
         .reading = kOptionSize,
         .observes = true,
         .controlValue = "1",
         .absent = "2",
         .shown = {{"-0", "2"}, {"2E3", "2"}, {"9.5E18", "2"}, {"7", "1"}}},
        {.covers = {Id::FindfileAfterAction},
         .script = "FINDFILE F = \"%D/old\" AFTER V; R = LINES(F);",
         .reading = kOptionSize,
         .observes = true,
         .controlValue = "1",
         .absent = "2",
         .shown = {{"-0", "2"}, {"2E3", "0"}, {"9.5E18", "0"}, {"7", "1"}}},
        {.covers = {Id::FileLinesAction},
         .script = "FILE \"h\" OPEN \"%D/numbered.txt\"; FILE \"h\" READ L LINES V STATUS S;"
                   " R = LINES(L); FILE \"h\" CLOSE;",
         .reading = kOption,
         .observes = true,
         .absent = "1",
         .shown = {{"-0", "1"}}},
        // Without a size the file is emptied; a size beyond it leaves its 3,000 bytes.
        {.covers = {Id::TruncateSizeAction},
         .script = "TRUNCATE \"%D/lines.txt\" SIZE V STATUS S; R = FILESIZEB(\"%D/lines.txt\");",
         .reading = kOptionSize,
         .observes = true,
         .absent = "0",
         .shown = {{"9.5E18", "3000"}}},
        {.covers = {Id::CutBeforeAction},
         .script = "LIST L = REPEAT(\"x\", 3000); CUT BEFORE V FROM L; R = LENGTH(L(1));",
         .reading = kOption,
         .observes = true,
         .absent = "3000",
         .shown = {{"-0", "3000"}, {"2E3", "1001"}, {"7", "2994"}}},
        {.covers = {Id::CutAfterAction},
         .script = "LIST L = REPEAT(\"x\", 3000); CUT AFTER V FROM L; R = LENGTH(L(1));",
         .reading = kOption,
         .observes = true,
         .absent = "3000"},
        {{Id::MergeOffsetAction},
         "LIST A = \"x\"; MERGE FROM VAR A TO VAR B KEYSTART V STATUS S;",
         kOption},
        {{Id::MergeLengthAction},
         "LIST A = \"x\"; MERGE FROM VAR A TO VAR B KEYLENGTH V STATUS S;",
         kOption},
        {{Id::SyncSlipAction}, "SYNC FROM \"%D/a\" TO \"%D/b\" SLIP V STATUS S;", kOption},
        // Functions that build a text of a given size.
        {{Id::SubstringAction, Id::SubstringLengthAction},
         "R = LENGTH(SUBSTR(\"\", 1, V));",
         kLanguage,
         true},
        {{Id::LeftAction}, "R = LENGTH(LEFT(\"\", V));", kLanguage, true},
        {{Id::RightAction}, "R = LENGTH(RIGHT(\"\", V));", kLanguage, true},
        {{Id::CenterAction}, "R = LENGTH(CENTER(\"\", V));", kLanguage, true},
        {{Id::RepeatAction}, "R = LENGTH(REPEAT(\"x\", V));", kLanguage, true},
        {{Id::ConcatAction, Id::ConcatLengthAction},
         "LIST L = \"x\"; W = CONCAT(L, LENGTH V);",
         kLanguage},
        {{Id::HexAction}, "W = HEX(1, V);", kLanguage, false, 1024},
    };
}

// The options of the grammar that take texts, not numbers: names, paths, patterns, separators,
// formats, field names, labels, passwords, markers and the expressions of their statements; the
// HTML sizes are attribute texts ("100%") and the object ids texts the object store reads.
constexpr const char* kTextOptions =
    "ExecDirectoryAction TimerAtWeekdaysAction ListenKeyAction SendToAction SnmpPoolAction "
    "SnmpIpaddrAction SnmpContextAction SnmpOidAction OdbcUserAction OdbcSourceAction "
    "OdbcPasswordAction OdbcSqlBufferAction OdbcSeparatorAction OdbcChangesepAction "
    "OdbcSqlNullAction OdbcPoolAction OdbcTagnameAction OdbcTagvalueAction OdbcCreatorAction "
    "OdbcQualifierAction OdbcTableAction OdbcTypeAction BufferFileAction BufferFormatAction "
    "BufferNumFormatAction BufferTranslateFromAction BufferTranslateToAction FtpUseridAction "
    "FtpPasswordAction FtpProxyAction FtpOnlyAction FtpSkipAction FtpIdfieldAction "
    "FtpNamefieldAction FtpSizefieldAction FtpUpdatedfieldAction FtpDirlabelAction "
    "FtpFilelabelAction FtpPoolAction FtpSetAction FtpToAction FtpFileAction ServiceFileAction "
    "ServiceBufferIdAction ServiceBufferFieldAction ServiceHostAction ServiceNameAction "
    "ServicePasswordAction NtServiceCommandAction NtServiceNameAction NtServiceUseridAction "
    "NtServiceDomainAction NtServicePasswordAction EventlogSrcAction WinHostValueAction "
    "MaskFileAction MaskLineAction MaskControlAction MaskSuffixAction MaskPrefixAction "
    "CommonUntilAction ReformatSeparatorAction ParseAnyAction ParseGetAction "
    "KeywordSeparatorAction ParmGroupAction ParmValueAction ParmFileAction ParmCommentAction "
    "ParmFormatAction AssignSeparatorAction AssignSuffixAction AssignPrefixAction "
    "AssignColumnFormatAction AssignColumnTimeformatAction AssignGroupSeparatorAction "
    "ExamineExpressionAction ExamineFindexpAction InputEditFileSuffixAction DocFileAction "
    "DocContentsAction DocLabelAction DocTitleAction DocFilenameAction ObjPoolAction "
    "ObjIntoExpAction ObjInAction ObjFieldNameAction ObjExpressionAction ObjValueAction "
    "ObjFileAction ObjWithAction ObjXmlIdAction ObjFdumpAction ObjFpasswordAction "
    "ObjFpoolAction ObjGroupAction ObjNameAction ObjIgnoreAction ObjFontAction ObjFrameAction "
    "ObjIdAction HtmlPoolAction HtmlTitleAction HtmlStyleAction HtmlAnchorAction HtmlTxtAction "
    "HtmlHrefAction HtmlBorderAction HtmlCellspacingAction HtmlCellpaddingAction "
    "HtmlBgcolorAction HtmlWidthAction HtmlHeightAction XmlIdAction XmlValueAction "
    "XmlTypeAction XmlKeymaskAction XmlComstartAction XmlComendAction ExternalExpressionAction "
    "ExternalGroupAction ExternalPasswordAction ExternalToAction FindfileOnlyExpAction "
    "FindfileOnlydirExpAction FindfileSkipExpAction FindfileSkipdirExpAction "
    "FindfileIdfieldAction FindfileNamefieldAction FindfileSizefieldAction "
    "FindfileUpdatedfieldAction FindfileDirlabelAction FindfileFilelabelAction "
    "FindfilePoolAction FindfileSetAction FindfileToAction FileSeparatorAction FileUntilAction "
    "FileWriteExprAction FiletranslateOutputAction RegistryClass2Action RegistryValueAction "
    "RegistryFormat2Action RegistryIntoBuffer1Action RegistryIntoBuffer2Action "
    "ForObjectsFieldAction ForObjectsValueAction ForWordsSeparatorAction PushOnAction "
    "PullFromAction ChangeInAction CopyStartAction CopyEndAction CopyKeepAction CopyDropAction "
    "MergeAnyAction MergeIdAction SyncFromAction SyncToAction SyncOnlyAction SyncIgnoreAction "
    "MailHostAction MailLoginAction MailReplyAction MailOrgAction MailXmailerAction "
    "MailToexpressionAction MailCcTextAction MailSubjectAction MailBodyexpressionAction "
    "MailCcexpressionAction MailNameAction UserparmNameAction UserparmDefaultAction "
    "Condquoted2Action GetquotedSeparatorAction GetquotedOnlyAction TimeFormAction "
    "MatchSeparatorAction TonameKeepAction TonameToAction LeadingExpressionAction "
    "LeadingRepeatAction FindSeparatorAction WordSeparatorAction ConcatSeparatorAction "
    "ConcatPrefixAction ConcatSuffixAction NumericOptAction GetparmGroupAction PrefixSepAction "
    "XmlTextNameAction HtmlLocPoolAction ObjNextFieldAction ObjNextValueAction";

// The lines 1 to 3000, each its number.
const std::string kNumberedLines = [] {
    std::string lines;
    for (int line = 1; line <= 3000; ++line) {
        lines += std::to_string(line) + "\n";
    }
    return lines;
}();

class StoredValueTable : public ::testing::Test {
protected:
    StoredValueTable() {
        setenv("FRELK_REGISTRY", (folder.Root() + "/registry").c_str(), 1);
        const std::string library =
            platform::ComponentLibrary::PathBesideProgram("FrelkAutomationTest");
        EXPECT_EQ(CallLibraryEntryPoint(library, "DllRegisterServer"), platform::S_OK);
    }
    ~StoredValueTable() override { unsetenv("FRELK_REGISTRY"); }

    // The outcome of the row's statements for the text: the refusal, "OK" or the statement's
    // other status, and the value kept.
    struct Outcome {
        std::string status;
        std::string value;
    };

    Outcome Run(const Row& row, const std::string& text) {
        folder.Write("lines.txt", std::string(3000, 'x'));
        folder.Write("numbered.txt", kNumberedLines);
        for (const auto& [name, time] : {std::pair{"old/a", 5}, std::pair{"old/b", 1000}}) {
            const timeval times[2] = {{time, 0}, {time, 0}};
            utimes(folder.Write(name, "x").c_str(), times);
        }
        std::string script = "S = \"OK\"; R = \"\"; V = \"" + text + "\"; " + row.script;
        for (size_t at = script.find("%D"); at != std::string::npos; at = script.find("%D")) {
            script.replace(at, 2, folder.Root());
        }
        if (interpreter.Run(script.c_str()) != 0) {
            return {interpreter.message.GetText(), ""};
        }
        return {interpreter.Variable("S").GetText().GetText(),
                interpreter.Variable("R").GetText().GetText()};
    }

    TempDirectory folder;
    InterpreterCoreScript interpreter;
};

TEST_F(StoredValueTable, EveryTextIsKeptExactlyOrRefused) {
    for (const Row& row : Rows()) {
        const std::string name = ActionClassRowOf(row.covers.front()).identifier;
        for (size_t column = 0; column < kTexts.size(); ++column) {
            const char* expected = kExpected[column][row.reading];
            const bool refuse = expected == kRefused ||
                                (row.reading == kLanguage && std::stoll(expected) > row.largest);
            if (row.refusalsOnly && !refuse) {
                continue;
            }
            const Outcome outcome = Run(row, kTexts[column]);
            const std::string what = name + " \"" + kTexts[column] + "\": " + outcome.status;
            EXPECT_EQ(IsRefusal(outcome.status), refuse) << what << "\n" << row.script;
            if (!refuse && row.observes) {
                EXPECT_EQ(outcome.value, ShownValue(row, kTexts[column], expected)) << what;
            }
        }
        if (row.refusalsOnly) {
            continue;
        }
        const Outcome control = Run(row, row.control);
        EXPECT_FALSE(IsRefusal(control.status)) << name << " " << control.status;
        if (row.observes) {
            EXPECT_EQ(control.value, ShownValue(row, row.control, row.controlValue)) << name;
        }
    }
}

// Every option of the grammar that takes a text is in the table or named as one that takes a
// text; so is every statement or function a row names.
TEST(StoredValueTableRows, EveryOptionOfTheGrammarIsClassified) {
    std::set<std::string> covered;
    for (const Row& row : Rows()) {
        for (const Id id : row.covers) {
            covered.insert(ActionClassRowOf(id).identifier);
        }
    }
    std::istringstream words(kTextOptions);
    std::set<std::string> texts;
    for (std::string word; words >> word;) {
        EXPECT_EQ(covered.count(word), 0u) << word << " is a row and a text option";
        texts.insert(word);
    }
    for (const ActionClassRow& row : ActionClassRows()) {
        if (row.kind != ActionKind::kText) {
            continue;
        }
        EXPECT_TRUE(covered.count(row.identifier) != 0 || texts.count(row.identifier) != 0)
            << row.identifier
            << ": an option of the grammar that is neither a row of the table nor "
            << "named among the options that take texts";
    }
}

}  // namespace
