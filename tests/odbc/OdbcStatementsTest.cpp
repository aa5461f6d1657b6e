// The ODBC statements run as scripts against each data source of the test program.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OdbcTestDatabases.h"
#include "datastores/objects/ObjectStoreState.h"
#include "datastores/odbc/OdbcConnectionList.h"
#include "datastores/odbc/OdbcEnvironment.h"
#include "engine/InterpreterCoreScript.h"
#include "engine/ProgramEnvironment.h"
#include "foundation/DebugTracer.h"
#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "support/TempDirectory.h"

namespace {

std::string Repeated(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

class OdbcStatements : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (IsPostgres() && !OdbcTestDatabases::PostgresUnavailable().empty()) {
            GTEST_SKIP() << "PostgreSQL tests skipped: "
                         << OdbcTestDatabases::PostgresUnavailable();
        }
    }

    bool IsPostgres() const { return std::string(GetParam()) == OdbcTestDatabases::kPostgres; }

    // Runs the script after a CONNECT of "db" to the data source and a fresh table people
    // (id, name, born) with three rows, the third without name and date.
    void RunWithPeople(const std::string& body) {
        const std::string script =
            "ODBC \"db\" CONNECT SOURCE \"" + std::string(GetParam()) +
            "\" STATUS C;"
            "ODBC \"db\" SQL \"DROP TABLE IF EXISTS people\";"
            "ODBC \"db\" SQL \"CREATE TABLE people (id INTEGER, name VARCHAR(20), born DATE)\""
            "  STATUS S1;"
            "ODBC \"db\" SQL \"INSERT INTO people VALUES (?, ?, ?)\""
            "  VALUE 1 AS INTEGER, \"ann\" VALUE \"2001-02-03\" AS DATE STATUS S2;"
            "ODBC \"db\" SQL \"INSERT INTO people VALUES (?, ?, ?)\""
            "  VALUE 2 AS INTEGER, \"bob;x\" VALUE \"1999-12-31\" AS DATE;"
            "ODBC \"db\" SQL \"INSERT INTO people (id) VALUES (3)\";" +
            body;
        ASSERT_EQ(interpreter.Run(script.c_str()), 0) << interpreter.message.GetText();
        EXPECT_EQ(Text("C"), "OK");
        EXPECT_EQ(Text("S1"), "OK");
        EXPECT_EQ(Text("S2"), "OK");
    }

    std::string Text(const char* variable) const {
        return interpreter.Variable(variable).GetText().GetText();
    }
    std::string Lines(const char* variable) const { return interpreter.Lines(variable); }
    void ExpectTexts(std::initializer_list<std::pair<const char*, std::string>> expected) const {
        for (const auto& [variable, text] : expected) {
            EXPECT_EQ(Text(variable), text) << variable;
        }
    }

    InterpreterCoreScript interpreter;
};

TEST_P(OdbcStatements, FetchDistributesColumnsOverTheVariables) {
    RunWithPeople(
        "ODBC \"db\" SQL \"SELECT id, name, born FROM people ORDER BY id\" STATUS Q;"
        "ODBC \"db\" FETCH A B STATUS F1;"
        "ODBC \"db\" FETCH A2 B2 ALL NULL \"-\" CHANGESEP \",\" STATUS F2;"
        "ODBC \"db\" FETCH C1 C2 STATUS F3;"
        "ODBC \"db\" SQL \"SELECT id, name, born FROM people ORDER BY id\";"
        "ODBC \"db\" FETCH E1 E2 ENDSEP ALL MAXROWS 2 STATUS F4;"
        "ODBC \"db\" FETCH N1 NOSEP QUOTE STATUS F5;"
        "ODBC \"db\" FETCH K1 K2 K3 K4 K5 COLUMNS;"
        "ODBC \"db\" SQL \"SELECT id FROM people WHERE id > 5\";"
        "ODBC \"db\" FETCH Z1 Z2 STATUS F6;");
    EXPECT_EQ(Text("Q"), "OK");
    EXPECT_EQ(Text("F1"), "OK");
    EXPECT_EQ(Lines("A"), "1");
    EXPECT_EQ(Lines("B"), "ann;2001-02-03");
    EXPECT_EQ(Text("F2"), "EOT");
    EXPECT_EQ(Lines("A2"), "2|3");
    EXPECT_EQ(Lines("B2"), "bob,x;1999-12-31|-;-");
    EXPECT_EQ(Text("F3"), "EOT");
    EXPECT_EQ(Lines("C1"), "");
    EXPECT_EQ(Text("F4"), "OK");
    EXPECT_EQ(Lines("E1"), "1;|2;");
    EXPECT_EQ(Lines("E2"), "ann;2001-02-03;|bob;x;1999-12-31;");
    EXPECT_EQ(Text("F5"), "OK");
    EXPECT_EQ(Lines("N1"), "\"3\"\"\"\"\"");
    EXPECT_EQ(Lines("K1"), "id|name|born");
    EXPECT_EQ(Lines("K2").substr(0, 2), "4|");
    EXPECT_EQ(Text("F6"), "EOT");
    EXPECT_EQ(Lines("Z1"), "");
}

TEST_P(OdbcStatements, TransactionsCommitAndRollBack) {
    RunWithPeople("ODBC \"tx\" CONNECT SOURCE \"" + std::string(GetParam()) +
                  "\" NOAUTOCOMMIT STATUS T0;"
                  "ODBC \"tx\" SQL \"DELETE FROM people\";"
                  "ODBC \"tx\" ROLLBACK STATUS T1;"
                  "ODBC \"tx\" SQL \"SELECT COUNT(*) FROM people\";"
                  "ODBC \"tx\" FETCH N1;"
                  "ODBC \"tx\" SQL \"DELETE FROM people WHERE id = 1\";"
                  "ODBC \"tx\" COMMIT STATUS T2;"
                  "ODBC \"tx\" ROLLBACK;"
                  "ODBC \"tx\" SQL \"SELECT COUNT(*) FROM people\";"
                  "ODBC \"tx\" FETCH N2;"
                  "B1 = CONNECTED(\" tx \");"
                  "ODBC \"tx\" DISCONNECT STATUS T3;"
                  "B2 = CONNECTED(\"tx\");"
                  "ODBC \"tx\" COMMIT STATUS T4;"
                  "ODBC \"nowhere\" DISCONNECT STATUS T5;");
    EXPECT_EQ(Text("T0"), "OK");
    EXPECT_EQ(Text("T1"), "OK");
    EXPECT_EQ(Text("N1"), "3");
    EXPECT_EQ(Text("T2"), "OK");
    EXPECT_EQ(Text("N2"), "2");
    EXPECT_EQ(Text("B1"), "TRUE");
    EXPECT_EQ(Text("T3"), "OK");
    EXPECT_EQ(Text("B2"), "FALSE");
    EXPECT_EQ(Text("T4"), "ODBC internal name 'tx' not currently connected to database");
    EXPECT_EQ(Text("T5"), "ODBC internal name 'nowhere' not currently connected to database");
}

TEST_P(OdbcStatements, DisconnectReportsACommitThatFails) {
    if (!IsPostgres()) {
        GTEST_SKIP() << "SQLite checks no deferred constraint at commit here";
    }
    const std::string source = GetParam();
    const std::string script =
        "ODBC \"db\" CONNECT SOURCE \"" + source +
        "\";"
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS child\";"
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS parent\";"
        "ODBC \"db\" SQL \"CREATE TABLE parent (id INTEGER PRIMARY KEY)\";"
        "ODBC \"db\" SQL \"CREATE TABLE child (pid INTEGER REFERENCES parent (id)"
        "  DEFERRABLE INITIALLY DEFERRED)\";"
        "ODBC \"db\" DISCONNECT;"
        "ODBC \"tx\" CONNECT SOURCE \"" +
        source +
        "\" NOAUTOCOMMIT;"
        "ODBC \"tx\" SQL \"INSERT INTO child VALUES (99)\" STATUS I;"
        "ODBC \"tx\" DISCONNECT STATUS D;"
        "B = CONNECTED(\"tx\");";
    ASSERT_EQ(interpreter.Run(script.c_str()), 0) << interpreter.message.GetText();
    EXPECT_EQ(Text("I"), "OK");
    EXPECT_NE(Text("D"), "OK");
    EXPECT_NE(Text("D"), "");
    EXPECT_EQ(Text("B"), "FALSE");
}

TEST_P(OdbcStatements, CatalogListsNameTablesAndColumns) {
    RunWithPeople(
        "ODBC \"db\" SET T = TABLES TABLE \"people\" SEPARATOR \"/\" STATUS S3;"
        "ODBC \"db\" SET F = FIELDS TABLE \"people\" STATUS S4;"
        "ODBC \"db\" SET G = FIELDS TABLE \"people\" ALL SEPARATOR \";\";"
        "ODBC SET D = SOURCES;");
    EXPECT_EQ(Text("S3"), "OK");
    // Each table is named with its qualifier and owner before it, as far as the driver has them.
    EXPECT_EQ(Lines("T"), IsPostgres() ? "postgres/public/people" : "people");
    EXPECT_EQ(Text("S4"), "OK");
    EXPECT_EQ(Lines("F"), "id|name|born");
    EXPECT_EQ(interpreter.Variable("G").GetLineText(1).GetText(),
              std::string(IsPostgres() ? "id;int4;10;0;;4" : "id;INTEGER;9;10;;4"));
    const std::string sources = Lines("D");
    EXPECT_NE(sources.find(OdbcTestDatabases::kSqlite), std::string::npos) << sources;
}

// A column name longer than a short name buffer comes back whole from the catalog, from a
// result's description and as the field of a fetched object.
TEST_P(OdbcStatements, LongColumnNamesComeBackWhole) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS wide\";"
        "ODBC \"db\" SQL \"CREATE TABLE wide (a_rather_long_column_name INTEGER)\";"
        "ODBC \"db\" SQL \"INSERT INTO wide VALUES (5)\";"
        "ODBC \"db\" SET F = FIELDS TABLE \"wide\" STATUS S3;"
        "ODBC \"db\" SQL \"SELECT a_rather_long_column_name FROM wide\";"
        "ODBC \"db\" FETCH K1 COLUMNS;"
        "ODBC \"db\" SQL \"SELECT a_rather_long_column_name FROM wide\";"
        "ODBC \"db\" FETCH OBJ ALL POOL \"wide\" STATUS S4;");
    EXPECT_EQ(Text("S3"), "OK");
    EXPECT_EQ(Lines("F"), "a_rather_long_column_name");
    EXPECT_EQ(Lines("K1"), "a_rather_long_column_name");
    EXPECT_EQ(Text("S4"), "EOT");
    ObjectStore& store = interpreter.Environment().Family<ObjectStoreState>().GetStore();
    StringList ids;
    store.GetObjects("wide", 0, ids, nullptr, nullptr, false, false, false);
    ASSERT_EQ(ids.GetCount(), 1);
    TextString value;
    store.GetFieldText(ObjectStore::IdFromText(static_cast<const TextItem*>(ids.GetFirst())->text),
                       "a_rather_long_column_name", value);
    EXPECT_STREQ(value.GetText(), "5");
}

