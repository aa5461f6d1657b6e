#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/InterpreterCoreScript.h"
#include "engine/Language.h"
#include "engine/ProgramEnvironment.h"
#include "foundation/DebugTracer.h"
#include "language/grammar/GrammarTables.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "support/ClassesRoot.h"
#include "support/TempDirectory.h"
#include "system/TreeDefinition.h"

// One table of texts meets every statement, option and function that stores a value or sizes
// one: each either keeps the exact value the text is or refuses it, never a different value
// with OK. Each row reads back the value its statement took from a text it accepts: from what
// the script can show, else from the trace line the statement writes as it hands the value on,
// the port of the test's own peer it reached or the tree it built. The statement options are
// taken from the grammar's table of action classes, so that a new option is not missed: each is
// a row here or is named among the options that take texts.
namespace {

using Id = ActionClassId;

// The texts, in the order of the columns of kExpected.
constexpr std::array<const char*, 20> kTexts = {
    "abc",        "",           " ",        "12abc",      "1,000",    "0x10",  "1.5",
    "-0",         "1e-5",       "2E3",      "9.5E18",     "1E400",    "nan",   "inf",
    "2024-02-30", "2024-13-01", "25:00:00", "31.12.2024", "-0:30:00", " 1200 "};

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
    /*  1200      */ {"1200", "1200", "1200", "1200", "1200", kRefused, "1200"},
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

// Where a row reads the value its statement took, when the script cannot show it in R.
struct Taken {
    enum Source {
        // R.
        kVariable,
        // A trace line the statement writes as it hands the value on, in the category: the
        // number after the mark, past that many commas.
        kTrace,
        // The port of the test's own peer that the statement reached; "" for none.
        kPeer,
        // The level of the first entry of the tree "t".
        kTreeLevel,
    };
    Source source = kVariable;
    uint32_t category = 0;
    const char* mark = nullptr;
    int commas = 0;
};

constexpr Taken Traced(uint32_t category, const char* mark, int commas = 0) {
    return {Taken::kTrace, category, mark, commas};
}

struct Row {
    std::vector<Id> covers;
    // The statements, run after V is set to the text and S to "OK": S receives the outcome
    // (STATUS) where the statement has one, R the value kept where the script can show it.
    // %D stands for a folder of the test's own, %H for the loopback address of its peers.
    const char* script;
    Reading reading;
    // The largest value the row takes, where it has one: a larger one is refused.
    std::optional<int64_t> largest = std::nullopt;
    // A text the row must take, and the value it then shows in R.
    const char* control = "7";
    const char* controlValue = "7";
    // Where the row shows what the statement did with the value: what it shows without the
    // option (its text "") and, where it does not show the value itself, what it shows for a
    // text.
    const char* absent = "";
    std::vector<std::pair<const char*, const char*>> shown = {};
    // The least value the row shows, for a function that builds at least that much: the value
    // of a text below it shows as it.
    int64_t least = std::numeric_limits<int64_t>::min();
    Taken taken = {};
    // The run ends once the trace line is written: going on with the value would take minutes.
    bool endsOnceTraced = false;
};

// What the row shows after it took the text that the reading keeps as the value ("" for an
// option not given).
std::string ShownValue(const Row& row, const char* text, const char* value) {
    for (const auto& [given, holds] : row.shown) {
        if (std::string(given) == text) {
            return holds;
        }
    }
    if (*value == '\0') {
        return row.absent;
    }
    if (row.least != std::numeric_limits<int64_t>::min() && std::stoll(value) < row.least) {
        return std::to_string(row.least);
    }
    return value;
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
// Two lines that differ in byte 1500 alone: a key of up to 1499 bytes is common to both.
constexpr const char* kCommonWidth =
    "LIST A = REPEAT(\"x\", 1499) & \"p\"; LIST B = REPEAT(\"x\", 1499) & \"q\";"
    " COMMON A B IN C WIDTH V; R = LINES(C);";
constexpr const char* kCom = "COM \"X\" CONNECT \"FrelkAutomationTest.Calculator\";";
// The objects up to the id 2000, none of them below another.
constexpr const char* kObjects = "WHILE X < 2000; OBJ CREATE X POOL \"q\"; WEND;";
// The ports the test's peers listen on: those of "2E3" and " 1200 ", and the control of the rows
// with a port.
constexpr std::array<int, 3> kPeerPorts = {2000, 1200, 2100};
constexpr const char* kPortControl = "2100";

std::string Join(const char* a, const char* b, const char* c = "") {
    return std::string(a) + b + c;
}

// The statements that give the variables A to E a line of 2020 bytes "x" each, B to E with a "y"
// at their mark, and merge them with the key option V into R's count of lines of distinct keys.
std::string MergedKeys(std::array<int, 4> marks, const char* option) {
    std::string script = "LIST A = REPEAT(\"x\", 2020);";
    char name = 'A';
    for (const int mark : marks) {
        script += std::string("LIST ") + ++name + " = REPEAT(\"x\", " + std::to_string(mark - 1) +
                  ") & \"y\" & REPEAT(\"x\", " + std::to_string(2020 - mark) + ");";
    }
    return script + "MERGE FROM VAR A, VAR B, VAR C, VAR D, VAR E TO VAR M " + option +
           " V NODUPLICATE STATUS S; R = LINES(M);";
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
    // 2,500 rows.
    static const std::string maxRows =
        Join(kOdbc,
             "ODBC \"db\" SQL \"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
             " WHERE i < 2500) SELECT i FROM n\";"
             "ODBC \"db\" FETCH W ALL MAXROWS V STATUS S; R = LINES(W);");
    static const std::string objectId =
        Join(kObjects, kOdbc,
             "ODBC \"db\" SQL \"SELECT 'k' AS a\"; ODBC \"db\" FETCH OBJ ID V POOL \"r\" STATUS S;"
             " OBJ FIND F FIELD \"A\" VALUE \"k\"; R = OBJPARENT(F);");
    static const std::string comLong =
        Join(kCom,
             "COM \"X\" SET \"Number\" TO LONG V STATUS S; COM \"X\" GET LONG R FROM "
             "\"Number\";");
    static const std::string comFloat =
        Join(kCom,
             "COM \"X\" SET \"Ratio\" TO FLOAT V STATUS S; COM \"X\" GET FLOAT R FROM "
             "\"Ratio\";");
    static const std::string comTime = Join(
        kCom, "COM \"X\" SET \"Ratio\" TO TIME V STATUS S; COM \"X\" GET TIME R FROM \"Ratio\";");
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
    static const std::string snmpIn =
        Join(kObjects, "SNMP INIT AGENT A IN V STATUS S; R = OBJPARENT(A);");
    // Keys of ten bytes from KEYSTART: 1 takes the "y" at 1, 1200 the two at 1205 and 1209,
    // 2000 the one at 2009.
    static const std::string keyStart = MergedKeys({1, 1205, 1209, 2009}, "KEYSTART");
    // Keys from the first byte: 10 bytes take no "y", 1200 those at 11 and 1200, 2000 also the
    // one at 2000.
    static const std::string keyLength = MergedKeys({11, 1200, 2000, 2020}, "KEYLENGTH");
    // The port of the current instance, which a link of its own may not reach: each peer port
    // is tried.
    static const std::string externalPort =
        "EXTERNAL PORT V; FOR P IN \"2000\", \"1200\", \"2100\"; EXTERNAL LINK \"l\" CONNECT"
        " \"%H\" PORT P STATUS T; IF T = \"Cannot proform external link to current instance\""
        " THEN R = P; NEXT;";
    return {
        // Stored values, read back.
        {.covers = {Id::BufferSetFieldAction},
         .script = integerField.c_str(),
         .reading = kStoredInteger},
        {.covers = {Id::BufferSetFieldAction},
         .script = hugeField.c_str(),
         .reading = kStoredInteger},
        {.covers = {Id::BufferSetFieldAction},
         .script = floatField.c_str(),
         .reading = kReal,
         .control = "7.5",
         .controlValue = "7.5"},
        {.covers = {Id::BufferSetFieldAction},
         .script = dateField.c_str(),
         .reading = kDateTime,
         .control = "2024-02-29",
         .controlValue = "2024-02-29"},
        {.covers = {Id::BufferSetFieldAction},
         .script = timeField.c_str(),
         .reading = kDateTime,
         .control = "23:59:59",
         .controlValue = "23:59:59"},
        {.covers = {Id::BufferSetFieldAction},
         .script = stampField.c_str(),
         .reading = kDateTime,
         .control = "2024-02-29 23:59:59",
         .controlValue = "2024-02-29-23:59:59.000000000"},
        {.covers = {Id::BufferSetBufferidAction},
         .script = "BUFFER \"b\" OPEN; BUFFER \"b\" SET BUFFERID TO V STATUS S; R = "
                   "BUFFERID(\"b\");",
         .reading = kStoredInteger},
        {.covers = {Id::OdbcSqlValueAction, Id::OdbcIntegerAction},
         .script = valueInteger.c_str(),
         .reading = kStoredInteger},
        // A whole number of a FLOAT column comes back with its point.
        {.covers = {Id::OdbcFloatAction},
         .script = valueFloat.c_str(),
         .reading = kReal,
         .control = "7.5",
         .controlValue = "7.5",
         .shown = {{"-0", "0."},
                   {"2E3", "2000."},
                   {"9.5E18", "9500000000000000000."},
                   {" 1200 ", "1200."}}},
        {.covers = {Id::OdbcDateAction},
         .script = valueDate.c_str(),
         .reading = kDateTime,
         .control = "2024-02-29",
         .controlValue = "2024-02-29"},
        {.covers = {Id::OdbcTimeAction},
         .script = valueTime.c_str(),
         .reading = kDateTime,
         .control = "23:59:59",
         .controlValue = "23:59:59"},
        {.covers = {Id::OdbcTimestampAction},
         .script = valueStamp.c_str(),
         .reading = kDateTime,
         .control = "2024-02-29 23:59:59",
         .controlValue = "2024-02-29-23:59:59.000000000"},
        {.covers = {Id::RegistrySetAction, Id::RegistryFromExpressionAction},
         .script = "REGISTRY SET \"HKEY_CURRENT_USER\\Software\\Kept\" VALUE \"d\" FORMAT "
                   "\"DWORD\" FROM V STATUS S; REGISTRY GET "
                   "\"HKEY_CURRENT_USER\\Software\\Kept\" VALUE \"d\" INTO R;",
         .reading = kStoredInteger},
        {.covers = {Id::ComSetAction, Id::ComSetComTextAction, Id::ComArgLongAction},
         .script = comLong.c_str(),
         .reading = kStoredInteger},
        {.covers = {Id::ComArgFloatAction},
         .script = comFloat.c_str(),
         .reading = kReal,
         .control = "7.5",
         .controlValue = "7.5"},
        // Seconds since 1970, read back as a time.
        {.covers = {Id::ComArgTimeAction}, .script = comTime.c_str(), .reading = kStoredInteger},
        // Without a time, or with 0, the record is stamped now.
        {.covers = {Id::CachePutTimeAction},
         .script = "CACHE \"%D/cache\" CLEAR; CACHE \"%D/cache\" PUT \"x\" TIME V STATUS S; CACHE "
                   "\"%D/cache\" GET W TIME T;"
                   " R = T; IF T > 1000000000 THEN R = \"now\";",
         .reading = kOption,
         .absent = "now",
         .shown = {{"-0", "now"}}},
        // Options.
        {.covers = {Id::TimerAtEveryAction},
         .script = timerEvery.c_str(),
         .reading = kOption,
         .absent = "0"},
        // The timer's event is traced with its time, UNTIL, days, period, SKIP and LATE.
        {.covers = {Id::TimerAtLateAction},
         .script = timerLate.c_str(),
         .reading = kOption,
         .absent = "0",
         .taken = Traced(DebugTracer::kTimers, "InternalTimerEvent(", 5)},
        {.covers = {Id::TimerAtUntilAction},
         .script = timerUntil.c_str(),
         .reading = kOption,
         .absent = "0",
         .taken = Traced(DebugTracer::kTimers, "InternalTimerEvent(", 1)},
        // Without a port, or with 0, the statements go to their standard ports, where the test
        // has no peer.
        {.covers = {Id::ListenPortAction},
         .script = "SEND \"x\" TO \"%H\" PORT V STATUS S;",
         .reading = kOption,
         .control = kPortControl,
         .controlValue = kPortControl,
         .shown = {{"-0", ""}},
         .taken = {Taken::kPeer}},
        {.covers = {Id::FtpPortAction},
         .script = "FTP \"f\" CONNECT \"%H\" PORT V STATUS S;",
         .reading = kOption,
         .control = kPortControl,
         .controlValue = kPortControl,
         .shown = {{"-0", ""}},
         .taken = {Taken::kPeer}},
        {.covers = {Id::ServicePortAction},
         .script = "SERVICE CALL HOST \"%H\" PORT V TIMEOUT 1 STATUS S;",
         .reading = kOption,
         .control = kPortControl,
         .controlValue = kPortControl,
         .shown = {{"-0", ""}},
         .taken = {Taken::kPeer}},
        // The standard timeout is 15 seconds.
        {.covers = {Id::ServiceTimeoutAction},
         .script = "SERVICE CALL HOST \"%H\" TIMEOUT V STATUS S;",
         .reading = kOption,
         .absent = "15",
         .shown = {{"-0", "15"}},
         .taken = Traced(DebugTracer::kCancelAndService, "PrepareControl(", 2)},
        {.covers = {Id::ExternalPortAction},
         .script = "EXTERNAL LINK \"l\" CONNECT \"%H\" PORT V STATUS S;",
         .reading = kOption,
         .control = kPortControl,
         .controlValue = kPortControl,
         .shown = {{"-0", ""}},
         .taken = {Taken::kPeer}},
        {.covers = {Id::ExternalReconnectAction},
         .script = "EXTERNAL LINK \"l\" CONNECT \"%H\" RECONNECT V STATUS S;",
         .reading = kOption,
         .absent = "0",
         .taken = Traced(DebugTracer::kNetwork, "LinkConnect(", 3)},
        // The port a link to this instance is refused on.
        {.covers = {Id::ExternalPortoptAction},
         .script = externalPort.c_str(),
         .reading = kOption,
         .control = kPortControl,
         .controlValue = kPortControl,
         .shown = {{"-0", ""}}},
        {.covers = {Id::MailPortAction},
         .script = "MAIL SERVER \"%H\" PORT V; MAIL TO \"a@b.example\" LETTER \"x\" STATUS T;",
         .reading = kOption,
         .control = kPortControl,
         .controlValue = kPortControl,
         .shown = {{"-0", ""}},
         .taken = {Taken::kPeer}},
        // Objects up to 2000 exist: the agent is made below the one IN names.
        {.covers = {Id::SnmpInAction}, .script = snmpIn.c_str(), .reading = kOption, .absent = "0"},
        // An agent keeps a timeout and a retry count other than 0 as fields.
        {.covers = {Id::SnmpTimeoutAction},
         .script = "SNMP INIT AGENT A TIMEOUT V STATUS S; R = OBJFIELD(A, \"TIMEOUT\");",
         .reading = kOption,
         .shown = {{"-0", ""}}},
        {.covers = {Id::SnmpRetryAction},
         .script = "SNMP INIT AGENT A RETRY V STATUS S; R = OBJFIELD(A, \"RETRY\");",
         .reading = kOption,
         .shown = {{"-0", ""}}},
        {.covers = {Id::SnmpMaxAction},
         .script = "SNMP WALK 0 PREFIX \"1\" MAX V STATUS S;",
         .reading = kOption,
         .absent = "0",
         .taken = Traced(DebugTracer::kNetwork, "Walk(", 2)},
        // Echoes are traced with their host, count, seconds between them and milliseconds of
        // waiting for each; without a number, or with 0, 1, 1 and 10,000.
        {.covers = {Id::PingRepeatAction},
         .script = "PING \"256.0.0.1\" REPEAT V STATUS S;",
         .reading = kOption,
         .absent = "1",
         .shown = {{"-0", "1"}},
         .taken = Traced(DebugTracer::kNetwork, "PingService Run(", 1),
         .endsOnceTraced = true},
        {.covers = {Id::PingPeriodAction},
         .script = "PING \"256.0.0.1\" PERIOD V STATUS S;",
         .reading = kOption,
         .absent = "1",
         .shown = {{"-0", "1"}},
         .taken = Traced(DebugTracer::kNetwork, "PingService Run(", 2)},
        {.covers = {Id::PingTimeoutAction},
         .script = "PING \"256.0.0.1\" TIMEOUT V STATUS S;",
         .reading = kOption,
         .absent = "10000",
         .shown = {{"-0", "10000"}},
         .taken = Traced(DebugTracer::kNetwork, "PingService Run(", 3)},
        // The longest value a connection reads, 32,000 bytes without a number.
        {.covers = {Id::OdbcMaxlengthAction},
         .script = "ODBC \"m\" CONNECT SOURCE \"FrelkLite\" MAXLENGTH V STATUS S; ODBC \"m\" "
                   "DISCONNECT;",
         .reading = kOption,
         .absent = "32000",
         .shown = {{"-0", "32000"}},
         .taken = Traced(DebugTracer::kOdbc, "maxlength=")},
        {.covers = {Id::OdbcMaxrowsAction},
         .script = maxRows.c_str(),
         .reading = kOption,
         .absent = "2500",
         .shown = {{"-0", "2500"}}},
        {.covers = {Id::OdbcObjidAction},
         .script = objectId.c_str(),
         .reading = kOption,
         .absent = "0"},
        // A table of 1,000 slots without a number, of at least 10.
        {.covers = {Id::BufferHashtableAction},
         .script = "BUFFER \"h\" OPEN HASHTABLE V STATUS S; BUFFER \"h\" INFO SLOTS R;",
         .reading = kOption,
         .controlValue = "10",
         .absent = "1000",
         .shown = {{"-0", "1000"}}},
        // Kilobytes, shown in bytes; without a number 100,000 bytes.
        {.covers = {Id::BufferCacheAction},
         .script = "BUFFER \"h\" OPEN CACHE V STATUS S; BUFFER \"h\" INFO MAXCACHE R;",
         .reading = kOption,
         .controlValue = "7168",
         .absent = "100000",
         .shown = {{"-0", "100000"}, {"2E3", "2048000"}, {" 1200 ", "1228800"}}},
        // The file holds 3,000 bytes; a MAXLENGTH of 0 is none.
        {.covers = {Id::BufferOffsetAction},
         .script = importOffset.c_str(),
         .reading = kOption,
         .absent = "3000",
         .shown = {{"-0", "3000"}, {"2E3", "1000"}, {" 1200 ", "1800"}, {"7", "2993"}}},
        {.covers = {Id::BufferMaxlengthAction},
         .script = importLength.c_str(),
         .reading = kOption,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        // The milliseconds a USE waits at most: without WAIT, or with 0, no limit.
        {.covers = {Id::SerWaitAction},
         .script = "SER \"%D\" USE WAIT V STATUS S; SER \"%D\" FREE;",
         .reading = kOptionInteger,
         .controlValue = "7000",
         .absent = "4294967295",
         .shown = {{"-0", "4294967295"}, {" 1200 ", "1200000"}},
         .taken = Traced(DebugTracer::kEngineRun, "SerializationObjects Use(", 1)},
        {.covers = {Id::CommonFromAction},
         .script = kCommonFrom,
         .reading = kOption,
         .absent = "0",
         .shown = {{"-0", "0"}, {"2E3", "1"}, {" 1200 ", "1"}, {"7", "0"}}},
        {.covers = {Id::CommonWidthAction},
         .script = kCommonWidth,
         .reading = kOption,
         .absent = "0",
         .shown = {{"-0", "0"}, {"2E3", "0"}, {" 1200 ", "1"}, {"7", "1"}}},
        // Words of one byte: a line of at most WIDTH bytes ends before a blank.
        {.covers = {Id::ReformatWidthAction},
         .script = "LIST L = REPEAT(\"a \", 1500); REFORMAT L WIDTH V; R = LENGTH(L(1));",
         .reading = kOption,
         .absent = "59",
         .shown = {{"-0", "59"}, {"2E3", "1999"}, {" 1200 ", "1199"}, {"7", "5"}}},
        {.covers = {Id::AssignLengthAction},
         .script = "LIST L = SPLIT REPEAT(\"x\", 3000), LENGTH(V); R = LENGTH(L(1));",
         .reading = kOption,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        {.covers = {Id::AssignColumnLengthAction},
         .script = "LIST A = REPEAT(\"x\", 3000); LIST L = COLUMN A LENGTH(V); R = LENGTH(L(1));",
         .reading = kOption,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        // At most 30 places: the control has the blanks around it that " 1200 " brings to the
        // other rows.
        {.covers = {Id::AssignGroupDecimalsAction},
         .script = "LIST A = \"a;1\"; LIST L = GROUP A SUM 2 DECIMALS V; R = L(1);",
         .reading = kOptionInteger,
         .largest = 30,
         .control = " 7 ",
         .controlValue = "1.0000000",
         .absent = "1",
         .shown = {{"-0", "1"}}},
        // The first line taken: the file's lines are their numbers.
        {.covers = {Id::ImportIntervalFromAction, Id::ImportIntervalToAction},
         .script = "IMPORT L FROM \"%D/numbered.txt\" INTERVAL V TO V STATUS S; R = L(1);",
         .reading = kOption,
         .absent = "1",
         .shown = {{"-0", "1"}}},
        // The found line with the EXTRACT - 1 lines after it, of nine.
        {.covers = {Id::ExamineExtractAction},
         .script = "LIST L = \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", \"i\";"
                   " EXAMINE LIST(L) FIND \"a\" INTO W EXTRACT V STATUS S; R = LINES(W);",
         .reading = kOption,
         .absent = "1",
         .shown = {{"-0", "1"}, {"2E3", "9"}, {" 1200 ", "9"}}},
        // Every one of the file's 3,000 lines matches.
        {.covers = {Id::ExamineMaxAction},
         .script = "EXAMINE \"%D/numbered.txt\" FIND \"*\" COUNT R MAX V STATUS S;",
         .reading = kOption,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        {.covers = {Id::ExamineLimitAction},
         .script = "EXAMINE \"%D/numbered.txt\" FIND \"*\" COUNT R LIMIT V STATUS S;",
         .reading = kOption,
         .absent = "3000",
         .shown = {{"-0", "3000"}}},
        // A field of several lines from 2 on: its prompt, whether it has several and how many.
        {.covers = {Id::InputSelectLinesAction},
         .script = "INPUT EDIT E \"p\" LINES V;",
         .reading = kOption,
         .absent = "0",
         .taken = Traced(DebugTracer::kEngineRun, "InputWindow AddField(", 2)},
        // Words of one byte, lines of at least 30 bytes: WIDTH 41 gives 40.
        {.covers = {Id::DocWidthAction},
         .script = "DOC \"d\" ADD TEXT REPEAT(\"a \", 1500); DOC \"d\" SAVE ASCII VAR W WIDTH V"
                   " STATUS S; R = LENGTH(W(1));",
         .reading = kOption,
         .control = "41",
         .controlValue = "40",
         .absent = "250",
         .shown = {{"-0", "250"}, {"7", "30"}}},
        // The editor's settings, traced in every mode: its width in characters (80 without a
        // number, at least 10), its height in tens of lines (at least 1), its font and the font's
        // size in tenths of a point (90 without a number or below 10).
        {.covers = {Id::ObjWidthAction},
         .script = "OBJ EDIT 0 DIALOG D WIDTH V STATUS S;",
         .reading = kOption,
         .controlValue = "10",
         .absent = "80",
         .shown = {{"-0", "80"}},
         .taken = Traced(DebugTracer::kEngineRun, "ObjEditAction Settings(", 0)},
        {.covers = {Id::ObjHeightAction},
         .script = "OBJ EDIT 0 DIALOG D HEIGHT V STATUS S;",
         .reading = kOption,
         .absent = "1",
         .shown = {{"-0", "1"}},
         .taken = Traced(DebugTracer::kEngineRun, "ObjEditAction Settings(", 1)},
        {.covers = {Id::ObjSizeAction},
         .script = "OBJ EDIT 0 DIALOG D SIZE V STATUS S;",
         .reading = kOption,
         .controlValue = "90",
         .absent = "90",
         .shown = {{"-0", "90"}},
         .taken = Traced(DebugTracer::kEngineRun, "ObjEditAction Settings(", 3)},
        // The headline's tag: levels 1 to 9, the page's own level (1) without one.
        {.covers = {Id::HtmlLevelAction},
         .script = "XML \"page\" DEFINE HTML; HTML CREATE HEADLINE \"h\" LEVEL V STATUS S;"
                   " OBJ SAVE POOL \"html\" IN VAR W XML \"page\"; R = W(8);",
         .reading = kOption,
         .controlValue = "<H7>",
         .absent = "<H1>",
         .shown = {{"-0", "<H1>"}, {"2E3", "<H9>"}, {" 1200 ", "<H9>"}}},
        // The length of the element's first line: a line ends at the first attribute that
        // starts at WIDTH or later.
        {.covers = {Id::XmlWidthAction},
         .script = "XML \"x\" DEFINE; OBJ LOAD POOL \"w\" FROM FILE \"%D/wide.xml\" XML \"x\";"
                   " XML \"x\" DEFINE WIDTH V; OBJ SAVE POOL \"w\" IN VAR W XML \"x\";"
                   " R = LENGTH(W(2));",
         .reading = kOption,
         .controlValue = "9",
         .absent = "2595",
         .shown = {{"-0", "2595"}, {" 1200 ", "1208"}}},
        {.covers = {Id::TreeLevelAction},
         .script = "TREE \"t\" ADD \"x\" LEVEL V;",
         .reading = kOption,
         .absent = "0",
         .taken = {Taken::kTreeLevel}},
        // The folder old holds files of the times 5 and 1500.
        {.covers = {Id::FindfileBeforeAction},
         .script = "FINDFILE F = \"%D/old\" BEFORE V; R = LINES(F);",
         .reading = kOptionSize,
         .controlValue = "1",
         .absent = "2",
         .shown = {{"-0", "2"}, {"2E3", "2"}, {"9.5E18", "2"}, {" 1200 ", "1"}, {"7", "1"}}},
        {.covers = {Id::FindfileAfterAction},
         .script = "FINDFILE F = \"%D/old\" AFTER V; R = LINES(F);",
         .reading = kOptionSize,
         .controlValue = "1",
         .absent = "2",
         .shown = {{"-0", "2"}, {"2E3", "0"}, {"9.5E18", "0"}, {" 1200 ", "1"}, {"7", "1"}}},
        {.covers = {Id::FileLinesAction},
         .script = "FILE \"h\" OPEN \"%D/numbered.txt\"; FILE \"h\" READ L LINES V STATUS S;"
                   " R = LINES(L); FILE \"h\" CLOSE;",
         .reading = kOption,
         .absent = "1",
         .shown = {{"-0", "1"}}},
        // Without a size the file is emptied; a size beyond it leaves its 3,000 bytes.
        {.covers = {Id::TruncateSizeAction},
         .script = "TRUNCATE \"%D/lines.txt\" SIZE V STATUS S; R = FILESIZEB(\"%D/lines.txt\");",
         .reading = kOptionSize,
         .absent = "0",
         .shown = {{"9.5E18", "3000"}}},
        {.covers = {Id::CutBeforeAction},
         .script = "LIST L = REPEAT(\"x\", 3000); CUT BEFORE V FROM L; R = LENGTH(L(1));",
         .reading = kOption,
         .absent = "3000",
         .shown = {{"-0", "3000"}, {"2E3", "1001"}, {" 1200 ", "1801"}, {"7", "2994"}}},
        {.covers = {Id::CutAfterAction},
         .script = "LIST L = REPEAT(\"x\", 3000); CUT AFTER V FROM L; R = LENGTH(L(1));",
         .reading = kOption,
         .absent = "3000"},
        // The lines of distinct keys among five.
        {.covers = {Id::MergeOffsetAction},
         .script = keyStart.c_str(),
         .reading = kOption,
         .controlValue = "1",
         .absent = "2",
         .shown = {{"-0", "2"}, {"2E3", "2"}, {" 1200 ", "3"}}},
        {.covers = {Id::MergeLengthAction},
         .script = keyLength.c_str(),
         .reading = kOption,
         .controlValue = "1",
         .absent = "1",
         .shown = {{"-0", "1"}, {"2E3", "4"}, {" 1200 ", "3"}}},
        // The source's files are newer than the target's by 1, 8, 1201 and 2001 seconds:
        // those beyond the slip are copied.
        {.covers = {Id::SyncSlipAction},
         .script = "SYNC FROM \"%D/a\" TO \"%D/b\" SLIP V COPIED C STATUS S; R = LINES(C);",
         .reading = kOption,
         .controlValue = "3",
         .absent = "4",
         .shown = {{"-0", "4"}, {"2E3", "1"}, {" 1200 ", "2"}}},
        // Functions that build a text of a given size.
        {.covers = {Id::SubstringAction, Id::SubstringLengthAction},
         .script = "R = LENGTH(SUBSTR(\"\", 1, V));",
         .reading = kLanguage,
         .largest = 2147483599},
        {.covers = {Id::LeftAction},
         .script = "R = LENGTH(LEFT(\"\", V));",
         .reading = kLanguage,
         .largest = 2147483599},
        {.covers = {Id::RightAction},
         .script = "R = LENGTH(RIGHT(\"\", V));",
         .reading = kLanguage,
         .largest = 2147483599},
        {.covers = {Id::CenterAction},
         .script = "R = LENGTH(CENTER(\"\", V));",
         .reading = kLanguage,
         .largest = 2147483599},
        {.covers = {Id::RepeatAction},
         .script = "R = LENGTH(REPEAT(\"x\", V));",
         .reading = kLanguage,
         .largest = 2147483599},
        // The line is padded to the length, and never cut below itself.
        {.covers = {Id::ConcatAction, Id::ConcatLengthAction},
         .script = "LIST L = \"x\"; R = LENGTH(CONCAT(L, LENGTH V));",
         .reading = kLanguage,
         .largest = 2147483599,
         .least = 1},
        // At least one digit.
        {.covers = {Id::HexAction},
         .script = "R = LENGTH(HEX(1, V));",
         .reading = kLanguage,
         .largest = 1024,
         .least = 1},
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

// A file of the test's folder that a row's script may name, with its contents and its time (0:
// now). A script that names a folder names each file in it.
struct FixtureFile {
    const char* path;
    std::string contents;
    time_t time = 0;
};

// The lines 1 to 3000, each its number.
std::string NumberedLines() {
    std::string lines;
    for (int line = 1; line <= 3000; ++line) {
        lines += std::to_string(line) + "\n";
    }
    return lines;
}

// An element with the attributes a1 to a300, each "v", on one line of 2,595 bytes.
std::string WideElement() {
    std::string element = "<t";
    for (int attribute = 1; attribute <= 300; ++attribute) {
        element += " a" + std::to_string(attribute) + "=\"v\"";
    }
    return element + "/>\n";
}

// The folder old holds files of the times 5 and 1500; the files of the folder a are newer than
// those of b by 1, 8, 1201 and 2001 seconds.
const std::vector<FixtureFile> kFixtureFiles = {
    {"lines.txt", std::string(3000, 'x')},
    {"numbered.txt", NumberedLines()},
    {"wide.xml", WideElement()},
    {"old/a", "x", 5},
    {"old/b", "x", 1500},
    {"a/1", "x", 100000},
    {"b/1", "x", 99999},
    {"a/8", "x", 100000},
    {"b/8", "x", 99992},
    {"a/1201", "x", 100000},
    {"b/1201", "x", 98799},
    {"a/2001", "x", 100000},
    {"b/2001", "x", 97999},
};

// A loopback address of this process's own, so that its peers' ports are free of every other
// process's.
std::string OwnLoopbackAddress() {
    const auto process = static_cast<uint32_t>(getpid());
    return "127." + std::to_string(1 + ((process >> 16) & 0xFF)) + "." +
           std::to_string((process >> 8) & 0xFF) + "." + std::to_string(process & 0xFF);
}

// Listens on the peer ports of the address and takes every connection, closing it at once, so
// that the statement that made it fails without waiting; tells the port it last came to.
class LoopbackPeers {
public:
    explicit LoopbackPeers(const std::string& address) {
        for (const int port : kPeerPorts) {
            const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int reuse = 1;
            setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
            sockaddr_in place{};
            place.sin_family = AF_INET;
            place.sin_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET, address.c_str(), &place.sin_addr);
            EXPECT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&place), sizeof place), 0)
                << address << ":" << port << " " << std::strerror(errno);
            EXPECT_EQ(listen(descriptor, 4), 0);
            listeners.push_back({descriptor, POLLIN, 0});
        }
        EXPECT_EQ(pipe2(wake, O_CLOEXEC), 0);
        listeners.push_back({wake[0], POLLIN, 0});
        taker = std::thread([this] { Take(); });
    }
    ~LoopbackPeers() {
        close(wake[1]);
        taker.join();
        for (const pollfd& listener : listeners) {
            close(listener.fd);
        }
    }
    LoopbackPeers(const LoopbackPeers&) = delete;
    LoopbackPeers& operator=(const LoopbackPeers&) = delete;

    // The port of the latest connection since the last call; "" for none.
    std::string TakeReachedPort() {
        const int port = reached.exchange(0);
        return port == 0 ? "" : std::to_string(port);
    }

private:
    // Until the wake pipe's writing end is closed.
    void Take() {
        for (;;) {
            if (poll(listeners.data(), listeners.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (listeners.back().revents != 0) {
                return;
            }
            for (size_t peer = 0; peer < kPeerPorts.size(); ++peer) {
                if (listeners[peer].revents != 0) {
                    const int connection = accept(listeners[peer].fd, nullptr, nullptr);
                    reached = kPeerPorts[peer];
                    close(connection);
                }
            }
        }
    }

    std::vector<pollfd> listeners;
    int wake[2] = {-1, -1};
    std::atomic<int> reached{0};
    std::thread taker;
};

// The trace lines the script's thread writes, without their process and thread numbers, each
// after its writer's name.
class TraceLines final : public DebugTraceReceiver {
public:
    TraceLines() { DebugTracer::Process().SetReceiver(*this); }
    ~TraceLines() {
        DebugTracer::Process().RemoveReceiver(*this);
        DebugTracer::Process().Activate(0, 0);
    }
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    // From now on the lines of the category are kept, and told to the watcher as they come.
    void Start(uint32_t category, std::function<void(const std::string&)> lineWatcher) {
        lines.clear();
        watcher = std::move(lineWatcher);
        DebugTracer::Process().Activate(64, category);
    }
    void Stop() { DebugTracer::Process().Activate(64, 0); }

    // The number after the mark in the first line that holds it, past the commas; "" for none.
    std::string ValueAfter(const char* mark, int commas) const {
        for (const std::string& line : lines) {
            const size_t found = line.find(mark);
            if (found == std::string::npos) {
                continue;
            }
            size_t start = found + std::strlen(mark);
            for (int comma = 0; comma < commas && start != std::string::npos; ++comma) {
                start = line.find(',', start);
                start = start == std::string::npos ? start : start + 1;
            }
            return start == std::string::npos
                       ? ""
                       : line.substr(start, line.find_first_of(",) ", start) - start);
        }
        return "";
    }

    void ReceiveTrace(uint32_t, const char* name, const char* data, int32_t length, const char*,
                      int32_t) override {
        const std::string text(data, static_cast<size_t>(length));
        lines.push_back(std::string(name) + " " + text.substr(text.find(' ') + 1));
        if (watcher) {
            watcher(lines.back());
        }
    }

private:
    std::vector<std::string> lines;
    std::function<void(const std::string&)> watcher;
};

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
    // other status, and the value taken.
    struct Outcome {
        std::string status;
        std::string value;
    };

    Outcome Run(const Row& row, const std::string& text) {
        PrepareFiles(row);
        std::string script = "S = \"OK\"; R = \"\"; V = \"" + text + "\"; " + row.script;
        for (const auto& [mark, meaning] : {std::pair{"%D", folder.Root()}, {"%H", peerAddress}}) {
            for (size_t at = script.find(mark); at != std::string::npos; at = script.find(mark)) {
                script.replace(at, 2, meaning);
            }
        }
        peers.TakeReachedPort();
        if (row.taken.source == Taken::kTrace) {
            trace.Start(row.taken.category, [this, &row](const std::string& line) {
                if (row.endsOnceTraced && line.find(row.taken.mark) != std::string::npos) {
                    interpreter.RunLanguage().StopProgram(1, "Traced");
                }
            });
        }
        const bool ended = interpreter.Run(script.c_str()) == 0;
        trace.Stop();
        Outcome outcome{
            ended ? interpreter.Variable("S").GetText().GetText() : interpreter.message.GetText(),
            ""};
        switch (row.taken.source) {
            case Taken::kVariable:
                outcome.value = ended ? interpreter.Variable("R").GetText().GetText() : "";
                break;
            case Taken::kTrace:
                outcome.value = trace.ValueAfter(row.taken.mark, row.taken.commas);
                break;
            case Taken::kPeer:
                outcome.value = peers.TakeReachedPort();
                break;
            case Taken::kTreeLevel:
                outcome.value = TreeLevel();
                break;
        }
        return outcome;
    }

    // The files the row's script names, written afresh: those a row changes are as they were.
    void PrepareFiles(const Row& row) const {
        const std::string_view script = row.script;
        for (const FixtureFile& file : kFixtureFiles) {
            const std::string_view path = file.path;
            if (script.find("%D/" + std::string(path.substr(0, path.find('/')))) ==
                std::string_view::npos) {
                continue;
            }
            const std::string written = folder.Write(file.path, file.contents);
            if (file.time != 0) {
                const timeval times[2] = {{file.time, 0}, {file.time, 0}};
                utimes(written.c_str(), times);
            }
        }
    }

    std::string TreeLevel() const {
        const NamedTree* tree =
            interpreter.Environment().Family<TreeDefinition>().Find(TextString("t"));
        if (tree == nullptr || tree->GetEntries().empty()) {
            return "";
        }
        return std::to_string(tree->GetEntries().front()->GetSettings().level);
    }

    TempDirectory folder;
    InterpreterCoreScript interpreter;
    const std::string peerAddress = OwnLoopbackAddress();
    LoopbackPeers peers{peerAddress};
    TraceLines trace;
};

TEST_F(StoredValueTable, EveryTextIsKeptExactlyOrRefused) {
    for (const Row& row : Rows()) {
        const std::string name = ActionClassRowOf(row.covers.front()).identifier;
        for (size_t column = 0; column < kTexts.size(); ++column) {
            const char* expected = kExpected[column][row.reading];
            const bool refuse = expected == kRefused || (row.largest && *expected != '\0' &&
                                                         std::stoll(expected) > *row.largest);
            const Outcome outcome = Run(row, kTexts[column]);
            const std::string what = name + " \"" + kTexts[column] + "\": " + outcome.status;
            EXPECT_EQ(IsRefusal(outcome.status), refuse) << what << "\n" << row.script;
            if (!refuse) {
                EXPECT_EQ(outcome.value, ShownValue(row, kTexts[column], expected)) << what;
            }
        }
        const Outcome control = Run(row, row.control);
        EXPECT_FALSE(IsRefusal(control.status)) << name << " " << control.status;
        EXPECT_EQ(control.value, ShownValue(row, row.control, row.controlValue)) << name;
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
