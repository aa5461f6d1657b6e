#include "programs/mornik/BatchRunner.h"

#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "foundation/FrelkBuildInfo.h"
#include "platform/SystemError.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NamedFileOpen.h"
#include "platform/files/NamedPath.h"
#include "platform/odbc/OdbcValueRoom.h"
#include "platform/process/ConsoleControl.h"
#include "platform/text/DecimalReading.h"
#include "programs/mornik/BatchOptions.h"
#include "programs/mornik/ColumnConversions.h"
#include "programs/mornik/DbCommand.h"
#include "programs/mornik/DbConnection.h"
#include "programs/mornik/DbEnvironment.h"
#include "programs/mornik/DbStatement.h"
#include "programs/mornik/InputLineReader.h"
#include "programs/mornik/MornikTexts.h"

namespace mornik {

namespace {

constexpr const char* kProgramName = "VINTREL";
constexpr int kMajorVersion = 2;
constexpr int kMinorVersion = 7;
constexpr const char* kBits = "32";
// Option x maps its characters to these, place by place.
constexpr std::string_view kMappedCharacters = "()<>";
constexpr const char* kDefaultMapped = "[]{}";
// A field of at least this many characters is bound as a long text.
constexpr size_t kLongTextLength = 254;
// The number of digits of a NUMERIC input field.
constexpr int32_t kNumericPrecision = 15;
// The column sizes of dates and times for the driver, the characters of their text forms: a
// driver may cut a time stamp to the size it is told ("2001-10-04 09:56" of 16), so it is told
// the whole form, "yyyy-mm-dd hh:mm:ss" and a point with every digit of the nanoseconds.
constexpr uint32_t kDateTextLength = 10;
constexpr uint32_t kTimeTextLength = 8;
constexpr int16_t kFractionDigits = 9;
constexpr uint32_t kTimestampTextLength = 20 + kFractionDigits;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A failure's line on standard error, where the output file does not say why the run fails:
// it holds no status lines (option m), or it cannot be written.
void TellFailure(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// Why the output file cannot be written, worded as the console programs word a file failure;
// the error is the one the failing call left.
void TellOutputFailure(const std::string& name, int error) {
    const char* refusal = platform::RefusedPathText(name, platform::NamedPathUse::WriteFile);
    TellFailure(std::string("IO error: ") + (refusal != nullptr ? refusal : std::strerror(error)) +
                " [" + name + "]");
}

// A file the run reads (input lines, statement lines); none when it cannot be opened, and for
// a directory, which holds no lines to read.
FileHandle OpenReadFile(const std::string& name) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
        return nullptr;
    }
    return FileHandle(platform::OpenNamedStream(name.c_str(), "r"));
}

// The output file: text lines that end with CR LF.
class BatchOutput {
public:
    explicit BatchOutput(std::FILE* file) : file(file) {}
    void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), file); }
    void Line(std::string_view text) {
        Write(text);
        Write("\r\n");
    }

private:
    std::FILE* file;
};

// A bound result column as the rows are written.
struct OutputColumn {
    DbColumn* column = nullptr;
    int32_t number = 0;
    bool breakBefore = false;
    size_t fixedWidth = 0;  // 0: the value's own width
};

void RegisterOptions(BatchOptions& options) {
    for (const char letter : std::string_view("bcefhimnopqrstuvw")) {
        options.Register(letter, "");
    }
    options.Register('d', ",");
    options.Register('h', "\\n");
    options.Register('x', kDefaultMapped);
}

std::string Banner() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char time[80];
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The build time reads "Oct  4 2001 09:56:17": the date, a blank and the time.
    const std::string_view buildTime = kFrelkBuildTime;
    const size_t split = buildTime.rfind(' ');
    const std::string buildDate(buildTime.substr(0, split));
    const std::string buildClock(buildTime.substr(split + 1));
    char banner[256];
    std::snprintf(banner, sizeof banner, "%s %s V%d.%d (%s-bit version, compiled: %s %s)", time,
                  kProgramName, kMajorVersion, kMinorVersion, kBits, buildDate.c_str(),
                  buildClock.c_str());
    return banner;
}