// The fields take the columns' texts without trailing blanks.
TEST_P(OdbcStatements, FetchObjMakesOneObjectPerRow) {
    RunWithPeople(
        "ODBC \"db\" SQL \"SELECT id, name || '  ' AS name FROM people ORDER BY id\";"
        "ODBC \"db\" FETCH OBJ ALL TAGNAME \"kind\" TAGVALUE \"person\" NULL \"?\" STATUS F;");
    EXPECT_EQ(Text("F"), "EOT");
    ObjectStore& store = interpreter.Environment().Family<ObjectStoreState>().GetStore();
    StringList ids;
    store.GetObjects("ODBC_POOL", 0, ids, nullptr, nullptr, false, false, false);
    ASSERT_EQ(ids.GetCount(), 3);
    std::string names;
    for (const ListItem* item = ids.GetFirst(); item != nullptr; item = item->GetNext()) {
        const int32_t id = ObjectStore::IdFromText(static_cast<const TextItem*>(item)->text);
        TextString text;
        store.GetFieldText(id, "NAME", text);
        names += std::string(text.GetText()) + ",";
        store.GetFieldText(id, "kind", text);
        EXPECT_STREQ(text.GetText(), "person");
    }
    EXPECT_EQ(names, "ann,bob;x,?,");
}

TEST_P(OdbcStatements, BufferFieldsAreParametersAndRowsFillBuffers) {
    const TempDirectory directory;
    const std::string nokeyPath = directory.Path("nokey.hsh");
    RunWithPeople(
        "BUFFER \"p\" OPEN;"
        "BUFFER \"p\" FIELD \"id\" FORMAT \"integer key\";"
        "BUFFER \"p\" FIELD \"name\";"
        "BUFFER \"p\" FIELD \"born\" DATE;"
        "BUFFER \"p\" SET \"id\" TO 7;"
        "BUFFER \"p\" SET \"name\" TO \"eve\";"
        "BUFFER \"p\" SET \"born\" TO \"2020-06-07\";"
        "ODBC \"db\" SQL \"INSERT INTO people VALUES (?, ?, ?)\" BUFFER \"p\" STATUS I1;"
        "ODBC \"db\" SQL \"DELETE FROM people WHERE id = ?\" BUFFER \"p\" KEYS STATUS I2;"
        "ODBC \"db\" SQL \"INSERT INTO people VALUES (?, ?, ?)\" BUFFER \"p\" STATUS I3;"
        "ODBC \"db\" SQL \"SELECT COUNT(*) FROM people WHERE name = ?\" BUFFER \"none\""
        "  VALUE \"eve\";"
        "ODBC \"db\" FETCH N;"
        "BUFFER \"h\" OPEN;"
        "BUFFER \"h\" FIELD \"big\" HUGE;"
        "BUFFER \"h\" SET \"big\" TO \"9007199254740993\";"
        "ODBC \"db\" SQL \"SELECT ?\" BUFFER \"h\" STATUS H;"
        "ODBC \"db\" FETCH V;"
        "ODBC \"db\" SQL \"SELECT ? AS big\" VALUE \"12345678901234567\";"
        "BUFFER \"h\" CLEAR;"
        "ODBC \"db\" FETCH BUFFER \"h\" NAMED STATUS HB;"
        "HV = BUFFERFIELD(\"h\", \"big\");"
        "BUFFER \"r\" OPEN;"
        "BUFFER \"r\" FIELD \"name\";"
        "BUFFER \"r\" FIELD \"id\" FORMAT \"integer key\";"
        "ODBC \"db\" SQL \"SELECT id, name FROM people ORDER BY id\";"
        "ODBC \"db\" FETCH BUFFER \"r\" NAMED ALL STATUS B1;"
        "BUFFER \"r\" CLEAR;"
        "BUFFER \"r\" SET \"id\" TO 2;"
        "BUFFER \"r\" FIND STATUS FS;"
        "R1 = BUFFERFIELD(\"r\", \"id\") & \":\" & BUFFERFIELD(\"r\", \"name\");"
        "ODBC \"db\" FETCH BUFFER \"r\" ALL STATUS B2;"
        "BUFFER \"nokey\" OPEN NEW FILE \"" +
        nokeyPath +
        "\";"
        "BUFFER \"nokey\" FIELD \"name\";"
        "ODBC \"db\" SQL \"SELECT name FROM people\";"
        "ODBC \"db\" FETCH BUFFER \"nokey\" NAMED ALL STATUS B5;"
        "ODBC \"db\" FETCH BUFFER \"gone\" STATUS B3;"
        "ODBC \"nothere\" FETCH BUFFER \"r\" STATUS B4;");
    EXPECT_EQ(Text("I1"), "OK");
    EXPECT_EQ(Text("I2"), "OK");
    EXPECT_EQ(Text("I3"), "OK");
    EXPECT_EQ(Text("N"), "1");
    EXPECT_EQ(Text("H"), "OK");
    EXPECT_EQ(Text("V"), "9007199254740993");  // beyond a double's exact integers
    EXPECT_EQ(Text("HB"), "OK");
    EXPECT_EQ(Text("HV"), "12345678901234567");  // a fetched row fills a HUGE field
    EXPECT_EQ(Text("B1"), "OK");
    EXPECT_EQ(Text("FS"), "OK");
    EXPECT_EQ(Text("R1"), "2:bob;x");
    EXPECT_EQ(Text("B2"), "EOT");
    // Rows that the buffer cannot take end the fetch with its reason.
    EXPECT_EQ(Text("B5"), "Buffer IO error: No key fields defined [" + nokeyPath + "]");
    EXPECT_EQ(Text("B3"), "Buffer named \"gone\" not found");
    EXPECT_EQ(Text("B4"), "ODBC internal name 'nothere' not currently connected to database");
}

// ROLLBACK makes the disconnect roll back; AUTOCOMMIT turns off what an earlier NOAUTOCOMMIT of
// the same name set, and a CONNECT with neither keeps the setting it finds.
TEST_P(OdbcStatements, ConnectOptionsDecideHowChangesEnd) {
    const std::string source = "SOURCE \"" + std::string(GetParam()) + "\"";
    RunWithPeople("ODBC \"rb\" CONNECT " + source +
                  " NOAUTOCOMMIT ROLLBACK;"
                  "ODBC \"rb\" SQL \"DELETE FROM people WHERE id = 1\";"
                  "ODBC \"rb\" DISCONNECT STATUS D1;"
                  "ODBC \"db\" SQL \"SELECT COUNT(*) FROM people\";"
                  "ODBC \"db\" FETCH N1;"
                  "ODBC \"ac\" CONNECT " +
                  source +
                  " NOAUTOCOMMIT;"
                  "ODBC \"ac\" CONNECT " +
                  source +
                  ";"
                  "ODBC \"ac\" SQL \"DELETE FROM people WHERE id = 1\";"
                  "ODBC \"ac\" ROLLBACK;"
                  "ODBC \"ac\" CONNECT " +
                  source +
                  " AUTOCOMMIT;"
                  "ODBC \"ac\" SQL \"DELETE FROM people WHERE id = 2\";"
                  "ODBC \"ac\" ROLLBACK;"
                  "ODBC \"ac\" DISCONNECT;"
                  "ODBC \"db\" SQL \"SELECT id FROM people ORDER BY id\";"
                  "ODBC \"db\" FETCH IDS ALL;");
    EXPECT_EQ(Text("D1"), "OK");
    EXPECT_EQ(Text("N1"), "3");
    EXPECT_EQ(Lines("IDS"), "1|3");
}

// TRIM and SEPARATOR shape the fetched lines; COLUMNS describes each result column in up to
// five variables.
TEST_P(OdbcStatements, FetchLayoutOptions) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS strict\";"
        "ODBC \"db\" SQL \"CREATE TABLE strict (n INTEGER NOT NULL, d DECIMAL(7,3))\";"
        "ODBC \"db\" SQL \"SELECT ' a b ' AS padded, id, name FROM people WHERE id = 2\";"
        "ODBC \"db\" FETCH T1 T2 TRIM SEPARATOR \"#\" CHANGESEP \"+\";"
        "ODBC \"db\" SQL \"SELECT ' a b ' AS padded, id FROM people WHERE id = 2\";"
        "ODBC \"db\" FETCH U1 SEPARATOR \"#\";"
        "ODBC \"db\" SQL \"SELECT n, d FROM strict\";"
        "ODBC \"db\" FETCH K1 K2 K3 K4 K5 COLUMNS STATUS KS;");
    EXPECT_EQ(Lines("T1"), "a b");
    EXPECT_EQ(Lines("T2"), "2#bob;x");
    EXPECT_EQ(Lines("U1"), " a b #2");
    EXPECT_EQ(Text("KS"), "OK");
    EXPECT_EQ(Lines("K1"), "n|d");
    // The SQLite driver describes a DECIMAL column as VARCHAR and every result column as nullable.
    EXPECT_EQ(Lines("K2"), IsPostgres() ? "4|2" : "4|12");
    EXPECT_EQ(Lines("K3"), "10|7");
    EXPECT_EQ(Lines("K4"), IsPostgres() ? "0|3" : "0|0");
    EXPECT_EQ(Lines("K5"), IsPostgres() ? "|NULLABLE" : "NULLABLE|NULLABLE");
}

