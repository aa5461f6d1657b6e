/*
 * Describes one table and builds CREATE TABLE and SELECT texts from its chosen columns.
 * FetchColumns fills the column list from the connection's catalogue; SelectAll, DeselectAll and
 * the flag on a column decide which ones count. Both statement builders overwrite the same text
 * and return a reference to it, so a caller must copy the result before making another. The full
 * names, plain and quoted, are joined once in the constructor.
 */
#include "programs/mornik/TableEntry.h"

#include <algorithm>
#include <array>

#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/DbStatement.h"
#include "programs/mornik/MornikTexts.h"
#include "programs/mornik/StatementTexts.h"
#include "programs/mornik/UserNotice.h"

namespace mornik {

namespace {

// The result columns of the column catalogue that an entry reads.
enum ColumnCatalogColumn : int32_t {
    kColumnName = 4,
    kDataType = 5,
    kTypeName = 6,
    kPrecision = 7,
    kLength = 8,
    kScale = 9,
    kNullable = 11,
    kRemarks = 12,
};

constexpr std::array kColumnCatalogColumns = {kColumnName, kDataType, kTypeName, kPrecision,
                                              kLength,     kScale,    kNullable, kRemarks};

constexpr const char* kLineBreak = "\r\n";
// Before the first column and the closing parenthesis of a statement with line breaks.
constexpr const char* kFirstIndent = "       ";
// Before every later column.
constexpr const char* kNextIndent = "      ,";

// Empty parts leave no stray dot: an empty qualifier with owner DBO and name ITEMS gives
// DBO.ITEMS. Each part is quoted by itself, so the dot stays outside the quotes: "DBO"."ITEMS".
std::string JoinedParts(const std::string& qualifier, const std::string& owner,
                        const std::string& name, bool quote) {
    std::string joined;
    for (const std::string* part : {&qualifier, &owner, &name}) {
        if (part->empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += '.';
        }
        joined += quote ? QuoteName(*part) : *part;
    }
    return joined;
}

// A null column reads as 0.
int16_t ShortOf(const DbColumn* column) {
    int16_t value = 0;
    if (column != nullptr) {
        column->ToShort(value);
    }
    return value;
}

int32_t LongOf(const DbColumn* column) {
    int32_t value = 0;
    if (column != nullptr) {
        column->ToLong(value);
    }
    return value;
}

}  // namespace

void WarnOfCutValues(const DbStatement& statement, UserNotice& notice) {
    for (const DbColumn* column : statement.CutColumns()) {
        notice.Warn(CutValueText(*column), "ODBC error");
    }
}

// The joined names are built from the members through this->, because the parameters of the same
// names have been moved from. Members are initialised in the order the class declares them, so the
// three parts must be declared before the two joined names.
TableEntry::TableEntry(std::string qualifier, std::string owner, std::string name,
                       const DataTypeNames& types)
    : qualifier(std::move(qualifier)),
      owner(std::move(owner)),
      name(std::move(name)),
      fullName(JoinedParts(this->qualifier, this->owner, this->name, false)),
      quotedFullName(JoinedParts(this->qualifier, this->owner, this->name, true)),
      types(&types) {}

void TableEntry::FetchColumns(DbConnection& connection, UserNotice& notice) {
    columns.clear();
    notice.BeginWait();
    DbStatement statement;
    if (connection.Columns(statement, qualifier, owner, name)) {
        // Indexed by catalogue column number, hence one slot more than kRemarks; the slots of
        // numbers not in kColumnCatalogColumns stay null.
        std::array<DbColumn*, kRemarks + 1> bound{};
        for (const int32_t number : kColumnCatalogColumns) {
            bound[number] = statement.Bind(number);
        }
        while (statement.Fetch()) {
            ColumnEntry& column = columns.emplace_back(*types);
            column.name = TextOf(bound[kColumnName]);
            column.typeName = TextOf(bound[kTypeName]);
            column.remarks = Trimmed(TextOf(bound[kRemarks]));
            column.sqlType = ShortOf(bound[kDataType]);
            column.scale = ShortOf(bound[kScale]);
            // Only the value 1 counts as nullable; any other, including the 0 that ShortOf gives
            // for a null column, does not.
            column.nullable = ShortOf(bound[kNullable]) == 1;
            column.precision = LongOf(bound[kPrecision]);
            column.length = LongOf(bound[kLength]);
        }
        // This comes before Free, since the warnings read the statement's columns.
        WarnOfCutValues(statement, notice);
    } else {
        notice.Warn(DbEnvironment::Instance().Message(), "ODBC error");
    }
    statement.Free();
    notice.EndWait();
}

void TableEntry::SelectAll() {
    for (ColumnEntry& column : columns) {
        column.chosen = true;
    }
}

void TableEntry::DeselectAll() {
    for (ColumnEntry& column : columns) {
        column.chosen = false;
    }
}

size_t TableEntry::ChosenCount() const {
    return static_cast<size_t>(std::count_if(columns.begin(), columns.end(),
                                             [](const ColumnEntry& c) { return c.chosen; }));
}

std::string TableEntry::TableName(bool quote) const {
    return quote ? quotedFullName : fullName;
}

std::string TableEntry::ColumnName(const ColumnEntry& column, bool quote) const {
    return quote ? QuoteName(column.name) : column.name;
}

const std::string& TableEntry::MakeCreateTable(bool quote, bool noBreaks) {
    text = "CREATE TABLE " + TableName(quote) + " (";
    bool first = true;
    for (const ColumnEntry& column : columns) {
        if (!column.chosen) {
            continue;
        }
        if (noBreaks) {
            text += first ? "" : ", ";
        } else {
            // Both indents are seven characters wide, the later one ending in the comma, so the
            // column names line up below each other.
            text += kLineBreak;
            text += first ? kFirstIndent : kNextIndent;
        }
        text += ColumnName(column, quote) + " " + column.TypeText();
        first = false;
    }
    if (noBreaks) {
        text += ")";
    } else {
        text += std::string(kLineBreak) + kFirstIndent + ")";
    }
    text += kLineBreak;
    return text;
}

const std::string& TableEntry::MakeSelect(bool quote, bool noBreaks) {
    text = "SELECT ";
    bool first = true;
    for (const ColumnEntry& column : columns) {
        if (!column.chosen) {
            continue;
        }
        // The first column follows "SELECT " directly. That is seven characters, as are
        // kNextIndent and "  FROM ", so the columns and the table name line up. Without breaks,
        // columns A and B of table T give "SELECT A, B  FROM T" and a line break.
        if (!first) {
            text += noBreaks ? ", " : std::string(kLineBreak) + kNextIndent;
        }
        text += ColumnName(column, quote);
        first = false;
    }
    if (!noBreaks) {
        text += kLineBreak;
    }
    text += "  FROM " + TableName(quote) + kLineBreak;
    return text;
}

}  // namespace mornik