void MapStatementCharacters(std::string& statement, std::string_view from) {
    for (char& c : statement) {
        const size_t place = from.find(c);
        if (place < kMappedCharacters.size()) {
            c = kMappedCharacters[place];
        }
    }
}

// Appends the lines of the statement file; the text of the failure, empty when it was read.
std::string AppendStatementFile(std::string& statement, const std::string& fileName) {
    const FileHandle file = OpenReadFile(fileName);
    if (!file) {
        return "Cannot open statement file: " + fileName;
    }
    InputLineReader lines;
    while (lines.NextLine(file.get())) {
        statement += ' ';
        statement += Trimmed(lines.Line());
    }
    return lines.LineTooLong() ? "Statement file line too long: " + fileName : std::string();
}

// Gives the columns the widths of option f, one entry per column while both last; an empty
// entry, or a width of 0 or less, is none. The text of the refusal of an entry that is no whole
// number, or of a width beyond the largest field, which no column takes (made narrower it would
// move every later field of the line); empty when every entry is taken.
std::string SetFixedWidths(std::vector<OutputColumn>& columns, std::string_view list) {
    for (OutputColumn& column : columns) {
        if (list.empty()) {
            break;
        }
        const size_t comma = std::min(list.find(','), list.size());
        const std::string_view entry = list.substr(0, comma);
        list.remove_prefix(std::min(comma + 1, list.size()));
        int64_t width = 0;
        if (!Trimmed(entry).empty() &&
            !platform::ReadWholeNumberText(entry, std::numeric_limits<int64_t>::min(),
                                           std::numeric_limits<int64_t>::max(), width)) {
            return "Fixed width " + std::string(entry) + " is not a number of bytes";
        }
        if (width > kMaxValueSize) {
            return "Fixed width " + std::to_string(width) + " is beyond " +
                   std::to_string(kMaxValueSize);
        }
        column.fixedWidth = static_cast<size_t>(std::max<int64_t>(width, 0));
    }
    return {};
}

void SkipSeparators(std::string_view& list) {
    while (!list.empty() && (list.front() == ' ' || list.front() == ',')) {
        list.remove_prefix(1);
    }
}

// Marks the columns that the steps of option b break before; the last step serves again when
// the list is used up, and a step below 1 ends the marking. The text of the refusal of a step
// that is no whole number; empty when every step is taken.
std::string MarkLineBreaks(std::vector<OutputColumn>& columns, std::string_view list) {
    SkipSeparators(list);
    size_t current = 0;
    int64_t step = 0;
    for (;;) {
        if (!list.empty()) {
            const std::string_view entry = list.substr(0, list.find_first_of(" ,"));
            if (!platform::ReadWholeNumberText(entry, std::numeric_limits<int64_t>::min(),
                                               std::numeric_limits<int64_t>::max(), step)) {
                return "Line break step " + std::string(entry) + " is not a number of columns";
            }
            list.remove_prefix(entry.size());
            SkipSeparators(list);
        }
        if (step < 1 || static_cast<uint64_t>(step) >= columns.size() - current) {
            return {};
        }
        current += static_cast<size_t>(step);
        columns[current].breakBefore = true;
    }
}

bool HoldsCharacter(std::string_view set, std::string_view character) {
    for (size_t at = 0; at < set.size();) {
        const size_t length = platform::CharacterLength(set.substr(at));
        if (set.substr(at, length) == character) {
            return true;
        }
        at += length;
    }
    return false;
}

class BatchRun {
public:
    BatchRun(const BatchOptions& options, BatchOutput& output) : options(options), output(output) {}

    bool Run(const std::string& statementText, std::FILE* input);

private:
    bool ExecuteOnce(const std::string& statementText, InputLineReader* reader);
    void WriteStatus(std::string_view text) {
        if (options.IsGiven('m')) {
            output.Line(text);
        }
    }
    // A failure of the run: its status line, else its line on standard error.
    void ReportFailure(std::string_view text) {
        if (options.IsGiven('m')) {
            output.Line(text);
        } else {
            TellFailure(text);
        }
    }
    void WriteDataSources();
    std::vector<OutputColumn> BindOutputColumns(DbStatement& statement);
    bool WriteRows(DbStatement& statement, const std::vector<OutputColumn>& columns);
    void WriteValue(const OutputColumn& column);
    InputFieldFormat FieldFormat() const;