// Every field kind goes to the database as a parameter and comes back into a buffer of the
// same fields; a null field goes as NULL and leaves the fetched field null.
TEST_P(OdbcStatements, EveryFieldKindMakesTheRoundTrip) {
    const char* fields =
        " FIELD \"i\" FORMAT \"integer key\"; BUFFER \"@\" FIELD \"f\" FLOAT;"
        " BUFFER \"@\" FIELD \"tm\" TIME; BUFFER \"@\" FIELD \"d\" DATE;"
        " BUFFER \"@\" FIELD \"ts\" TIMESTAMP; BUFFER \"@\" FIELD \"c\";";
    auto define = [fields](const std::string& buffer) {
        std::string text = "BUFFER \"" + buffer + "\" OPEN; BUFFER \"" + buffer + "\"" + fields;
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
            text.replace(at, 1, buffer);
        }
        return text;
    };
    const std::string hex = IsPostgres() ? "upper(encode(?, 'hex'))" : "hex(?)";
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS typed\";"
        "ODBC \"db\" SQL \"CREATE TABLE typed (i INTEGER, f FLOAT, tm TIME, d DATE,"
        "  ts TIMESTAMP, c VARCHAR(10))\";" +
        define("w") +
        "BUFFER \"w\" SET \"i\" TO -42;"
        "BUFFER \"w\" SET \"f\" TO \"2.5\";"
        "BUFFER \"w\" SET \"tm\" TO \"10:20:30\";"
        "BUFFER \"w\" SET \"d\" TO \"2021-03-04\";"
        "BUFFER \"w\" SET \"ts\" TO \"2022-05-06 07:08:09\";"
        "BUFFER \"w\" SET \"c\" TO \"text\";"
        "ODBC \"db\" SQL \"INSERT INTO typed VALUES (?, ?, ?, ?, ?, ?)\" BUFFER \"w\" STATUS I1;"
        "BUFFER \"w\" CLEAR;"
        "BUFFER \"w\" SET \"i\" TO 7;"
        "ODBC \"db\" SQL \"INSERT INTO typed VALUES (?, ?, ?, ?, ?, ?)\" BUFFER \"w\" STATUS I2;" +
        define("r") +
        "ODBC \"db\" SQL \"SELECT * FROM typed ORDER BY i\";"
        "ODBC \"db\" FETCH BUFFER \"r\" NAMED STATUS F1;"
        "R1 = BUFFERFIELD(\"r\", \"i\") & \"|\" & BUFFERFIELD(\"r\", \"f\") & \"|\" &"
        "  BUFFERFIELD(\"r\", \"tm\") & \"|\" & BUFFERFIELD(\"r\", \"d\") & \"|\" &"
        "  BUFFERFIELD(\"r\", \"ts\") & \"|\" & BUFFERFIELD(\"r\", \"c\");"
        "ODBC \"db\" FETCH BUFFER \"r\" NAMED STATUS F2;"
        "R2 = BUFFERFIELD(\"r\", \"i\") & NULLFIELD(\"r\", \"f\") & NULLFIELD(\"r\", \"tm\") &"
        "  NULLFIELD(\"r\", \"d\") & NULLFIELD(\"r\", \"ts\") & NULLFIELD(\"r\", \"c\");"
        "ODBC \"db\" SQL \"SELECT COUNT(*) FROM typed WHERE f IS NULL AND tm IS NULL AND d IS NULL"
        "  AND ts IS NULL AND c IS NULL\";"
        "ODBC \"db\" FETCH NULLS;"
        "BUFFER \"b\" OPEN;"
        "FOR N = 1 TO 6; BUFFER \"b\" FIELD WORD(\"i f tm d ts c\", N) BINARY; NEXT;"
        "ODBC \"db\" SQL \"SELECT 'skipped' AS other, typed.* FROM typed WHERE i = -42\";"
        "ODBC \"db\" FETCH BUFFER \"b\" NAMED STATUS FB;"
        "ODBC \"db\" SQL \"SELECT " +
        hex + ", " + hex + ", " + hex + ", " + hex + ", " + hex + ", " + hex +
        "\" BUFFER \"b\" STATUS HS;"
        "ODBC \"db\" FETCH H1 H2 H3 H4 H5 H6;"
        "BUFFER \"pos\" OPEN;"
        "BUFFER \"pos\" FIELD \"a\" INTEGER;"
        "BUFFER \"pos\" FIELD \"b\";"
        "ODBC \"db\" SQL \"SELECT i, c, f FROM typed WHERE i = -42\";"
        "ODBC \"db\" FETCH BUFFER \"pos\" STATUS FP;"
        "P = BUFFERFIELD(\"pos\", \"a\") & \"/\" & BUFFERFIELD(\"pos\", \"b\");");
    ExpectTexts({
        {"I1", "OK"},
        {"I2", "OK"},
        {"F1", "OK"},
        {"R1", "-42|2.5|10:20:30|2021-03-04|2022-05-06-07:08:09.000000000|text"},
        {"F2", "OK"},
        {"R2", "7TRUETRUETRUETRUETRUE"},
        {"NULLS", "1"},
        // Columns fetched into BINARY fields keep their stored form: little-endian numbers and the
        // parts of dates and times as 16-bit words; a column without a field of its name is
        // skipped.
        {"FB", "OK"},
        {"HS", "OK"},
        {"H1", "D6FFFFFF"},
        // The PostgreSQL driver describes the column as FLOAT, which goes as its text.
        {"H2", IsPostgres() ? "322E35" : "0000000000000440"},
        {"H3", "0A0014001E00"},
        {"H4", "E50703000400"},
        {"H5", "E6070500060007000800090000000000"},
        {"H6", "74657874"},
        // Without NAMED the columns fill the fields in order, as far as there are fields.
        {"FP", "OK"},
        {"P", "-42/text"},
    });
}

// MAXROWS ends a fetch of ALL rows early; without ALL one row is fetched; ID puts the objects
// under a parent; FORCE stores a row whose key the file already holds.
TEST_P(OdbcStatements, FetchRowLimitsParentsAndForcedKeys) {
    RunWithPeople(
        "OBJ CREATE P POOL \"top\";"
        "ODBC \"db\" SQL \"SELECT id FROM people ORDER BY id\";"
        "ODBC \"db\" FETCH OBJ ALL MAXROWS 2 POOL \"two\" STATUS O1;"
        "ODBC \"db\" FETCH OBJ ID P STATUS O2;"
        "OBJ GET POOL \"two\" OBJECTS INTO TWO;"
        "OBJ GET P OBJECTS INTO KIDS;"
        "OBJ GET KIDS(1) FIELD \"id\" INTO KID;"
        "BUFFER \"k\" OPEN;"
        "BUFFER \"k\" FIELD \"id\" FORMAT \"integer key\";"
        "BUFFER \"k\" FIELD \"name\";"
        "ODBC \"db\" SQL \"SELECT id, name FROM people UNION ALL SELECT 1, 'dup'\";"
        "ODBC \"db\" FETCH BUFFER \"k\" ALL STATUS B1;"
        "BUFFER \"k\" INFO ROWS N1;"
        "ODBC \"db\" SQL \"SELECT id, name FROM people UNION ALL SELECT 1, 'dup'\";"
        "ODBC \"db\" FETCH BUFFER \"k\" ALL FORCE STATUS B2;"
        "BUFFER \"k\" INFO ROWS N2;"
        "ODBC \"db\" SQL \"SELECT 10 + id, name FROM people ORDER BY id\";"
        "ODBC \"db\" FETCH BUFFER \"k\" ALL MAXROWS 2 STATUS B3;"
        "BUFFER \"k\" INFO ROWS N3;"
        "ODBC \"db\" SQL \"SELECT 20 + id, name FROM people ORDER BY id\";"
        "ODBC \"db\" FETCH BUFFER \"k\" MAXROWS 2 STATUS B4;"
        "BUFFER \"k\" INFO ROWS N4;"
        "ODBC \"db\" FETCH BUFFER \"k\" STATUS B5;"
        "BUFFER \"k\" INFO ROWS N5;"
        "K5 = BUFFERFIELD(\"k\", \"id\");");
    EXPECT_EQ(Text("O1"), "OK");
    EXPECT_EQ(Text("O2"), "OK");
    EXPECT_EQ(interpreter.Variable("TWO").GetLines().GetCount(), 2);
    EXPECT_EQ(interpreter.Variable("KIDS").GetLines().GetCount(), 1);
    EXPECT_EQ(Text("KID"), "3");
    ExpectTexts({
        {"B1", "OK"},
        {"N1", "3"},
        {"B2", "OK"},
        {"N2", "7"},
        {"B3", "OK"},
        {"N3", "9"},
        // MAXROWS above 1 without ALL stores the one row it fetches; a plain fetch stores none.
        {"B4", "OK"},
        {"N4", "10"},
        {"B5", "OK"},
        {"N5", "10"},
        {"K5", "22"},
    });
}

// A LIKE field goes as a pattern: trailing blanks cut and "%" appended; KEYS and NONKEYS choose
// the fields that become parameters.
TEST_P(OdbcStatements, LikeFieldsAndKeyChoicesMakeTheParameters) {
    RunWithPeople(
        "BUFFER \"p\" OPEN;"
        "BUFFER \"p\" FIELD \"id\" FORMAT \"integer key\";"
        "BUFFER \"p\" FIELD \"name\" LIKE;"
        "BUFFER \"p\" SET \"id\" TO 2;"
        "BUFFER \"p\" SET \"name\" TO \"bo  \";"
        "ODBC \"db\" SQL \"SELECT id FROM people WHERE name LIKE ?\" BUFFER \"p\" NONKEYS;"
        "ODBC \"db\" FETCH L1;"
        "ODBC \"db\" SQL \"SELECT ?\" BUFFER \"p\" NONKEYS;"
        "ODBC \"db\" FETCH L2;"
        "ODBC \"db\" SQL \"SELECT ? + 1\" BUFFER \"p\" KEYS;"
        "ODBC \"db\" FETCH L3;"
        "ODBC \"db\" SQL \"SELECT ? + 1, ?\" BUFFER \"p\" KEYS NONKEYS;"
        "ODBC \"db\" FETCH L4 SEPARATOR \"/\";");
    EXPECT_EQ(Text("L1"), "2");
    EXPECT_EQ(Text("L2"), "bo%");
    EXPECT_EQ(Text("L3"), "3");
    EXPECT_EQ(Text("L4"), "3/bo%");
}

