/*
 * Checks how table and column descriptions become SQL text, how data type names are looked up,
 * stored and reloaded, and how the ODBC catalogue fills those descriptions. The early tests build
 * columns by hand and compare exact strings, so every blank and line end counts. The catalogue
 * tests take a connection from their base fixture and follow one path: connect, fetch tables,
 * choose one, ensure its columns, then generate a statement. Warnings land in a recording object
 * that the tests inspect, and one set of type names is shared by the entries of a fixture.
 */
#include <gtest/gtest.h>
#include <sqlext.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "MornikDatabaseTest.h"
#include "programs/mornik/DataTypeNames.h"
#include "programs/mornik/MornikSettings.h"
#include "programs/mornik/StatementTexts.h"
#include "programs/mornik/TableCatalog.h"
#include "programs/mornik/UserNotice.h"
#include "support/TempDirectory.h"
#include "support/TemporaryRegistry.h"

namespace mornik {
namespace {

// Stands in for the user's dialogs: warnings are stored in the order they arrive, as text and
// caption, so a test can compare both or prove that none came.
class RecordedNotice : public UserNotice {
public:
    void Warn(const std::string& text, const std::string& caption) override {
        warnings.emplace_back(text, caption);
    }
    void BeginWait() override { ++waits; }
    void EndWait() override { --waits; }