    const BatchOptions& options;
    BatchOutput& output;
    DbConnection connection;
    std::string value;
};

InputFieldFormat BatchRun::FieldFormat() const {
    InputFieldFormat format;
    format.quoted = options.IsGiven('q');
    format.quote = options.Value('q').empty() ? "\"" : options.Value('q');
    format.delimiter = options.Value('d');
    format.typeLetters = options.Value('t');
    format.nullFields = options.IsGiven('n');
    return format;
}

bool BatchRun::Run(const std::string& statementText, std::FILE* input) {
    DbEnvironment& environment = DbEnvironment::Instance();
    if ((!environment.IsOpen() && !environment.Open()) ||
        !connection.Connect(options.Value('s'), options.Value('u'), options.Value('p'))) {
        ReportFailure(environment.Message());
        if (!options.IsGiven('m')) {
            output.Line("");
        }
        return false;
    }
    if (input == nullptr) {
        return ExecuteOnce(statementText, nullptr);
    }
    bool succeeded = true;
    InputLineReader reader;
    while (succeeded && reader.NextLine(input)) {
        succeeded = ExecuteOnce(statementText, &reader);
    }
    if (reader.LineTooLong()) {
        ReportFailure("Input line too long");
        return false;
    }
    return succeeded;
}

bool BatchRun::ExecuteOnce(const std::string& statementText, InputLineReader* reader) {
    DbStatement statement;
    DbCommand command;
    command.SetText(statementText);
    if (reader != nullptr) {
        if (const int32_t field = BindInputFields(command, *reader, FieldFormat()); field != 0) {
            ReportFailure("Input field " + std::to_string(field) + " does not fit its parameter");
            return false;
        }
    }
    const bool executed = connection.Execute(command, statement);
    if (executed) {
        WriteStatus(DbEnvironment::Instance().Message());
    } else {
        ReportFailure(DbEnvironment::Instance().Message());
    }
    if (options.IsGiven('o')) {
        WriteDataSources();
    }
    if (!executed) {
        return false;
    }
    std::vector<OutputColumn> columns = BindOutputColumns(statement);
    std::string refusal;
    if (options.IsGiven('f')) {
        refusal = SetFixedWidths(columns, options.Value('f'));
    }
    if (refusal.empty() && options.IsGiven('b')) {
        refusal = MarkLineBreaks(columns, options.Value('b'));
    }
    if (!refusal.empty()) {
        ReportFailure(refusal);
        return false;
    }
    return WriteRows(statement, columns);
}

void BatchRun::WriteDataSources() {
    DbEnvironment& environment = DbEnvironment::Instance();
    while (const auto name = environment.NextDataSource()) {
        output.Line(":" + *name);
    }
}

std::vector<OutputColumn> BatchRun::BindOutputColumns(DbStatement& statement) {
    std::vector<OutputColumn> columns;
    const int16_t count = statement.ColumnCount();
    for (int32_t number = 1; number <= count; ++number) {
        DbColumnInfo description;
        if (!statement.Describe(number, description)) {
            continue;
        }
        if (options.IsGiven('c')) {
            // The name as long as it is; the numbers' part has room for every value.
            char numbers[128];
            std::snprintf(numbers, sizeof numbers, ", %d, %ld, %ld, %ld, %s", description.sqlType,
                          static_cast<long>(description.bufferSize),
                          static_cast<long>(description.precision),
                          static_cast<long>(description.scale),
                          description.nullable ? "nullable" : "notnull");
            output.Line(">" + description.name + numbers);
        }
        // A column that cannot be bound stays out of the rows as one Describe rejects.
        if (DbColumn* column = statement.Bind(number, &description)) {
            columns.push_back({column, number, false, 0});
        }
    }
    return columns;
}