// Each AS kind sends its value with its SQL type, which a "SELECT ?" result describes (as far as
// the driver keeps it); the catalog lists take the table TYPE.
TEST_P(OdbcStatements, ValueKindsAndTableTypes) {
    RunWithPeople(
        "ODBC \"db\" SQL \"SELECT ?, ?, ?, ?, ?, ?\" VALUE \"11:12:13\" AS TIME, \"0.25\" AS FLOAT,"
        "  \"2020-01-02\" AS DATE, \"2020-01-02 03:04:05\" AS TIMESTAMP, 5 AS INTEGER, \"x\" AS "
        "CHAR"
        "  STATUS Q;"
        "ODBC \"db\" FETCH C1 C2 COLUMNS;"
        "ODBC \"db\" FETCH V1 V2 V3 V4 V5 V6;"
        "LIST L = \"4\", \"5\";"
        "ODBC \"db\" SQL \"SELECT ?, ?, ?\" VALUE LIST(L) AS INTEGER, \"x\" STATUS QL;"
        "ODBC \"db\" FETCH L1 L2 COLUMNS;"
        "ODBC \"db\" FETCH W1 W2 W3;"
        "ODBC \"db\" SET TV = TABLES TABLE \"people\" TYPE \"'VIEW'\" STATUS S1;"
        "ODBC \"db\" SET TT = TABLES TABLE \"people\" TYPE \"'TABLE'\" STATUS S2;");
    EXPECT_EQ(Text("Q"), "OK");
    EXPECT_EQ(Lines("C2"), IsPostgres() ? "10|-1|9|11|4|-1" : "12|8|12|12|4|12");
    EXPECT_EQ(Text("V1") + "," + Text("V2") + "," + Text("V5") + "," + Text("V6"),
              "11:12:13,0.25,5,x");
    // VALUE LIST gives one value per line, each of the AS kind; the next value is text again.
    EXPECT_EQ(Text("QL"), "OK");
    EXPECT_EQ(Lines("L2"), IsPostgres() ? "4|4|-1" : "4|4|12");
    EXPECT_EQ(Text("W1") + Text("W2") + Text("W3"), "45x");
    EXPECT_EQ(Text("S1"), "OK");
    EXPECT_EQ(Lines("TV"), "");
    EXPECT_EQ(Text("S2"), "OK");
    const std::string table = Lines("TT");
    EXPECT_EQ(table.substr(table.size() - 6), "people") << table;
}

// Text columns have room for four bytes of UTF-8 per character.
TEST_P(OdbcStatements, TextsOfManyByteCharactersComeWhole) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS words\";"
        "ODBC \"db\" SQL \"CREATE TABLE words (w VARCHAR(5), n INTEGER)\";"
        "ODBC \"db\" SQL \"INSERT INTO words VALUES (?, 1)\" VALUE \"Gr\u00fc\u00dfe\" STATUS I1;"
        "ODBC \"db\" SQL \"INSERT INTO words VALUES (?, 2)\""
        "  VALUE \"\u20ac\u20ac\u20ac\u20ac\u20ac\" STATUS I2;"
        "ODBC \"db\" SQL \"SELECT w FROM words ORDER BY n\";"
        "ODBC \"db\" FETCH W ALL STATUS F;");
    EXPECT_EQ(Text("I1"), "OK");
    EXPECT_EQ(Text("I2"), "OK");
    EXPECT_EQ(Text("F"), "EOT");
    EXPECT_EQ(Lines("W"), "Gr\u00fc\u00dfe|\u20ac\u20ac\u20ac\u20ac\u20ac");
}

TEST_P(OdbcStatements, DecimalsComeBackNormalised) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS amounts\";"
        "ODBC \"db\" SQL \"CREATE TABLE amounts (a DECIMAL(8,2))\";"
        "ODBC \"db\" SQL \"INSERT INTO amounts VALUES (?)\" VALUE \"-3.5\" STATUS I;"
        "ODBC \"db\" SQL \"SELECT a FROM amounts\";"
        "ODBC \"db\" FETCH A STATUS F;");
    EXPECT_EQ(Text("I"), "OK");
    EXPECT_EQ(Text("F"), "OK");
    EXPECT_EQ(Text("A"), IsPostgres() ? "-3.50" : "-3.5");
}

// A REAL comes as a double: the number the database gives, not a float's nearest neighbour.
TEST_P(OdbcStatements, RealsComeAsTheDatabaseGivesThem) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS reals\";"
        "ODBC \"db\" SQL \"CREATE TABLE reals (r REAL)\";"
        "ODBC \"db\" SQL \"INSERT INTO reals VALUES (1984.62)\";"
        "ODBC \"db\" SQL \"SELECT r FROM reals\";"
        "ODBC \"db\" FETCH R1 STATUS F;");
    EXPECT_EQ(Text("F"), "OK");
    EXPECT_EQ(Text("R1"), "1984.62");
}

TEST_P(OdbcStatements, TimestampValuesKeepTheirSecondsAndFraction) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS stamps\";"
        "ODBC \"db\" SQL \"CREATE TABLE stamps (t TIMESTAMP)\";"
        "ODBC \"db\" SQL \"INSERT INTO stamps VALUES (?)\""
        "  VALUE \"2024-02-03 10:20:30.25\" AS TIMESTAMP STATUS I;"
        "ODBC \"db\" SQL \"SELECT t FROM stamps\";"
        "ODBC \"db\" FETCH T STATUS F;");
    EXPECT_EQ(Text("I"), "OK");
    EXPECT_EQ(Text("F"), "OK");
    EXPECT_EQ(Text("T"), "2024-02-03-10:20:30.250000000");
}

// A time stamp's fraction of a second is stored whole or refused, as a VALUE and as a buffer
// field: SQLite keeps a time stamp as the text it is given (its driver would write milliseconds
// of the C struct), PostgreSQL keeps microseconds, and a text column any digits.
TEST_P(OdbcStatements, TimestampFractionsAreStoredWholeOrRefused) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS stamps\";"
        "ODBC \"db\" SQL \"CREATE TABLE stamps (k INTEGER, s TIMESTAMP, c VARCHAR(40))\";"
        "FOR V IN \"2000-02-29 00:00:00.000001\", \"2000-02-29 00:00:00.25\","
        "  \"2000-02-29 00:00:00.1234567\", \"2000-02-29 00:00:00.123456789\";"
        "  K = K + 1;"
        "  ODBC \"db\" SQL \"INSERT INTO stamps (k, s) VALUES (?, ?)\""
        "    VALUE K AS INTEGER, V AS TIMESTAMP STATUS S;"
        "  R = R & S & \"|\";"
        "NEXT;"
        "BUFFER \"w\" OPEN; BUFFER \"w\" FIELD \"k\" INTEGER; BUFFER \"w\" FIELD \"s\" TIMESTAMP;"
        "BUFFER \"w\" SET \"k\" TO 9; BUFFER \"w\" SET \"s\" TO \"2000-02-29 23:59:59.9999999\";"
        "ODBC \"db\" SQL \"INSERT INTO stamps (k, s) VALUES (?, ?)\" BUFFER \"w\" STATUS B;"
        "ODBC \"db\" SQL \"INSERT INTO stamps (k, c) VALUES (20, ?)\""
        "  VALUE \"2000-02-29 00:00:00.1234567\" AS TIMESTAMP STATUS C;"
        "ODBC \"db\" SQL \"UPDATE stamps SET k = 0 WHERE s = ?\""
        "  VALUE \"1999-01-01 00:00:00.5\" AS TIMESTAMP STATUS U;"
        "ODBC \"db\" SQL \"SELECT CAST(s AS TEXT) FROM stamps WHERE k < 20 ORDER BY k\";"
        "ODBC \"db\" FETCH SV ALL;"
        "ODBC \"db\" SQL \"SELECT s FROM stamps WHERE k < 20 ORDER BY k\";"
        "ODBC \"db\" FETCH RV ALL;"
        "ODBC \"db\" SQL \"SELECT c FROM stamps WHERE k = 20\";"
        "ODBC \"db\" FETCH CV;");
    if (IsPostgres()) {
        const std::string refused =
            " does not fit its parameter: the data source keeps 6 decimals of a second";
        ExpectTexts({{"R", "OK|OK|Value 2" + refused + "|Value 2" + refused + "|"},
                     {"B", "Field \"s\"" + refused}});
        EXPECT_EQ(Lines("SV"), "2000-02-29 00:00:00.000001|2000-02-29 00:00:00.25");
        EXPECT_EQ(Lines("RV"), "2000-02-29-00:00:00.000001000|2000-02-29-00:00:00.250000000");
    } else {
        ExpectTexts({{"R", "OK|OK|OK|OK|"}, {"B", "OK"}});
        EXPECT_EQ(Lines("SV"),
                  "2000-02-29 00:00:00.000001|2000-02-29 00:00:00.250|"
                  "2000-02-29 00:00:00.123456700|2000-02-29 00:00:00.123456789|"
                  "2000-02-29 23:59:59.999999900");
        EXPECT_EQ(Lines("RV"),
                  "2000-02-29-00:00:00.000001000|2000-02-29-00:00:00.250000000|"
                  "2000-02-29-00:00:00.123456700|2000-02-29-00:00:00.123456789|"
                  "2000-02-29-23:59:59.999999900");
    }
    ExpectTexts({{"C", "OK"}, {"CV", "2000-02-29 00:00:00.123456700"}, {"U", "OK"}});
}

// A time stamp into a DATE or TIME column is stored whole or refused with the reason, as a VALUE
// and as a buffer field: PostgreSQL's driver describes the parameter as a DATE, which keeps no
// time of day (a midnight fits), or a TIME, which keeps no date; SQLite keeps the text. A value
// given as text is the server's to convert: PostgreSQL rounds a NUMERIC beyond its scale and a
// seventh decimal of a second.
TEST_P(OdbcStatements, TimestampsIntoDatesAndTimesAreStoredWholeOrRefused) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS days\";"
        "ODBC \"db\" SQL \"CREATE TABLE days (k INTEGER, d DATE, t TIME, n NUMERIC(6,2),"
        "  s TIMESTAMP)\";"
        "ODBC \"db\" SQL \"INSERT INTO days (k, d) VALUES (1, ?)\""
        "  VALUE \"2024-02-03 10:20:30\" AS TIMESTAMP STATUS D1;"
        "ODBC \"db\" SQL \"INSERT INTO days (k, d) VALUES (2, ?)\""
        "  VALUE \"2024-02-03 00:00:00\" AS TIMESTAMP STATUS D2;"
        "ODBC \"db\" SQL \"INSERT INTO days (k, d) VALUES (3, ?)\""
        "  VALUE \"2024-02-03 00:00:00.5\" AS TIMESTAMP STATUS D3;"
        "ODBC \"db\" SQL \"INSERT INTO days (k, t) VALUES (4, ?)\""
        "  VALUE \"2024-02-03 10:20:30\" AS TIMESTAMP STATUS T1;"
        "BUFFER \"w\" OPEN; BUFFER \"w\" FIELD \"k\" INTEGER; BUFFER \"w\" FIELD \"d\" TIMESTAMP;"
        "BUFFER \"w\" SET \"k\" TO 5; BUFFER \"w\" SET \"d\" TO \"2024-02-03 10:20:30\";"
        "ODBC \"db\" SQL \"INSERT INTO days (k, d) VALUES (?, ?)\" BUFFER \"w\" STATUS B;"
        "ODBC \"db\" SQL \"INSERT INTO days (k, n, s) VALUES (6, ?, ?)\""
        "  VALUE \"12.345\", \"2024-02-03 10:20:30.1234567\" STATUS X;"
        "ODBC \"db\" SQL \"SELECT k, CAST(d AS TEXT), CAST(t AS TEXT), CAST(n AS TEXT),"
        "  CAST(s AS TEXT) FROM days ORDER BY k\";"
        "ODBC \"db\" FETCH K R ALL NULL \"-\";");
    ExpectTexts({{"D2", "OK"}, {"X", "OK"}});
    if (IsPostgres()) {
        const std::string refused = "Value 1 does not fit its parameter: the data source keeps ";
        ExpectTexts({{"D1", refused + "no time of day"},
                     {"D3", refused + "no time of day"},
                     {"T1", refused + "no date"},
                     {"B",
                      "Field \"d\" does not fit its parameter: the data source keeps no time "
                      "of day"}});
        EXPECT_EQ(Lines("K"), "2|6");
        EXPECT_EQ(Lines("R"), "2024-02-03;-;-;-|-;-;12.35;2024-02-03 10:20:30.123457");
    } else {
        ExpectTexts({{"D1", "OK"}, {"D3", "OK"}, {"T1", "OK"}, {"B", "OK"}});
        EXPECT_EQ(Lines("K"), "1|2|3|4|5|6");
        EXPECT_EQ(Lines("R"),
                  "2024-02-03 10:20:30.000;-;-;-|2024-02-03 00:00:00.000;-;-;-|"
                  "2024-02-03 00:00:00.500;-;-;-|-;2024-02-03 10:20:30.000;-;-|"
                  "2024-02-03 10:20:30.000;-;-;-|-;-;12.345;2024-02-03 10:20:30.1234567");
    }
}