    std::vector<std::pair<std::string, std::string>> warnings;
    // Net number of open waits. It is back at 0 only if each BeginWait was matched by an EndWait.
    int waits = 0;
};

// Builds a column as if it had been fetched, but already chosen, so that it appears in generated
// statements without a SelectAll. The type name is looked up once here, while the column stays
// tied to the given types, which must therefore outlive it.
ColumnEntry Column(const DataTypeNames& types, std::string name, int16_t sqlType, bool nullable,
                   int32_t length = 0, int32_t precision = 0, int16_t scale = 0) {
    ColumnEntry column(types);
    column.name = std::move(name);
    column.typeName = types.NameOf(sqlType);
    column.sqlType = sqlType;
    column.nullable = nullable;
    column.length = length;
    column.precision = precision;
    column.scale = scale;
    column.chosen = true;
    return column;
}

TEST(StatementTextsTest, QuoteNameDoublesInnerQuotes) {
    EXPECT_EQ(QuoteName("staff"), "\"staff\"");
    // The three characters a"b become six: the inner quote is doubled and a pair is put around the
    // whole.
    EXPECT_EQ(QuoteName("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(QuoteName(""), "\"\"");
}

TEST(StatementTextsTest, SaveWritesTheTextUnchangedOrSaysItCannot) {
    TempDirectory directory;
    RecordedNotice notice;
    EXPECT_TRUE(SaveStatementText(directory.Path("s.sql"), "SELECT a\r\n  FROM t\r\n", notice));
    // The line ends must come back as \r\n; a stream translating \n would store \r\r\n instead.
    EXPECT_EQ(directory.Read("s.sql"), "SELECT a\r\n  FROM t\r\n");
    // The directory no/such does not exist, so the file cannot be created. The successful save
    // before it must not have warned, hence exactly one warning below.
    EXPECT_FALSE(SaveStatementText(directory.Path("no/such/s.sql"), "x", notice));
    ASSERT_EQ(notice.warnings.size(), 1u);
    EXPECT_EQ(notice.warnings[0].first, "Error writing to file");
    EXPECT_EQ(notice.warnings[0].second, "IO Error");
}

TEST(ColumnEntryTest, TypeAndListTexts) {
    DataTypeNames types;
    // Sizes differ by type: INTEGER shows its precision in the list text only, VARCHAR shows one
    // number in both texts, DECIMAL shows precision and scale (9,2) but not its length 11, and
    // LONG VARCHAR shows none despite 65535. A type without a name, here SQL_GUID, reads UNKNOWN
    // and has no size.
    const struct {
        ColumnEntry column;
        const char* typeText;
        const char* listText;
    } cases[] = {
        {Column(types, "id", SQL_INTEGER, false, 4, 10), "INTEGER NOT NULL",
         "id  .....  INTEGER(10) [not null]"},
        {Column(types, "name", SQL_VARCHAR, true, 40, 40), "VARCHAR(40)",
         "name  .....  VARCHAR(40)"},
        {Column(types, "amount", SQL_DECIMAL, true, 11, 9, 2), "DECIMAL(9,2)",
         "amount  .....  DECIMAL(9,2)"},
        {Column(types, "text", SQL_LONGVARCHAR, true, 65535, 65535), "LONG VARCHAR",
         "text  .....  LONG VARCHAR"},
        {Column(types, "guid", SQL_GUID, false, 16, 36), "UNKNOWN NOT NULL",
         "guid  .....  UNKNOWN [not null]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.column.TypeText(), c.typeText);
        EXPECT_EQ(c.column.ListText(), c.listText);
    }
    ColumnEntry remarked = Column(types, "x", SQL_CHAR, true, 2, 2);
    remarked.remarks = "a note";
    EXPECT_EQ(remarked.ListText(), "x  .....  CHAR(2)  -  a note");
    // The null words are read when the text is made, not when the column is built: the existing
    // column changes from CHAR(2) to CHAR(2) NULL. An empty word also drops the blank before it,
    // so INTEGER ends without a trailing space.
    types.SetNullText("NULL");
    types.SetNotNullText("");
    EXPECT_EQ(remarked.TypeText(), "CHAR(2) NULL");
    EXPECT_EQ(Column(types, "id", SQL_INTEGER, false).TypeText(), "INTEGER");
}

// A table entry with the columns id (INTEGER, not nullable) and name (VARCHAR(40)).
class GeneratedStatementTest : public ::testing::Test {
protected:
    GeneratedStatementTest() : staff("", "", "staff", types), owned("", "dbo", "staff", types) {
        for (TableEntry* entry : {&staff, &owned}) {
            entry->Columns().push_back(Column(types, "id", SQL_INTEGER, false, 4, 10));
            entry->Columns().push_back(Column(types, "name", SQL_VARCHAR, true, 40, 40));
        }
    }

    // Declared before the two entries, because members are constructed in declaration order and
    // both constructors take it.
    DataTypeNames types;
    TableEntry staff;
    TableEntry owned;
};

TEST_F(GeneratedStatementTest, CreateTable) {
    // The first argument turns on quoting, the second puts everything on one line. In the broken
    // form the comma leads each following column.
    EXPECT_EQ(staff.MakeCreateTable(false, false),
              "CREATE TABLE staff (\r\n"
              "       id INTEGER NOT NULL\r\n"
              "      ,name VARCHAR(40)\r\n"
              "       )\r\n");
    EXPECT_EQ(staff.Text(), staff.MakeCreateTable(false, false));
    EXPECT_EQ(owned.MakeCreateTable(true, true),
              "CREATE TABLE \"dbo\".\"staff\" (\"id\" INTEGER NOT NULL, \"name\" VARCHAR(40))\r\n");
    // With id left out, name becomes the first column written and must get no comma before it.
    staff.Columns()[0].chosen = false;
    EXPECT_EQ(staff.MakeCreateTable(true, true),
              "CREATE TABLE \"staff\" (\"name\" VARCHAR(40))\r\n");
}

TEST_F(GeneratedStatementTest, Select) {
    // The one-line form keeps the two blanks that indent FROM in the broken form.
    EXPECT_EQ(staff.MakeSelect(false, true), "SELECT id, name  FROM staff\r\n");
    EXPECT_EQ(owned.MakeSelect(false, false), "SELECT id\r\n      ,name\r\n  FROM dbo.staff\r\n");
    EXPECT_EQ(owned.FullName(), "dbo.staff");
    EXPECT_EQ(owned.QuotedFullName(), "\"dbo\".\"staff\"");
    owned.DeselectAll();
    EXPECT_EQ(owned.ChosenCount(), 0u);
    owned.SelectAll();
    EXPECT_EQ(owned.ChosenCount(), 2u);
}

TEST(DataTypeNamesTest, DefaultNamesByCode) {
    const DataTypeNames types;
    const std::pair<int16_t, const char*> names[] = {
        {-4, "LONG BINARY"},  {-3, "VARBINARY"}, {-2, "BINARY"},
        {2, "NUMERIC"},       {3, "DECIMAL"},    {8, "DOUBLE PRECISION"},
        {6, "FLOAT"},         {7, "REAL"},       {4, "INTEGER"},
        {5, "SMALLINT"},      {-6, "TINYINT"},   {-5, "BIGINT"},
        {-1, "LONG VARCHAR"}, {12, "VARCHAR"},   {1, "CHAR"},
        {11, "TIMESTAMP"},    {10, "TIME"},      {9, "DATE"}};
    for (const auto& [code, name] : names) {
        EXPECT_EQ(types.NameOf(code), name) << code;
    }
    // A code without an entry gives a fixed word instead of an empty text or a failure.
    EXPECT_EQ(types.NameOf(91), "UNKNOWN");
}

TEST(DataTypeNamesTest, FilesSetOnlyWhatTheirValidLinesName) {
    TempDirectory directory;
    const std::string path = directory.Path("types.txt");
    // Keys match in any case, but a blank before the equal sign spoils one: "varchar " names
    // nothing, while bigint and not null are taken. Blanks around values are trimmed. Lines with
    // no key, no equal sign or an unknown key are skipped without failing the read. The temporary
    // stream closes at the end of the statement, so the text is on disk before ReadFile.
    std::ofstream(path) << "varchar = TEXT\r\nbigint=  INT8  \nnot null= NN \n=x\nno equal\n"
                           "NULL=\nnosuch=1\n";
    DataTypeNames types;
    // Gives the line "NULL=" something to clear: an empty value counts as a value.
    types.SetNullText("was");
    std::string error;
    ASSERT_TRUE(types.ReadFile(path, error)) << error;
    EXPECT_EQ(types.NameOf(SQL_VARCHAR), "VARCHAR");
    EXPECT_EQ(types.NameOf(SQL_BIGINT), "INT8");
    EXPECT_EQ(types.NotNullText(), "NN");
    EXPECT_EQ(types.NullText(), "");
    // Opening the file again truncates it, so it now holds this line alone. INT8 and NN survive
    // from the first read, as the written file shows.
    std::ofstream(path) << "VARCHAR=TEXT\n";
    ASSERT_TRUE(types.ReadFile(path, error));
    EXPECT_EQ(types.NameOf(SQL_VARCHAR), "TEXT");

    ASSERT_TRUE(types.WriteFile(path, error)) << error;
    const std::string written = directory.Read("types.txt");
    // The first 44 characters cover the two null words, one full type line and the start of the
    // next. The default name stays the key and the current name is the value, which lets a written
    // file be read back.
    EXPECT_EQ(written.substr(0, 44), "NULL=\nNOT NULL=NN\nLONG BINARY=LONG BINARY\nVA");
    EXPECT_NE(
        written.find("\nVARCHAR=TEXT\nCHAR=CHAR\nTIMESTAMP=TIMESTAMP\nTIME=TIME\nDATE=DATE\n"),
        std::string::npos)
        << written;
    DataTypeNames reread;
    ASSERT_TRUE(reread.ReadFile(path, error));
    EXPECT_EQ(reread.NameOf(SQL_BIGINT), "INT8");
    reread.Reset();
    EXPECT_EQ(reread.NameOf(SQL_BIGINT), "BIGINT");
    EXPECT_EQ(reread.NotNullText(), "NOT NULL");
    EXPECT_FALSE(reread.ReadFile(directory.Path("missing.txt"), error));
    EXPECT_FALSE(error.empty());
    // A directory holds no names: it is refused, not read as a file without lines.
    EXPECT_FALSE(reread.ReadFile(directory.Root(), error));
    EXPECT_EQ(error, "Is a directory");
}

TEST(DataTypeNamesTest, SettingsKeepTheNamesUnderTheirCodes) {
    TemporaryRegistry registry;
    const MornikSettings settings;
    DataTypeNames types;
    // Nothing is stored yet, so loading must leave the defaults in place.
    types.LoadSettings(settings);
    EXPECT_EQ(types.NameOf(SQL_VARCHAR), "VARCHAR");
    types.SetName(SQL_VARCHAR, "TEXT");
    types.SetName(SQL_BIGINT, "INT8");
    types.SetNullText("NULL");
    types.SaveSettings(settings);
    // The key is the word keyword followed by the signed decimal type code: SQL_VARCHAR is 12 and
    // SQL_BIGINT is -5. Names saved earlier are found only while this scheme stays the same.
    EXPECT_EQ(settings.ReadText("keyword12", ""), "TEXT");
    EXPECT_EQ(settings.ReadText("keyword-5", ""), "INT8");
    EXPECT_EQ(settings.ReadText("Null", ""), "NULL");
    DataTypeNames loaded;
    loaded.LoadSettings(settings);
    EXPECT_EQ(loaded.NameOf(SQL_VARCHAR), "TEXT");
    EXPECT_EQ(loaded.NullText(), "NULL");
    EXPECT_EQ(loaded.NotNullText(), "NOT NULL");
}

TEST(MornikSettingsTest, NumbersAreKeptAsNumbers) {
    TemporaryRegistry registry;
    const MornikSettings settings;
    EXPECT_EQ(settings.ReadInteger("NoBreaks", 7), 7);
    ASSERT_TRUE(settings.WriteInteger("NoBreaks", 1));
    ASSERT_TRUE(settings.WriteInteger("Wide", -2));
    EXPECT_EQ(settings.ReadInteger("NoBreaks", 0), 1);
    EXPECT_EQ(settings.ReadInteger("Wide", 0), -2);
    // A text of four bytes (with its zero) is no number.
    ASSERT_TRUE(settings.WriteText("QuoteNames", "abc"));
    EXPECT_EQ(settings.ReadInteger("QuoteNames", 0), 0);
    // The reverse case: a value stored as a number is not turned into text, and the default comes
    // back.
    EXPECT_EQ(settings.ReadText("NoBreaks", "text"), "text");
}

class TableCatalogTest : public MornikDatabaseTest {
protected:
    // Returns the first entry with this name, whatever its schema, or nullptr. The catalogue keeps
    // ownership of the entry.
    TableEntry* Find(const std::string& name) {
        for (const auto& entry : catalog.Entries()) {
            if (entry->Name() == name) {
                return entry.get();
            }
        }
        return nullptr;
    }

    DataTypeNames types;
    RecordedNotice notice;
    // Comes after types and notice because its initialiser uses both.
    TableCatalog catalog{types, notice};
};

TEST_P(TableCatalogTest, LooksUpTablesAndTheirColumns) {
    Execute("DROP TABLE IF EXISTS other");
    ASSERT_TRUE(Execute("CREATE TABLE other (x INTEGER)"));
    catalog.FetchTables("", "", "staff");
    EXPECT_TRUE(catalog.Entries().empty()) << "no connection";
    catalog.SetConnection(&connection);
    // The underscore is a pattern character matching any single character, so st_ff finds staff
    // and leaves out other.
    catalog.FetchTables("", "", "st_ff");
    ASSERT_EQ(catalog.Entries().size(), 1u);
    TableEntry* staff = catalog.Entries()[0].get();
    EXPECT_EQ(staff->Name(), "staff");
    EXPECT_EQ(catalog.Chosen(), nullptr);
    // Nothing is chosen yet, so this call must cope with having no table.
    catalog.EnsureColumns();

    catalog.ChooseTable(staff);
    EXPECT_EQ(catalog.Chosen(), staff);
    catalog.EnsureColumns();
    ASSERT_EQ(staff->Columns().size(), 3u);
    const ColumnEntry& id = staff->Columns()[0];
    EXPECT_EQ(id.name, "id");
    EXPECT_EQ(id.sqlType, SQL_INTEGER);
    EXPECT_EQ(staff->Columns()[1].name, "name");
    EXPECT_EQ(staff->Columns()[1].sqlType, SQL_VARCHAR);
    EXPECT_EQ(staff->Columns()[1].precision, 40);
    EXPECT_TRUE(staff->Columns()[1].nullable);

    // The choice of columns lasts while the same table stays chosen.
    staff->Columns()[1].chosen = true;
    catalog.EnsureColumns();
    EXPECT_TRUE(staff->Columns()[1].chosen);
    // Only name appears, so fetched columns start unchosen, unlike those made by Column. FullName
    // is used because the schema may differ between databases.
    EXPECT_EQ(staff->MakeSelect(false, true), "SELECT name  FROM " + staff->FullName() + "\r\n");

    // Choosing another table and back fetches the columns again.
    catalog.FetchTables("", "", "%");
    TableEntry* other = Find("other");
    ASSERT_NE(other, nullptr);
    catalog.ChooseTable(other);
    catalog.EnsureColumns();
    ASSERT_EQ(other->Columns().size(), 1u);
    // Looked up again, since the pointer from before the last FetchTables may no longer belong to
    // an entry.
    staff = Find("staff");
    catalog.ChooseTable(staff);
    catalog.EnsureColumns();
    ASSERT_EQ(staff->Columns().size(), 3u);
    EXPECT_EQ(staff->ChosenCount(), 0u);
    EXPECT_TRUE(notice.warnings.empty());
    EXPECT_EQ(notice.waits, 0);
    Execute("DROP TABLE other");
}

// SQLite keeps names of any length, its catalogue describes them as 255 characters: a longer
// name comes cut, which would name another table or column, and a warning names its column.
TEST_P(TableCatalogTest, NamesThatComeCutAreWarnedOf) {
    if (IsPostgres()) {
        GTEST_SKIP() << "PostgreSQL keeps names of at most 63 bytes";
    }
    const std::string table(1100, 't');
    Execute("DROP TABLE IF EXISTS " + table);
    Execute("DROP TABLE IF EXISTS wide");
    ASSERT_TRUE(Execute("CREATE TABLE " + table + " (x INTEGER)"));
    ASSERT_TRUE(Execute("CREATE TABLE wide (" + std::string(1100, 'c') + " INTEGER)"));
    catalog.SetConnection(&connection);
    // The pattern keeps wide and staff out, so one entry and one warning are expected. The row
    // with the cut name is still listed.
    catalog.FetchTables("", "", "ttt%");
    ASSERT_EQ(catalog.Entries().size(), 1u);
    EXPECT_EQ(notice.warnings, (std::vector<std::pair<std::string, std::string>>{
                                   {"Column 'TABLE_NAME' data value truncated", "ODBC error"}}));
    // Built by hand with a short name, so the only name that can be cut here is the column's.
    TableEntry wide("", "", "wide", types);
    notice.warnings.clear();
    wide.FetchColumns(connection, notice);
    ASSERT_EQ(wide.Columns().size(), 1u);
    EXPECT_EQ(notice.warnings, (std::vector<std::pair<std::string, std::string>>{
                                   {"Column 'COLUMN_NAME' data value truncated", "ODBC error"}}));
    notice.warnings.clear();
    catalog.FetchTables("", "", "staff");
    catalog.ChooseTable(catalog.Entries().at(0).get());
    catalog.EnsureColumns();
    EXPECT_TRUE(notice.warnings.empty());
    // The drop needs the full name; the one held by the catalogue was cut.
    Execute("DROP TABLE " + table);
    Execute("DROP TABLE wide");
}

TEST_P(TableCatalogTest, FailingLookupIsShownAsAnOdbcError) {
    TableEntry entry("", "", "staff", types);
    // Never connected, so the lookup fails. The failure must end as one warning with no columns;
    // its wording is not compared.
    DbConnection closed;
    entry.FetchColumns(closed, notice);
    EXPECT_TRUE(entry.Columns().empty());
    ASSERT_EQ(notice.warnings.size(), 1u);
    EXPECT_EQ(notice.warnings[0].second, "ODBC error");
}

MORNIK_ON_EACH_DATABASE(TableCatalogTest);

}  // namespace
}  // namespace mornik