void BatchRun::WriteValue(const OutputColumn& column) {
    if (column.column->IsNull()) {
        value = options.IsGiven('n') ? "NULL" : "";
    } else {
        column.column->ToText(value);
        BlankCharacters(value, options.Value('r'));
        ReplaceLineBreaks(value, options.Value('h'));
    }
    if (column.fixedWidth > 0) {
        FitToWidth(value, column.fixedWidth);
    }
    const bool quoted = options.IsGiven('q');
    const std::string_view quote =
        options.Value('q').empty() ? std::string_view("\"") : options.Value('q');
    if (quoted) {
        output.Write(quote);
    }
    output.Write(value);
    if (quoted) {
        output.Write(quote);
    }
    output.Write(options.Value('d'));
}

// A fetch that fails ends the rows and fails the run: rows are missing. So does a value that
// came cut (a text longer than its buffer): after the rows, a line names each such column.
bool BatchRun::WriteRows(DbStatement& statement, const std::vector<OutputColumn>& columns) {
    std::string failure;
    while (statement.Fetch(&failure)) {
        for (const OutputColumn& column : columns) {
            if (column.breakBefore) {
                output.Write("\r\n");
            }
            WriteValue(column);
        }
        output.Write("\r\n");
    }
    for (const DbColumn* column : statement.CutColumns()) {
        ReportFailure(CutValueText(*column));
    }
    if (!failure.empty()) {
        ReportFailure(failure);
        return false;
    }
    return statement.CutColumns().empty();
}

// Everything a run writes to its output: banner, echo, status lines, descriptions and rows.
bool WriteBatch(std::string_view commandLine, const BatchOptions& options, std::string statement,
                BatchOutput& output) {
    if (options.IsGiven('v')) {
        output.Line(Banner());
    }
    if (options.IsGiven('i')) {
        std::string echoed(commandLine);
        MaskPassword(echoed);
        output.Line(echoed);
    }
    if (options.IsGiven('x')) {
        // "/x" alone maps the default characters.
        const std::string& mapped = options.Value('x');
        MapStatementCharacters(statement, mapped.empty() ? kDefaultMapped : mapped);
    }
    if (options.IsGiven('w')) {
        if (const std::string failure = AppendStatementFile(statement, options.Value('w'));
            !failure.empty()) {
            TellFailure(failure);
            return false;
        }
    }
    FileHandle input;
    if (options.IsGiven('e')) {
        input = OpenReadFile(options.Value('e'));
        if (!input) {
            const std::string failure = "Cannot open input file: " + options.Value('e');
            if (options.IsGiven('m')) {
                output.Write(failure);
            } else {
                TellFailure(failure);
            }
            output.Write("\r\n");
            return false;
        }
    }
    BatchRun run(options, output);
    return run.Run(statement, input.get());
}

}  // namespace

void ReplaceLineBreaks(std::string& value, std::string_view replacement) {
    size_t at = value.find_first_of("\r\n");
    while (at != std::string::npos) {
        size_t length = 1;
        if (at + 1 < value.size() && (value[at + 1] == '\r' || value[at + 1] == '\n') &&
            value[at + 1] != value[at]) {
            length = 2;
        }
        value.replace(at, length, replacement);
        at = value.find_first_of("\r\n", at + replacement.size());
    }
}

void BlankCharacters(std::string& value, std::string_view set) {
    if (set.empty()) {
        return;
    }
    // The value shrinks where a character of several bytes becomes a blank, so the bytes kept
    // move towards the front, never past the ones still to be read.
    size_t written = 0;
    for (size_t at = 0; at < value.size();) {
        const size_t length = platform::CharacterLength(std::string_view(value).substr(at));
        if (HoldsCharacter(set, std::string_view(value).substr(at, length))) {
            value[written++] = ' ';
        } else {
            for (size_t byte = 0; byte < length; ++byte) {
                value[written++] = value[at + byte];
            }
        }
        at += length;
    }
    value.resize(written);
}

void FitToWidth(std::string& value, size_t width) {
    if (value.size() > width) {
        value.resize(platform::WholeCharactersLength(std::string_view(value).substr(0, width)));
    }
    value.resize(width, ' ');
}