// A TIME comes as its text, so its fraction of a second stays in every kind of FETCH; a TIME
// field, which has no room for it, refuses the row.
TEST_P(OdbcStatements, TimeValuesKeepTheirFraction) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS clock\";"
        "ODBC \"db\" SQL \"CREATE TABLE clock (k INTEGER, t TIME)\";"
        "ODBC \"db\" SQL \"INSERT INTO clock VALUES (1, '12:00:00.25')\" STATUS I1;"
        "ODBC \"db\" SQL \"INSERT INTO clock VALUES (2, '08:30:00')\" STATUS I2;"
        "ODBC \"db\" SQL \"SELECT t FROM clock ORDER BY k\";"
        "ODBC \"db\" FETCH T STATUS F;"
        "ODBC \"db\" SQL \"SELECT t FROM clock ORDER BY k\";"
        "ODBC \"db\" FETCH A ALL;"
        "ODBC \"db\" SQL \"SELECT t FROM clock ORDER BY k\";"
        "ODBC \"db\" FETCH OBJ STATUS O;"
        "BUFFER \"c\" OPEN;"
        "BUFFER \"c\" FIELD \"t\";"
        "ODBC \"db\" SQL \"SELECT t FROM clock ORDER BY k\";"
        "ODBC \"db\" FETCH BUFFER \"c\" NAMED STATUS B1;"
        "CT = BUFFERFIELD(\"c\", \"t\");"
        "BUFFER \"tf\" OPEN;"
        "BUFFER \"tf\" FIELD \"t\" TIME;"
        "ODBC \"db\" SQL \"SELECT t FROM clock ORDER BY k DESC\";"
        "ODBC \"db\" FETCH BUFFER \"tf\" NAMED STATUS B2;"
        "W = BUFFERFIELD(\"tf\", \"t\");"
        "ODBC \"db\" FETCH BUFFER \"tf\" NAMED STATUS B3;"
        "BUFFER \"tf\" SET \"t\" TO \"10:00:00\";"
        "BUFFER \"tf\" SET \"t\" TO \"23:59:59.5\" STATUS B4;"
        "BUFFER \"tf\" SET \"t\" TO \"-1:00:00\" STATUS B5;"
        "V = BUFFERFIELD(\"tf\", \"t\");");
    ExpectTexts({{"I1", "OK"},
                 {"I2", "OK"},
                 {"F", "OK"},
                 {"T", "12:00:00.25"},
                 {"O", "OK"},
                 {"B1", "OK"},
                 {"CT", "12:00:00.25"},
                 {"B2", "OK"},
                 {"W", "08:30:00"},
                 {"B3", "Column 't' value does not fit its field"},
                 {"B4", "Value does not fit field \"t\""},
                 {"B5", "Value does not fit field \"t\""},
                 {"V", "10:00:00"}});
    EXPECT_EQ(Lines("A"), "12:00:00.25|08:30:00");
    ObjectStore& store = interpreter.Environment().Family<ObjectStoreState>().GetStore();
    StringList ids;
    store.GetObjects("ODBC_POOL", 0, ids, nullptr, nullptr, false, false, false);
    ASSERT_EQ(ids.GetCount(), 1);
    TextString text;
    store.GetFieldText(ObjectStore::IdFromText(static_cast<const TextItem*>(ids.GetFirst())->text),
                       "T", text);
    EXPECT_STREQ(text.GetText(), "12:00:00.25");
}

// A value the database holds comes whole in every kind of FETCH, whatever its column's type: a
// variable and an object get a date, time stamp or number in the engine's text, and any other
// value as the text the column holds; a buffer field of a typed kind refuses a value it cannot
// hold whole (a DATE a time of day, a TIME a date or a fraction, a FLOAT a text). SQLite keeps
// any text in any column, and its driver's conversions would keep only the date of a DATE, give
// a time of day alone today's date as a TIMESTAMP, read "12abc" in a FLOAT as 12 and "abc" as
// NULL, and make a BIT of 2 a 1; PostgreSQL's would give a TIME today's date as a DATE.
TEST_P(OdbcStatements, HeldValuesComeWholeOrAreRefused) {
    struct HeldValue {
        bool sqlite;
        bool postgres;
        const char* type;   // the column's declared type
        const char* held;   // the SQL literal it holds
        const char* text;   // what a variable and an object get
        const char* field;  // the type of a buffer field
        const char* kept;   // what that field keeps; null where it refuses the value
    };
    const HeldValue cases[] = {
        {true, true, "DATE", "'2024-02-03'", "2024-02-03", "DATE", "2024-02-03"},
        {true, false, "DATE", "'2024-02-03 10:20:30.000'", "2024-02-03 10:20:30.000", "DATE",
         nullptr},
        {true, false, "DATE", "'2024-02-03 00:00:00'", "2024-02-03", "DATE", "2024-02-03"},
        {true, false, "DATE", "'hello'", "hello", "DATE", nullptr},
        {true, false, "DATE", "'2024-02-03 10:20:30'", "2024-02-03 10:20:30", "TIMESTAMP",
         "2024-02-03-10:20:30.000000000"},
        {true, false, "TIME", "'2024-02-03 10:20:30'", "2024-02-03 10:20:30", "TIME", nullptr},
        {true, true, "TIME", "'10:20:30.5'", "10:20:30.5", "TIME", nullptr},
        {true, true, "TIME", "'10:20:30'", "10:20:30", "DATE", nullptr},
        {true, true, "TIME", "'10:20:30'", "10:20:30", "INTEGER", "102030"},
        {true, true, "TIME", "'10:20:30.5'", "10:20:30.5", "INTEGER", nullptr},
        {true, false, "TIMESTAMP", "'2024-02-03 10:20:30.1234567891'",
         "2024-02-03 10:20:30.1234567891", "TIMESTAMP", nullptr},
        {true, false, "TIMESTAMP", "'10:20:30'", "10:20:30", "TIMESTAMP", nullptr},
        {true, true, "TIMESTAMP", "'2024-02-03 10:20:30.25'", "2024-02-03-10:20:30.250000000",
         "TIMESTAMP", "2024-02-03-10:20:30.250000000"},
        {true, true, "TIMESTAMP", "'2024-02-03 10:20:30.25'", "2024-02-03-10:20:30.250000000",
         "DATE", nullptr},
        {true, true, "TIMESTAMP", "'2024-02-03 10:20:30.25'", "2024-02-03-10:20:30.250000000",
         "TIME", nullptr},
        {true, true, "TIMESTAMP", "'2024-02-03'", "2024-02-03-00:00:00.000000000", "DATE",
         "2024-02-03"},
        {true, true, "FLOAT", "2.5", "2.5", "FLOAT", "2.5"},
        {true, true, "FLOAT", "0.1", "0.1", "CHAR", "0.1"},
        {true, false, "FLOAT", "'abc'", "abc", "FLOAT", nullptr},
        {true, false, "FLOAT", "'12abc'", "12abc", "FLOAT", nullptr},
        {true, false, "FLOAT", "'Inf'", "inf.", "CHAR", "inf."},
        {true, false, "BIT", "2", "2", "INTEGER", "2"},
        {true, false, "BIT", "-1", "-1", "CHAR", "-1"},
    };
    std::string script;
    std::vector<const HeldValue*> run;
    for (const HeldValue& held : cases) {
        if (IsPostgres() ? !held.postgres : !held.sqlite) {
            continue;
        }
        const std::string n = std::to_string(run.size());
        const std::string table = "held" + n;
        const std::string buffer = "\"b" + n + "\"";
        const std::string select = "ODBC \"db\" SQL \"SELECT v FROM " + table + "\";";
        script += "ODBC \"db\" SQL \"DROP TABLE IF EXISTS " + table + "\";" +
                  "ODBC \"db\" SQL \"CREATE TABLE " + table + " (v " + held.type + ")\";" +
                  "ODBC \"db\" SQL \"INSERT INTO " + table + " VALUES (" + held.held +
                  ")\" STATUS I" + n + ";" + select + "ODBC \"db\" FETCH V" + n + " STATUS F" + n +
                  ";" + select + "ODBC \"db\" FETCH OBJ POOL \"p" + n + "\" STATUS O" + n + ";" +
                  "BUFFER " + buffer + " OPEN; BUFFER " + buffer + " FIELD \"v\" " + held.field +
                  ";" + select + "ODBC \"db\" FETCH BUFFER " + buffer + " STATUS B" + n + ";" +
                  "K" + n + " = BUFFERFIELD(" + buffer + ", \"v\");";
        run.push_back(&held);
    }
    RunWithPeople(script);
    ObjectStore& store = interpreter.Environment().Family<ObjectStoreState>().GetStore();
    for (size_t at = 0; at < run.size(); ++at) {
        const HeldValue& held = *run[at];
        const std::string n = std::to_string(at);
        const auto variable = [&n](const char* prefix) { return std::string(prefix) + n; };
        SCOPED_TRACE(std::string(held.type) + " " + held.held + " into " + held.field);
        EXPECT_EQ(Text(variable("I").c_str()), "OK");
        EXPECT_EQ(Text(variable("F").c_str()), "OK");
        EXPECT_EQ(Text(variable("V").c_str()), held.text);
        EXPECT_EQ(Text(variable("O").c_str()), "OK");
        StringList ids;
        store.GetObjects(("p" + n).c_str(), 0, ids, nullptr, nullptr, false, false, false);
        ASSERT_EQ(ids.GetCount(), 1);
        TextString text;
        store.GetFieldText(
            ObjectStore::IdFromText(static_cast<const TextItem*>(ids.GetFirst())->text), "v", text);
        EXPECT_STREQ(text.GetText(), held.text);
        if (held.kept != nullptr) {
            EXPECT_EQ(Text(variable("B").c_str()), "OK");
            EXPECT_EQ(Text(variable("K").c_str()), held.kept);
        } else {
            EXPECT_EQ(Text(variable("B").c_str()), "Column 'v' value does not fit its field");
        }
    }
}