int32_t CountDecimals(std::string_view text, int32_t limit) {
    const size_t separator = text.find_first_of(".,");
    if (separator == std::string_view::npos) {
        return 0;
    }
    const auto digits = std::count_if(text.begin() + static_cast<std::ptrdiff_t>(separator),
                                      text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return static_cast<int32_t>(std::min<std::ptrdiff_t>(digits, limit));
}

int32_t BindInputFields(DbCommand& command, InputLineReader& reader,
                        const InputFieldFormat& format) {
    std::string field;
    for (int32_t number = 1; reader.NextField(field, format.quoted, format.quote, format.delimiter);
         ++number) {
        // The driver numbers parameters in 16 bits: a field beyond would take another's place.
        if (number > std::numeric_limits<SQLUSMALLINT>::max()) {
            return number;
        }
        const size_t place = static_cast<size_t>(number - 1);
        const char letter = place < format.typeLetters.size() ? format.typeLetters[place] : ' ';
        DbColumnInfo description;
        description.name = "Input field " + std::to_string(number);
        description.nullable = true;
        switch (letter) {
            case 'd':
                description.sqlType = SQL_DATE;
                description.precision = kDateTextLength;
                break;
            case 't':
                description.sqlType = SQL_TIME;
                description.precision = kTimeTextLength;
                break;
            case 's':
                description.sqlType = SQL_TIMESTAMP;
                description.precision = kTimestampTextLength;
                description.scale = kFractionDigits;
                break;
            case 'i':
                description.sqlType = SQL_INTEGER;
                description.precision = 10;
                break;
            case 'f':
                description.sqlType = SQL_DOUBLE;
                description.precision = 15;
                break;
            case 'n':
                description.sqlType = SQL_NUMERIC;
                description.precision = kNumericPrecision;
                description.scale = static_cast<int16_t>(CountDecimals(field, kNumericPrecision));
                break;
            default:
                description.sqlType = field.size() < kLongTextLength ? SQL_CHAR : SQL_LONGVARCHAR;
                description.precision = static_cast<uint32_t>(field.size());
                break;
        }
        MapSqlType(description);
        DbColumn& parameter = command.AddParameter(number, description);
        if (format.nullFields && field == "NULL") {
            parameter.SetNull();
        } else if (!parameter.SetFromText(field)) {
            return number;
        }
    }
    return 0;
}

namespace {

// A signal (Ctrl-C, SIGTERM, a hang-up) ends the program as its default action does, but first
// removes the replacement's new file, which would otherwise stay beside the output, partly
// written or, while the input's FIFO is waited for, empty. A new file that has already taken
// the output's place is gone from its name, and the removal finds nothing.
platform::ConsoleControl::Registration RemoveOnSignal(
    const platform::FileReplacement& replacement) {
    if (replacement.WritesInPlace()) {
        return {};
    }
    try {
        return platform::ConsoleControl::Install([newFile = replacement.GetWritePath()](int) {
            ::unlink(newFile.c_str());
            return false;
        });
    } catch (const platform::SystemError&) {
        // No signal thread: a signal leaves the new file, which the next export removes.
        return {};
    }
}

}  // namespace

bool RunBatch(std::string_view commandLine) {
    BatchOptions options;
    RegisterOptions(options);
    BatchCommandLine parsed = ParseBatchCommandLine(commandLine, options);
    const std::string& outputName = parsed.outputFile;
    // The output is written aside and takes the file's place at the end, so that a run killed
    // on its way leaves the file as it was; a device or FIFO is written in place.
    platform::FileReplacement replacement(outputName);
    if (!replacement.Begin()) {
        TellOutputFailure(outputName, errno);
        return false;
    }
    const platform::ConsoleControl::Registration removal = RemoveOnSignal(replacement);
    FileHandle outputFile(platform::OpenNamedStream(replacement.GetWritePath().c_str(), "wb"));
    if (!outputFile) {
        TellOutputFailure(outputName, errno);
        return false;
    }
    BatchOutput output(outputFile.get());
    const bool succeeded = WriteBatch(commandLine, options, parsed.statement, output);
    // Rows that did not reach the file fail the run (a full disk, for instance), and the file
    // keeps what it held before.
    const bool written = std::fflush(outputFile.get()) == 0 && !std::ferror(outputFile.get()) &&
                         std::fclose(outputFile.release()) == 0 && replacement.Commit();
    if (!written) {
        TellOutputFailure(outputName, errno);
    }
    return written && succeeded;
}

}  // namespace mornik