TEST_P(OdbcStatements, OnlyValuesEqualToTheNullTextBecomeNull) {
    RunWithPeople(
        "ODBC \"db\" SQL \"INSERT INTO people VALUES (?, ?, ?)\""
        "  VALUE 4 AS INTEGER, \"-\", \"2000-01-02\" AS DATE NULL \"-\" STATUS I;"
        "ODBC \"db\" SQL \"SELECT id, name, born FROM people WHERE id = 4\";"
        "ODBC \"db\" FETCH A B NULL \"?\" STATUS F;");
    EXPECT_EQ(Text("I"), "OK");
    EXPECT_EQ(Text("F"), "OK");
    EXPECT_EQ(Lines("A"), "4");
    EXPECT_EQ(Lines("B"), "?;2000-01-02");
}

// A value longer than the maximum data length is refused whole, never sent cut; CONNECT ...
// MAXLENGTH raises the maximum (for the process: the test puts it back).
TEST_P(OdbcStatements, ValuesLongerThanTheMaximumLengthAreRefused) {
    struct DefaultMaximumAfterwards {
        ~DefaultMaximumAfterwards() {
            OdbcEnvironment::Instance().SetMaximumLength(OdbcEnvironment::kDefaultMaximumLength);
        }
    } restore;
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS texts\";"
        "ODBC \"db\" SQL \"CREATE TABLE texts (n INTEGER, s TEXT)\";"
        "X = \"0123456789\"; WHILE LENGTH(X) < 40000; X = X & X; WEND;"
        "ODBC \"db\" SQL \"INSERT INTO texts VALUES (?, ?)\" VALUE 1, X STATUS I1;"
        "ODBC \"db\" SQL \"SELECT COUNT(*) FROM texts\";"
        "ODBC \"db\" FETCH N1;"
        "ODBC \"db\" CONNECT SOURCE \"" +
        std::string(GetParam()) +
        "\" MAXLENGTH 50000;"
        "ODBC \"db\" SQL \"INSERT INTO texts VALUES (?, ?)\" VALUE 2, X STATUS I2;"
        "ODBC \"db\" SQL \"SELECT LENGTH(s) FROM texts\";"
        "ODBC \"db\" FETCH N2;");
    EXPECT_EQ(Text("I1"), "Value 2 is longer than the maximum data length (32700)");
    EXPECT_EQ(Text("N1"), "0");
    EXPECT_EQ(Text("I2"), "OK");
    EXPECT_EQ(Text("N2"), "40960");
}

// A VALUE is bound whole or the statement is not run: an INTEGER beyond 32 bits goes as a
// 64-bit integer; one that no parameter holds whole, and dates, times and floats whose numbers
// exceed their fields, are refused by number.
TEST_P(OdbcStatements, ValuesAreBoundWholeOrRefused) {
    RunWithPeople(
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS wide\";"
        "ODBC \"db\" SQL \"CREATE TABLE wide (n BIGINT, d DATE, t TIME, f FLOAT,"
        "  s TIMESTAMP)\";"
        "ODBC \"db\" SQL \"INSERT INTO wide (n) VALUES (?)\" VALUE 5000000000 AS INTEGER"
        "  STATUS I1;"
        "ODBC \"db\" SQL \"INSERT INTO wide (n) VALUES (?)\" VALUE \"2147483648\" AS INTEGER"
        "  STATUS I2;"
        "ODBC \"db\" SQL \"INSERT INTO wide (n) VALUES (?)\" VALUE \"-2147483649.00\" AS INTEGER"
        "  STATUS I3;"
        "FOR V IN \"3.75\", \"1e3\", \"99999999999999999999\", \"abc\", \"12abc\", \"nan\","
        "  \"\", \"1,000\", \"0x10\";"
        "  ODBC \"db\" SQL \"INSERT INTO wide (n) VALUES (?)\" VALUE V AS INTEGER STATUS S;"
        "  R = R & S & \"|\";"
        "NEXT;"
        // No date or time is stored as another, nor as NULL.
        "FOR V IN \"2024-02-30\", \"2024-13-01\", \"x\", \"31.12.2024\";"
        "  ODBC \"db\" SQL \"INSERT INTO wide (d) VALUES (?)\" VALUE V AS DATE STATUS S;"
        "  RD = RD & S & \"|\";"
        "  ODBC \"db\" SQL \"INSERT INTO wide (s) VALUES (?)\" VALUE V AS TIMESTAMP STATUS S;"
        "  RD = RD & S & \"|\";"
        "NEXT;"
        "FOR V IN \"25:00:00\", \"-0:30:00\", \"x\";"
        "  ODBC \"db\" SQL \"INSERT INTO wide (t) VALUES (?)\" VALUE V AS TIME STATUS S;"
        "  RT = RT & S & \"|\";"
        "NEXT;"
        "ODBC \"db\" SQL \"INSERT INTO wide (n, d) VALUES (?, ?)\" VALUE 1 AS INTEGER,"
        "  \"70000-01-01\" AS DATE STATUS D1;"
        "ODBC \"db\" SQL \"INSERT INTO wide (d) VALUES (?)\" VALUE \"2001-65537-04\" AS DATE"
        "  STATUS D2;"
        "ODBC \"db\" SQL \"INSERT INTO wide (t) VALUES (?)\" VALUE \"65537:00:00\" AS TIME"
        "  STATUS T1;"
        // A minus sign is never dropped, and a time has no field for a fraction.
        "ODBC \"db\" SQL \"INSERT INTO wide (d) VALUES (?)\" VALUE \"-5-01-01\" AS DATE"
        "  STATUS D3;"
        "ODBC \"db\" SQL \"INSERT INTO wide (t) VALUES (?)\" VALUE \"-1:00:00\" AS TIME"
        "  STATUS T2;"
        "ODBC \"db\" SQL \"INSERT INTO wide (t) VALUES (?)\" VALUE \"23:59:59.5\" AS TIME"
        "  STATUS T3;"
        "ODBC \"db\" SQL \"INSERT INTO wide (f) VALUES (?)\" VALUE \"1e400\" AS FLOAT STATUS F1;"
        "ODBC \"db\" SQL \"INSERT INTO wide (s) VALUES (?)\""
        "  VALUE \"2001-01-04 10:00:00.1234567891\" AS TIMESTAMP STATUS TS1;"
        "ODBC \"db\" SQL \"INSERT INTO wide (s) VALUES (?)\""
        "  VALUE \"2001-01-04 10:00:00.1234567890\" AS TIMESTAMP STATUS TS2;"
        "ODBC \"db\" SQL \"SELECT n FROM wide WHERE n IS NOT NULL ORDER BY n\";"
        "ODBC \"db\" FETCH N ALL;"
        "ODBC \"db\" SQL \"SELECT COUNT(*) FROM wide\";"
        "ODBC \"db\" FETCH CNT;");
    const std::string refused = " does not fit its parameter";
    ExpectTexts({
        {"I1", "OK"},
        {"I2", "OK"},
        {"I3", "OK"},
        {"R", Repeated("Value 1" + refused + "|", 9)},
        {"RD", Repeated("Value 1" + refused + "|", 8)},
        {"RT", Repeated("Value 1" + refused + "|", 3)},
        {"D1", "Value 2" + refused},
        {"D2", "Value 1" + refused},
        {"T1", "Value 1" + refused},
        {"D3", "Value 1" + refused},
        {"T2", "Value 1" + refused},
        {"T3", "Value 1" + refused},
        {"F1", "Value 1" + refused},
        {"TS1", "Value 1" + refused},
        // Nanoseconds: SQLite keeps the time stamp's text, PostgreSQL microseconds.
        {"TS2", IsPostgres()
                    ? "Value 1" + refused + ": the data source keeps 6 decimals of a second"
                    : "OK"},
        {"CNT", IsPostgres() ? "3" : "4"},
    });
    EXPECT_EQ(Lines("N"), "-2147483649|2147483648|5000000000");
}

TEST_P(OdbcStatements, FailuresGoToTheStatusAndNeverStopTheProgram) {
    RunWithPeople(
        "ODBC \"db\" SQL \"SELECT * FROM missing_table\" STATUS E1;"
        "ODBC \"db\" FETCH A STATUS E2;"
        "ODBC \"db\" SQL \"SELEKT 1\";"
        "ODBC \"bad\" CONNECT SOURCE \"NoSuchSource\" STATUS E3;"
        "ODBC \"bad\" SQL \"SELECT 1\" VALUE \"x\" STATUS E4;"
        "B = CONNECTED(\"bad\");"
        "ODBC \" " +
        std::string(GetParam()) +
        " \" CONNECT STATUS R1;"
        "ODBC \"" +
        std::string(GetParam()) +
        "\" CONNECT STATUS R2;"
        "B3 = CONNECTED(\"" +
        std::string(GetParam()) +
        "\");"
        "ODBC \"bad\" FETCH BUFFER \"x\" STATUS E5;"
        "ODBC \"bad\" SET T = TABLES STATUS E6;"
        "ODBC \"bad\" SET F = FIELDS TABLE \"people\" STATUS E7;"
        "ODBC \"nobody\" SQL \"SELECT ?\" VALUE \"left over\" STATUS E8;"
        "ODBC \"db\" SQL \"SELECT ?\" VALUE \"own\";"
        "ODBC \"db\" FETCH V;");
    EXPECT_NE(Text("E1"), "OK");
    EXPECT_NE(Text("E1"), "");
    // A FETCH after a failed statement reports that failure, never the end of rows.
    EXPECT_EQ(Text("E2"), "No rows: the SQL statement failed: " + Text("E1"));
    EXPECT_NE(Text("E3"), "OK");
    EXPECT_EQ(Text("E4"), "ODBC internal connection 'BAD' is not connected to a data source");
    EXPECT_EQ(Text("B"), "FALSE");
    // Without SOURCE the internal name names the data source; a second CONNECT reconnects.
    EXPECT_EQ(Text("R1"), "OK");
    EXPECT_EQ(Text("R2"), "OK");
    EXPECT_EQ(Text("B3"), "TRUE");
    // A connection that failed to open is no connection to fetch from or to list.
    EXPECT_EQ(Text("E5"), "ODBC internal name 'bad' not currently connected to database");
    EXPECT_NE(Text("E6"), "OK");
    EXPECT_NE(Text("E6"), "");
    EXPECT_NE(Text("E7"), "OK");
    EXPECT_NE(Text("E7"), "");
    // The values of a statement on an unknown name go with it.
    EXPECT_EQ(Text("E8"), "ODBC internal name 'nobody' not currently connected to database");
    EXPECT_EQ(Text("V"), "own");
}

// A failed SQL statement leaves no rows to fetch, not even those of the statement before it: the
// next FETCH of each form reports that failure, not the end of the rows, and the FETCH after it
// meets the end, as after a fetch that failed. A statement that ran and gave no row ends so.
TEST_P(OdbcStatements, AFetchAfterAFailedStatementReportsItsFailure) {
    RunWithPeople(
        "ODBC \"db\" SQL \"SELECT id FROM people ORDER BY id\";"
        "ODBC \"db\" SQL \"SELECT id FROM people WHERE id = ?\" VALUE \"x\" AS INTEGER"
        "  STATUS Q1;"
        "ODBC \"db\" FETCH A ALL STATUS F1;"
        "ODBC \"db\" FETCH A2 ALL STATUS F2;"
        "ODBC \"db\" SQL \"SELECT nosuch FROM people\" STATUS Q2;"
        "ODBC \"db\" FETCH OBJ POOL \"failed\" ALL STATUS F3;"
        "BUFFER \"w\" OPEN; BUFFER \"w\" FIELD \"id\" INTEGER;"
        "ODBC \"db\" SQL \"SELECT nosuch FROM people\" STATUS Q3;"
        "ODBC \"db\" FETCH BUFFER \"w\" ALL STATUS F4;"
        "ODBC \"db\" FETCH BUFFER \"w\" ALL STATUS F5;"
        "ODBC \"db\" SQL \"SELECT id FROM people WHERE id > 5\";"
        "ODBC \"db\" FETCH Z ALL STATUS F6;");
    const std::string failed = "No rows: the SQL statement failed: ";
    EXPECT_EQ(Text("Q1"), "Value 1 does not fit its parameter");
    ExpectTexts({{"F1", failed + Text("Q1")},
                 {"A", ""},
                 {"F2", "EOT"},
                 {"F3", failed + Text("Q2")},
                 {"F4", failed + Text("Q3")},
                 {"F5", "EOT"},
                 {"F6", "EOT"}});
    EXPECT_NE(Text("Q2"), "OK");
    ObjectStore& store = interpreter.Environment().Family<ObjectStoreState>().GetStore();
    StringList ids;
    store.GetObjects("failed", 0, ids, nullptr, nullptr, false, false, false);
    EXPECT_EQ(ids.GetCount(), 0);
}

// A stop of the run, as a console interrupt makes it, cancels the driver call that the run
// waits in: a statement that runs for about 30 s, or a fetch through a cursor whose rows come
// one by one. The run ends at once with the stop's message; nothing after the statement runs.
TEST_P(OdbcStatements, AStopCancelsTheCallTheRunWaitsIn) {
    using namespace std::chrono_literals;
    struct Case {
        const char* source;
        std::string body;
        ActionClassId stoppedIn;
    };
    std::vector<Case> cases;
    if (IsPostgres()) {
        cases = {{OdbcTestDatabases::kPostgres, "ODBC \"db\" SQL \"SELECT pg_sleep(30)\";",
                  ActionClassId::OdbcSqlAction},
                 {OdbcTestDatabases::kPostgresCursor,
                  "ODBC \"db\" SQL \"SELECT pg_sleep(0.1) FROM generate_series(1, 300)\";"
                  "ODBC \"db\" FETCH A ALL;",
                  ActionClassId::OdbcFetchAction}};
    } else {
        cases = {{OdbcTestDatabases::kSqlite,
                  "ODBC \"db\" SQL \"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c"
                  " WHERE x < 100000000) SELECT COUNT(*) FROM c\";",
                  ActionClassId::OdbcSqlAction}};
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.source);
        InterpreterCoreScript script;
        std::thread stopper;
        std::chrono::steady_clock::time_point stopped;
        script.Before(test.stoppedIn, [&](ActionEnvironment&) {
            stopper = std::thread([&] {
                // Aimed at the call under way; a stop that came before it ends the run the same.
                std::this_thread::sleep_for(300ms);
                stopped = std::chrono::steady_clock::now();
                script.RunLanguage().StopProgram(1, "*CONSOLE INTERRUPT*");
            });
        });
        const std::string text = "ODBC \"db\" CONNECT SOURCE \"" + std::string(test.source) +
                                 "\" STATUS C;" + test.body + "R = \"after\";";
        EXPECT_EQ(script.Run(text.c_str()), 1);
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(stopper.joinable());
        stopper.join();
        EXPECT_LT(ended - stopped, 4s);
        EXPECT_NE(std::string(script.message.GetText()).find("*CONSOLE INTERRUPT*"),
                  std::string::npos)
            << script.message.GetText();
        EXPECT_EQ(script.Variable("C").GetText(), "OK");
        EXPECT_EQ(script.Variable("R").GetText(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, OdbcStatements,
                         ::testing::Values(OdbcTestDatabases::kSqlite,
                                           OdbcTestDatabases::kPostgres),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(OdbcStatementsWithPostgres, UuidColumnsAreFetchedAsText) {
    if (!OdbcTestDatabases::PostgresUnavailable().empty()) {
        GTEST_SKIP() << OdbcTestDatabases::PostgresUnavailable();
    }
    InterpreterCoreScript script;
    ASSERT_EQ(script.Run("ODBC \"db\" CONNECT SOURCE \"FrelkPg\";"
                         "ODBC \"db\" SQL \"SELECT CAST('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"
                         "  AS UUID) AS u\" STATUS Q;"
                         "ODBC \"db\" FETCH U STATUS F;"),
              0)
        << script.message.GetText();
    EXPECT_EQ(script.Lines("Q"), "OK");
    EXPECT_EQ(script.Lines("F"), "OK");
    // The driver writes the hexadecimal digits in upper case.
    EXPECT_EQ(script.Lines("U"), "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11");
}

// Runs the statements after a CONNECT of "db" to the SQLite data source.
void RunOnSqlite(InterpreterCoreScript& script, const std::string& statements) {
    const std::string text = "ODBC \"db\" CONNECT SOURCE \"FrelkLite\";" + statements;
    ASSERT_EQ(script.Run(text.c_str()), 0) << script.message.GetText();
}

// A column's name comes whole however long it is: COLUMNS lists it, FETCH OBJ names the field
// after it and FETCH BUFFER NAMED finds the field of that name.
TEST(OdbcStatementsWithSqlite, LongColumnNamesAreDescribedWhole) {
    InterpreterCoreScript script;
    const std::string name(300, 'n');
    const std::string select = "ODBC \"db\" SQL \"SELECT 5 AS " + name + "\";";
    RunOnSqlite(script, select + "ODBC \"db\" FETCH K COLUMNS;" + select +
                            "ODBC \"db\" FETCH OBJ POOL \"long\";"
                            "BUFFER \"w\" OPEN; BUFFER \"w\" FIELD \"" +
                            name + "\" INTEGER;" + select +
                            "ODBC \"db\" FETCH BUFFER \"w\" NAMED STATUS B;"
                            "V = BUFFERFIELD(\"w\", \"" +
                            name + "\");");
    EXPECT_EQ(script.Lines("K"), name);
    EXPECT_EQ(script.Lines("B"), "OK");
    EXPECT_EQ(script.Lines("V"), "5");
    ObjectStore& store = script.Environment().Family<ObjectStoreState>().GetStore();
    StringList ids;
    store.GetObjects("long", 0, ids, nullptr, nullptr, false, false, false);
    ASSERT_EQ(ids.GetCount(), 1);
    TextString value;
    store.GetFieldText(ObjectStore::IdFromText(static_cast<const TextItem*>(ids.GetFirst())->text),
                       name.c_str(), value);
    EXPECT_STREQ(value.GetText(), "5");
}

// SQLite keeps values longer than their column and describes a DECIMAL as a VARCHAR of its
// precision. A text is cut only beyond four bytes per character, after a whole character, and
// the status of the statement says so to its end; a number is never cut: its row fails.
TEST(OdbcStatementsWithSqlite, LongValuesAreCutWholeAndReportedNumbersNeverCut) {
    InterpreterCoreScript script;
    RunOnSqlite(
        script,
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS shorts\";"
        "ODBC \"db\" SQL \"CREATE TABLE shorts (s VARCHAR(1), d DECIMAL(8,3), b BIGINT)\";"
        "ODBC \"db\" SQL \"INSERT INTO shorts VALUES (?, 12345678.12, 1)\" VALUE \"x\";"
        "ODBC \"db\" SQL \"INSERT INTO shorts VALUES (?, 2, 2)\" VALUE \"a\u00e9\u00e9\";"
        "ODBC \"db\" SQL \"INSERT INTO shorts VALUES (?, 3, 3)\" VALUE \"y\";"
        "ODBC \"db\" SQL \"SELECT s, d FROM shorts ORDER BY b\";"
        "ODBC \"db\" FETCH S D STATUS F1;"
        "ODBC \"db\" FETCH S2 D2 ALL STATUS F2;"
        "ODBC \"db\" SQL \"SELECT s FROM shorts ORDER BY b\";"
        "ODBC \"db\" FETCH OBJ ALL STATUS F3;"
        "BUFFER \"s\" OPEN;"
        "BUFFER \"s\" FIELD \"s\";"
        "ODBC \"db\" SQL \"SELECT s FROM shorts ORDER BY b DESC\";"
        "ODBC \"db\" FETCH BUFFER \"s\" STATUS F4;"
        "B4 = BUFFERFIELD(\"s\", \"s\");"
        "ODBC \"db\" FETCH BUFFER \"s\" STATUS F5;"
        "ODBC \"db\" SQL \"UPDATE shorts SET b = 'abcdefghijklmnopqrstuvwxyz' WHERE b = 2\";"
        "ODBC \"db\" SQL \"SELECT s, b FROM shorts ORDER BY d DESC\";"
        "ODBC \"db\" FETCH N ALL STATUS F6;");
    const std::string cut = "Column 's' data value truncated";
    const std::pair<const char*, std::string> expected[] = {
        {"F1", "OK"},     {"D", "12345678.12"},
        {"F2", cut},      {"S2", "a\u00e9|y"},
        {"D2", "2|3"},    {"F3", cut},
        {"F4", "OK"},     {"B4", "y"},
        {"F5", cut},      {"F6", "Column 'b' number does not fit its buffer"},
        {"N", "x;1|y;3"},  // the rows before the failing one
    };
    for (const auto& [variable, lines] : expected) {
        EXPECT_EQ(script.Lines(variable), lines) << variable;
    }
}

// SQLite keeps any number in any column: integer columns come whole as their text (never in a
// buffer of the declared type's size), REAL as a double, into variables, objects and buffers;
// a buffer field that cannot hold a value whole fails the fetch.
TEST(OdbcStatementsWithSqlite, IntegerColumnsComeWholeWhateverTheyHold) {
    InterpreterCoreScript script;
    RunOnSqlite(
        script,
        "ODBC \"db\" SQL \"DROP TABLE IF EXISTS held\";"
        "ODBC \"db\" SQL \"CREATE TABLE held (k INTEGER PRIMARY KEY, s SMALLINT, t TINYINT,"
        "  i INTEGER, r REAL)\";"
        "ODBC \"db\" SQL \"INSERT INTO held VALUES (?, 70000, -1, 3.75, 1984.62)\""
        "  VALUE 5000000000 AS INTEGER STATUS I1;"
        "ODBC \"db\" SQL \"INSERT INTO held VALUES (1700000000123, 1, 2, 3, 4)\" STATUS I2;"
        "ODBC \"db\" SQL \"SELECT k, s, t, i, r FROM held ORDER BY k\";"
        "ODBC \"db\" FETCH A ALL STATUS F1;"
        "ODBC \"db\" SQL \"SELECT k, s, t, i, r FROM held ORDER BY k\";"
        "ODBC \"db\" FETCH OBJ STATUS F2;"
        "BUFFER \"w\" OPEN; BUFFER \"w\" FIELD \"k\" HUGE; BUFFER \"w\" FIELD \"s\" INTEGER;"
        "ODBC \"db\" SQL \"SELECT k, s FROM held ORDER BY k\";"
        "ODBC \"db\" FETCH BUFFER \"w\" NAMED STATUS F3;"
        "B = BUFFERFIELD(\"w\", \"k\") & \"/\" & BUFFERFIELD(\"w\", \"s\");"
        "BUFFER \"n\" OPEN; BUFFER \"n\" FIELD \"k\" INTEGER;"
        "ODBC \"db\" SQL \"SELECT k FROM held ORDER BY k\";"
        "ODBC \"db\" FETCH BUFFER \"n\" STATUS F4;"
        "BUFFER \"f\" OPEN; BUFFER \"f\" FIELD \"i\" INTEGER;"
        "ODBC \"db\" SQL \"SELECT i FROM held ORDER BY k\";"
        "ODBC \"db\" FETCH BUFFER \"f\" STATUS F5;"
        "BUFFER \"h\" OPEN; BUFFER \"h\" FIELD \"i\" HUGE;"
        "ODBC \"db\" SQL \"SELECT i FROM held ORDER BY k\";"
        "ODBC \"db\" FETCH BUFFER \"h\" STATUS F6;"
        "ODBC \"db\" SQL \"UPDATE held SET s = 'abcdefghijklmnopqrstuvwxyz' WHERE k = "
        "1700000000123\";"
        "ODBC \"db\" SQL \"SELECT s FROM held ORDER BY k\";"
        "ODBC \"db\" FETCH S ALL STATUS F7;");
    const std::pair<const char*, std::string> expected[] = {
        {"I1", "OK"},
        {"I2", "OK"},
        {"F1", "EOT"},
        {"A", "5000000000;70000;-1;3.75;1984.62|1700000000123;1;2;3;4."},
        {"F2", "OK"},
        {"F3", "OK"},
        {"B", "5000000000/70000"},
        {"F4", "Column 'k' value does not fit its field"},
        {"F5", "Column 'i' value does not fit its field"},
        {"F6", "Column 'i' value does not fit its field"},
        // A text beyond an integer column's room is never cut: its row fails.
        {"F7", "Column 's' number does not fit its buffer"},
        {"S", "70000"},
    };
    for (const auto& [variable, lines] : expected) {
        EXPECT_EQ(script.Lines(variable), lines) << variable;
    }
    ObjectStore& store = script.Environment().Family<ObjectStoreState>().GetStore();
    StringList ids;
    store.GetObjects("ODBC_POOL", 0, ids, nullptr, nullptr, false, false, false);
    ASSERT_EQ(ids.GetCount(), 1);
    const int32_t id = ObjectStore::IdFromText(static_cast<const TextItem*>(ids.GetFirst())->text);
    std::string fields;
    for (const char* name : {"k", "s", "t", "i", "r"}) {
        TextString text;
        store.GetFieldText(id, name, text);
        fields += std::string(text.GetText()) + " ";
    }
    EXPECT_EQ(fields, "5000000000 70000 -1 3.75 1984.62 ");
}

// A BINARY field goes as its bytes; an empty one as a single blank, which every driver takes.
TEST(OdbcStatementsWithSqlite, BinaryFieldsGoAsTheirBytes) {
    InterpreterCoreScript script;
    RunOnSqlite(script,
                "BUFFER \"b\" OPEN;"
                "BUFFER \"b\" FIELD \"data\" BINARY;"
                "BUFFER \"b\" SET \"data\" TO \"abc\";"
                "ODBC \"db\" SQL \"SELECT hex(?)\" BUFFER \"b\" STATUS S;"
                "ODBC \"db\" FETCH H3;"
                "BUFFER \"b\" SET \"data\" TO \"\";"
                "ODBC \"db\" SQL \"SELECT hex(?)\" BUFFER \"b\";"
                "ODBC \"db\" FETCH H0;"
                "ODBC \"db\" SQL \"SELECT 'xyz' AS data\";"
                "ODBC \"db\" FETCH BUFFER \"b\" NAMED STATUS F;"
                "B = BUFFERSIZE(\"b\", \"data\") & \":\" & BUFFERFIELD(\"b\", \"data\");");
    EXPECT_EQ(script.Lines("S"), "OK");
    EXPECT_EQ(script.Lines("H3"), "616263");
    EXPECT_EQ(script.Lines("H0"), "20");
    // A text column fetched into a BINARY field fills it with its bytes.
    EXPECT_EQ(script.Lines("F"), "OK");
    EXPECT_EQ(script.Lines("B"), "3:xyz");
}

// Takes the trace lines of the test's thread.
class TraceLines final : public DebugTraceReceiver {
public:
    void ReceiveTrace(uint32_t /*categoryMask*/, const char* /*name*/, const char* data,
                      int32_t length, const char* /*sourceFile*/, int32_t /*sourceLine*/) override {
        text.append(data, static_cast<size_t>(length)).push_back('\n');
    }
    std::string text;
};

// With the ODBC trace bit on, a connect traces the opening of its connection and how it went.
TEST(OdbcStatementsWithSqlite, AConnectTracesItsOpening) {
    TraceLines lines;
    DebugTracer& tracer = DebugTracer::Process();
    tracer.Activate(64, DebugTracer::kOdbc);
    tracer.SetReceiver(lines);
    InterpreterCoreScript script;
    const int ran = script.Run("ODBC \"db\" CONNECT SOURCE \"FrelkLite\" STATUS C;");
    tracer.RemoveReceiver(lines);
    tracer.Activate(0, 0);
    ASSERT_EQ(ran, 0);
    EXPECT_EQ(script.Lines("C"), "OK");
    const size_t start = lines.text.find("Connect() Open start\n");
    ASSERT_NE(start, std::string::npos) << lines.text;
    EXPECT_NE(lines.text.find("Connect() Open end ok=1\n", start), std::string::npos) << lines.text;
}

TEST(OdbcFunctions, SqlTypeNames) {
    ExpectResults({
        {"SQLFORMAT(1) & SQLFORMAT(2) & SQLFORMAT(3) & SQLFORMAT(4)", "CHARNUMERICDECIMALINTEGER"},
        {"SQLFORMAT(5) & SQLFORMAT(6) & SQLFORMAT(7) & SQLFORMAT(8)", "SMALLINTFLOATREALDOUBLE"},
        {"SQLFORMAT(9) & SQLFORMAT(10) & SQLFORMAT(11)", "DATETIMETIMESTAMP"},
        {"SQLFORMAT(-1) & SQLFORMAT(-2) & SQLFORMAT(-3)", "LONGVARCHARBINARYVARBINARY"},
        {"SQLFORMAT(-4) & SQLFORMAT(-7) & SQLFORMAT(0)", "LONGVARBINARYBITUNKNOWN"},
        {"SQLFORMAT(-6)", "TINYBIT"},
        {"SQLFORMAT(99)", "UNKNOWN"},
        {"SQLFORMAT(12)", "VARCHAR"},
        {"SQLFORMAT(-5)", "BIGINT"},
        {"CONNECTED(\"never\")", "FALSE"},
    });
}

}  // namespace

namespace {

// Programs of one process share the ODBC environment: the end of one, whether it connected or
// only used an ODBC statement, leaves the other's connection working.
TEST(OdbcStatementsWithSqlite, TheEndOfOneProgramKeepsAnothersConnection) {
    InterpreterCoreScript first;
    ASSERT_EQ(first.Run("ODBC \"db\" CONNECT SOURCE \"FrelkLite\" STATUS C;"), 0);
    EXPECT_EQ(first.Lines("C"), "OK");
    {
        InterpreterCoreScript second;
        ASSERT_EQ(second.Run("ODBC \"other\" CONNECT SOURCE \"FrelkLite\" STATUS C;"), 0);
        EXPECT_EQ(second.Lines("C"), "OK");
    }
    {
        InterpreterCoreScript unconnected;
        ASSERT_EQ(unconnected.Run("ODBC \"never\" DISCONNECT STATUS C;"), 0);
        ASSERT_NE(unconnected.Environment().FindFamilyState<OdbcConnectionList>(), nullptr);
    }
    OdbcConnectionList* connections = first.Environment().FindFamilyState<OdbcConnectionList>();
    ASSERT_NE(connections, nullptr);
    OdbcOperation* operation = connections->FindConnection(TextString("db"));
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsConnected());
    TextString status;
    operation->ExecuteSql(status, TextString(), TextString("SELECT 1"), nullptr, false, false,
                          false);
    EXPECT_STREQ(status.GetText(), "OK");
}

}  // namespace
