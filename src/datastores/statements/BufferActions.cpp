// The BUFFER statements and the buffer functions, over the run's row buffers. No statement of
// the family stops the program: every failure goes to the STATUS variable when one is given and
// is dropped otherwise. Each procedure takes every option it owns first.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

#include "datastores/RowBufferSet.h"
#include "foundation/DecimalNumber.h"
#include "foundation/OptionNumbers.h"
#include "foundation/StringList.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "platform/text/DecimalReading.h"

namespace {

// The STATUS clause of a statement. The operation reports into Target(); what it reported goes
// to the clause's variable when the statement ends. Without the clause Target() is null and
// nothing is reported.
class StatusClause {
public:
    explicit StatusClause(ActionEnvironment& environment)
        : variable(environment.TakeSlot(OptionIndex::BufferStatusAction)) {}
    StatusClause(const StatusClause&) = delete;
    StatusClause& operator=(const StatusClause&) = delete;
    ~StatusClause() {
        if (variable != nullptr) {
            variable->SetText(reported);
        }
    }

    bool IsGiven() const { return variable != nullptr; }
    TextString* Target() { return variable != nullptr ? &reported : nullptr; }
    const TextString& Reported() const { return reported; }
    void Report(const char* text) { reported.Assign(text); }
    void Report(const TextString& text) { reported = text; }
    void ReportMissing(const TextString& name) {
        reported.Assign("Buffer named \"");
        reported.Append(name);
        reported.Append("\" not found");
    }

private:
    ScriptVariable* variable;
    TextString reported;
};

RowBufferSet& Buffers(ActionEnvironment& environment) {
    return environment.Family<RowBufferSet>();
}

// The buffer of that name; null, reported as missing, when none is open.
RowBuffer* FindBuffer(ActionEnvironment& environment, const TextString& name,
                      StatusClause& status) {
    RowBuffer* buffer = Buffers(environment).Find(name);
    if (buffer == nullptr) {
        status.ReportMissing(name);
    }
    return buffer;
}

// The statement's buffer and the other buffer it names (COPY, COMPARE, FIELDS FROM): both, or
// false with the first missing one reported.
bool FindBufferPair(ActionEnvironment& environment, const TextString& name,
                    const TextString& otherName, StatusClause& status, RowBuffer*& buffer,
                    RowBuffer*& other) {
    buffer = FindBuffer(environment, name, status);
    if (buffer == nullptr) {
        return false;
    }
    other = FindBuffer(environment, otherName, status);
    return other != nullptr;
}

// The buffer named by the last operand, for the statements that take no other operand.
RowBuffer* PopBuffer(Action& action, ActionEnvironment& environment, StatusClause& status) {
    return FindBuffer(environment, action.PopTextInPlace(), status);
}

// The statements whose only operand is the buffer and whose only option is STATUS.
void RunBufferOperation(Action& action, ActionEnvironment& environment,
                        void (RowBuffer::*operation)(TextString*)) {
    StatusClause status(environment);
    if (RowBuffer* buffer = PopBuffer(action, environment, status)) {
        (buffer->*operation)(status.Target());
    }
}

int OpenMode(ActionEnvironment& environment) {
    const bool isNew = environment.TakeFlag(OptionIndex::BufferNewAction);
    const bool isOld = environment.TakeFlag(OptionIndex::BufferOldAction);
    const bool readOnly = environment.TakeFlag(OptionIndex::BufferReadonlyAction);
    if (isNew) {
        return kNewMode;
    }
    if (isOld) {
        return kOldMode;
    }
    return readOnly ? kReadOnlyMode : kTemporaryMode;
}

// A buffer opened without NEW, OLD or READONLY works in a file of its own that goes at CLOSE.
// A FILE that exists already is the user's, so it is kept (with a warning in the log) and the
// buffer gets a generated file instead.
void KeepExistingFile(ActionEnvironment& environment, const TextString& name,
                      TextString& fileName) {
    std::error_code error;
    if (fileName.IsEmpty() ||
        !std::filesystem::exists(std::filesystem::symlink_status(fileName.GetText(), error))) {
        return;
    }
    TextString warning("BUFFER ");
    warning.Append(name);
    warning.Append(" OPEN: file \"");
    warning.Append(fileName);
    warning.Append("\" exists and is kept; the buffer uses a temporary file (OLD opens the file)");
    environment.WriteOutputLine(ActionEnvironment::kNoteLine, warning);
    fileName.Clear();
}

// The type words of a FIELD statement, whether written as flags or inside the FORMAT text.
struct FieldTypeWords {
    bool key = false;
    bool like = false;
    bool huge = false;
    bool integer = false;
    bool floating = false;
    bool time = false;
    bool date = false;
    bool timestamp = false;
    bool binary = false;

    void TakeFlags(ActionEnvironment& environment) {
        key = environment.TakeFlag(OptionIndex::BufferKeyAction);
        like = environment.TakeFlag(OptionIndex::BufferLikeAction);
        environment.TakeFlag(OptionIndex::BufferCharAction);
        huge = environment.TakeFlag(OptionIndex::BufferHugeAction);
        integer = environment.TakeFlag(OptionIndex::BufferIntegerAction);
        floating = environment.TakeFlag(OptionIndex::BufferFloatAction);
        time = environment.TakeFlag(OptionIndex::BufferTimeAction);
        date = environment.TakeFlag(OptionIndex::BufferDateAction);
        timestamp = environment.TakeFlag(OptionIndex::BufferTimestampAction);
        binary = environment.TakeFlag(OptionIndex::BufferBinaryAction);
    }

    // Words other than the type words, KEY and LIKE are ignored.
    void AddFormatWords(TextString format) {
        TextString word;
        while (format.TakeWord(word, false, nullptr) > 0) {
            word.MakeUpper();
            const char* text = word.GetText();
            bool* flags[] = {&key,  &like, &huge,      &integer, &floating,
                             &time, &date, &timestamp, &binary};
            const char* names[] = {"KEY",  "LIKE", "HUGE",      "INTEGER", "FLOAT",
                                   "TIME", "DATE", "TIMESTAMP", "BINARY"};
            for (size_t i = 0; i < std::size(names); ++i) {
                if (std::strcmp(text, names[i]) == 0) {
                    *flags[i] = true;
                }
            }
        }
    }

    // The first of HUGE, INTEGER, FLOAT, TIME, DATE, TIMESTAMP and BINARY that is set; CHAR
    // when none is.
    int Type() const {
        const std::pair<bool, int> order[] = {{huge, kHugeField},      {integer, kIntegerField},
                                              {floating, kFloatField}, {time, kTimeField},
                                              {date, kDateField},      {timestamp, kTimestampField},
                                              {binary, kBinaryField}};
        for (const auto& [set, type] : order) {
            if (set) {
                return type;
            }
        }
        return kCharField;
    }
};

void ReportNumber(ScriptVariable* variable, const TextString& figure) {
    if (variable != nullptr) {
        variable->SetText(figure);
    }
}

// The buffer and field operands of a buffer function, popped field first.
RowBuffer* PopFunctionOperands(Action& action, ActionEnvironment& environment, TextString& field) {
    action.PopText(field);
    TextString name;
    action.PopText(name);
    return Buffers(environment).Find(name);
}

}  // namespace

// BUFFER b OPEN [STATUS s] [NEW | OLD | READONLY] [HASHTABLE n] [FILE f] [CACHE k]
void BufferOpenAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    const int mode = OpenMode(environment);
    TextString fileName;
    fileName = environment.TakeText(OptionIndex::BufferFileAction);
    OptionNumbers numbers;
    const int cacheKilobytes =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::BufferCacheAction), "CACHE");
    const int slots = numbers.Whole32(
        environment.TakeTextInPlace(OptionIndex::BufferHashtableAction), "HASHTABLE");
    TextString name;
    PopText(name);
    if (numbers.IsRefused()) {
        status.Report(numbers.Refusal().GetText());
        return;
    }
    RowBufferSet& buffers = Buffers(environment);
    if (RowBuffer* open = buffers.Find(name)) {
        buffers.Close(open, status.Target());
        if (status.IsGiven() && !status.Reported().IsEqual("OK", true)) {
            return;
        }
    }
    if (mode == kTemporaryMode) {
        KeepExistingFile(environment, name, fileName);
    }
    buffers.Open(name, fileName, mode, cacheKilobytes, slots, status.Target());
}

// BUFFER b CLOSE [STATUS s]
void BufferCloseAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    if (RowBuffer* buffer = PopBuffer(*this, environment, status)) {
        Buffers(environment).Close(buffer, status.Target());
    }
}

// BUFFER b FIELD f [STATUS s] [KEY] [LIKE] [type] [FORMAT words] [TRANSLATE x TO y]
// [CHANGE list] [NOCASE] [NUMFORMAT n]
void BufferFieldAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    FieldTypeWords words;
    words.TakeFlags(environment);
    TextString format;
    TextString numberFormat;
    TextString translateFrom;
    TextString translateTo;
    format = environment.TakeText(OptionIndex::BufferFormatAction);
    numberFormat = environment.TakeText(OptionIndex::BufferNumFormatAction);
    translateFrom = environment.TakeText(OptionIndex::BufferTranslateFromAction);
    translateTo = environment.TakeText(OptionIndex::BufferTranslateToAction);
    ScriptVariable* changeVariable = environment.TakeSlot(OptionIndex::BufferChangeAction);
    const bool noCase = environment.TakeFlag(OptionIndex::BufferNocaseAction);
    TextString field;
    PopText(field);
    RowBuffer* buffer = PopBuffer(*this, environment, status);
    if (buffer == nullptr) {
        return;
    }
    words.AddFormatWords(format);
    StringList changes;
    ScriptVariable::AddVariableLines(changes, changeVariable);
    buffer->AddField(field, words.Type(), numberFormat, words.key, status.Target(), translateFrom,
                     translateTo, changeVariable != nullptr ? &changes : nullptr, noCase,
                     words.like);
}

// BUFFER b FIELDS FROM other [KEYS | NONKEYS]: failures are silent.
void BufferFieldsFromAction::Perform(ActionEnvironment& environment) {
    const bool keys = environment.TakeFlag(OptionIndex::BufferKeysAction);
    const bool nonKeys = environment.TakeFlag(OptionIndex::BufferNonkeysAction);
    TextString sourceName;
    TextString name;
    PopText(sourceName);
    PopText(name);
    RowBufferSet& buffers = Buffers(environment);
    RowBuffer* buffer = buffers.Find(name);
    const RowBuffer* source = buffers.Find(sourceName);
    if (buffer != nullptr && source != nullptr) {
        buffer->AddFieldsFrom(*source, keys, nonKeys, nullptr);
    }
}

// BUFFER b CLEAR [STATUS s]: "OK" even before the buffer is looked up.
void BufferClearAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    status.Report("OK");
    if (RowBuffer* buffer = PopBuffer(*this, environment, status)) {
        buffer->ClearRow();
    }
}

// BUFFER b DUMP: the row to the run's output.
void BufferDumpAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    if (const RowBuffer* buffer = Buffers(environment).Find(name)) {
        TextString text;
        buffer->Dump(text);
        environment.WriteOutputLine(ActionEnvironment::kPlainLine, text);
    }
}

// BUFFER b FLUSH [STATUS s]
void BufferFlushAction::Perform(ActionEnvironment& environment) {
    RunBufferOperation(*this, environment, &RowBuffer::Flush);
}

// BUFFER b SET BUFFERID TO n [STATUS s]
void BufferSetBufferidAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    TextString id;
    PopText(id);
    RowBuffer* buffer = PopBuffer(*this, environment, status);
    if (buffer == nullptr) {
        return;
    }
    // Read as atol reads it; the file keeps the id in 32 bits: a text that is not one integer, a
    // number beyond them, or one atol would cut, is refused, never cut to them.
    int64_t rowId = 0;
    if (!platform::ReadIntegerText(id.GetView(), std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max(), rowId)) {
        TextString refusal("Buffer id \"");
        refusal.Append(id);
        refusal.Append("\" is not an integer of 32 bits");
        status.Report(refusal);
        return;
    }
    buffer->SetRowId(static_cast<int32_t>(rowId), status.Target());
}

// BUFFER b SET BUFFERFLAG n TO c [STATUS s]
void BufferSetBufferflagAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    TextString value;
    TextString number;
    PopText(value);
    PopText(number);
    if (RowBuffer* buffer = PopBuffer(*this, environment, status)) {
        buffer->SetFlag(DecimalNumber(number), value, status.Target());
    }
}

// BUFFER b SET field TO text [STATUS s]
void BufferSetFieldAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    // Read where they lie: nothing is pushed before they are used.
    const TextString& value = PopTextInPlace();
    const TextString& field = PopTextInPlace();
    if (RowBuffer* buffer = PopBuffer(*this, environment, status)) {
        buffer->SetFieldText(field, value, status.Target());
    }
}

// BUFFER b SAVE [STATUS s] [INSERT] [UPDATE] [FORCE]
void BufferSaveAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    const bool insert = environment.TakeFlag(OptionIndex::BufferInsertAction);
    const bool update = environment.TakeFlag(OptionIndex::BufferUpdateAction);
    const bool force = environment.TakeFlag(OptionIndex::BufferForceAction);
    if (RowBuffer* buffer = PopBuffer(*this, environment, status)) {
        buffer->Save(insert, update, force, status.Target());
    }
}

// BUFFER b DELETE [STATUS s]
void BufferDeleteAction::Perform(ActionEnvironment& environment) {
    RunBufferOperation(*this, environment, &RowBuffer::Delete);
}

// BUFFER b FIND [STATUS s]
void BufferFindAction::Perform(ActionEnvironment& environment) {
    RunBufferOperation(*this, environment, &RowBuffer::Find);
}

// BUFFER b TOP [STATUS s]
void BufferTopAction::Perform(ActionEnvironment& environment) {
    RunBufferOperation(*this, environment, &RowBuffer::Top);
}

// BUFFER b NEXT [STATUS s]
void BufferNextAction::Perform(ActionEnvironment& environment) {
    RunBufferOperation(*this, environment, &RowBuffer::Next);
}

// BUFFER b COMPARE other [KEYS] [NONKEYS] [STATUS s] [NAMED] [NONEQUAL list]
void BufferCompareAction::Perform(ActionEnvironment& environment) {
    const bool keys = environment.TakeFlag(OptionIndex::BufferKeysAction);
    const bool nonKeys = environment.TakeFlag(OptionIndex::BufferNonkeysAction);
    StatusClause status(environment);
    const bool named = environment.TakeFlag(OptionIndex::BufferNamedAction);
    ScriptVariable* nonEqualVariable = environment.TakeSlot(OptionIndex::BufferNonequalAction);
    TextString otherName;
    TextString name;
    PopText(otherName);
    PopText(name);
    RowBuffer* buffer = nullptr;
    RowBuffer* other = nullptr;
    if (!FindBufferPair(environment, name, otherName, status, buffer, other)) {
        return;
    }
    StringList nonEqual;
    buffer->Compare(*other, keys, nonKeys, named, nonEqualVariable != nullptr ? &nonEqual : nullptr,
                    status.Target());
    ScriptVariable::CopyToVariable(nonEqual, nonEqualVariable);
}

// BUFFER b INFO [STATUS s] [FIELDS list] [SLOTS n] [CACHE n] [MAXCACHE n] [ROWS n]
void BufferInfoAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    ScriptVariable* fieldsVariable = environment.TakeSlot(OptionIndex::BufferFieldsAction);
    ScriptVariable* slotsVariable = environment.TakeSlot(OptionIndex::BufferSlotsAction);
    ScriptVariable* cacheVariable = environment.TakeSlot(OptionIndex::BufferCachevarAction);
    ScriptVariable* maxCacheVariable = environment.TakeSlot(OptionIndex::BufferMaxcacheAction);
    ScriptVariable* rowsVariable = environment.TakeSlot(OptionIndex::BufferRowsAction);
    RowBuffer* buffer = PopBuffer(*this, environment, status);
    if (buffer == nullptr) {
        return;
    }
    StringList fields;
    TextString slots;
    TextString cache;
    TextString maxCache;
    TextString rows;
    buffer->Info(&fields, &slots, &cache, &maxCache, &rows);
    ScriptVariable::CopyToVariable(fields, fieldsVariable);
    ReportNumber(slotsVariable, slots);
    ReportNumber(cacheVariable, cache);
    ReportNumber(maxCacheVariable, maxCache);
    ReportNumber(rowsVariable, rows);
    status.Report("OK");
}

// BUFFER b STAT [STATUS s] [SLOTSUSED n] [LARGESTCHAIN n] [CHAIN n] [FILESIZE n]
// [LARGESTFREE n] [FREE n] [FILEIO n] [INSERTS n] [UPDATES n] [FREEBLOCKS n] [DELETES n]
void BufferStatAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    struct Figure {
        int32_t option;
        TextString* RowBufferStatTargets::*target;
        ScriptVariable* variable = nullptr;
        TextString text;
    };
    Figure figures[] = {
        {OptionIndex::BufferSlotsusedAction, &RowBufferStatTargets::slotsUsed, nullptr, {}},
        {OptionIndex::BufferLargestchainAction, &RowBufferStatTargets::largestChain, nullptr, {}},
        {OptionIndex::BufferChainAction, &RowBufferStatTargets::chain, nullptr, {}},
        {OptionIndex::BufferFilesizeAction, &RowBufferStatTargets::fileSize, nullptr, {}},
        {OptionIndex::BufferLargestfreeAction, &RowBufferStatTargets::largestFree, nullptr, {}},
        {OptionIndex::BufferFreeAction, &RowBufferStatTargets::free, nullptr, {}},
        {OptionIndex::BufferFileioAction, &RowBufferStatTargets::fileIo, nullptr, {}},
        {OptionIndex::BufferInsertsAction, &RowBufferStatTargets::inserts, nullptr, {}},
        {OptionIndex::BufferUpdatesAction, &RowBufferStatTargets::updates, nullptr, {}},
        {OptionIndex::BufferFreeblocksAction, &RowBufferStatTargets::freeBlocks, nullptr, {}},
        {OptionIndex::BufferDeletesAction, &RowBufferStatTargets::deletes, nullptr, {}},
    };
    RowBufferStatTargets targets;
    for (Figure& figure : figures) {
        figure.variable = environment.TakeSlot(figure.option);
        if (figure.variable != nullptr) {
            targets.*figure.target = &figure.text;
        }
    }
    RowBuffer* buffer = PopBuffer(*this, environment, status);
    if (buffer == nullptr) {
        return;
    }
    buffer->Stat(targets, status.Target());
    for (const Figure& figure : figures) {
        ReportNumber(figure.variable, figure.text);
    }
}

// BUFFER b EXPORT field TO file [STATUS s] [APPEND] [MAKEDIR]
void BufferExportAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    const bool append = environment.TakeFlag(OptionIndex::BufferAppendAction);
    const bool makeDirectories = environment.TakeFlag(OptionIndex::BufferMakedirAction);
    TextString fileName;
    TextString field;
    PopText(fileName);
    PopText(field);
    if (RowBuffer* buffer = PopBuffer(*this, environment, status)) {
        buffer->ExportField(field, fileName, append, makeDirectories, status.Target());
    }
}

// BUFFER b IMPORT field FROM file [STATUS s] [OFFSET n] [MAXLENGTH n]
void BufferImportAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    OptionNumbers numbers;
    const int offset =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::BufferOffsetAction), "OFFSET");
    const int maxLength = numbers.Whole32(
        environment.TakeTextInPlace(OptionIndex::BufferMaxlengthAction), "MAXLENGTH");
    TextString fileName;
    TextString field;
    PopText(fileName);
    PopText(field);
    RowBuffer* buffer = PopBuffer(*this, environment, status);
    if (numbers.IsRefused()) {
        status.Report(numbers.Refusal().GetText());
        return;
    }
    if (buffer != nullptr) {
        buffer->ImportField(field, fileName, offset, maxLength, status.Target());
    }
}

// BUFFER b COPY other [STATUS s] [NAMED] [KEYS] [NONKEYS]
void BufferCopyAction::Perform(ActionEnvironment& environment) {
    StatusClause status(environment);
    const bool named = environment.TakeFlag(OptionIndex::BufferNamedAction);
    const bool keys = environment.TakeFlag(OptionIndex::BufferKeysAction);
    const bool nonKeys = environment.TakeFlag(OptionIndex::BufferNonkeysAction);
    TextString sourceName;
    TextString name;
    PopText(sourceName);
    PopText(name);
    RowBuffer* buffer = nullptr;
    RowBuffer* source = nullptr;
    if (FindBufferPair(environment, name, sourceName, status, buffer, source)) {
        buffer->CopyFrom(*source, keys, nonKeys, named, status.Target());
    }
}

// NULLFIELD(b, f): "TRUE" for a null field; "FALSE" also for a missing buffer or field.
void BufferNullfieldAction::Perform(ActionEnvironment& environment) {
    TextString field;
    const RowBuffer* buffer = PopFunctionOperands(*this, environment, field);
    PushText(buffer != nullptr && buffer->IsFieldNull(field.GetText()) ? "TRUE" : "FALSE");
}

// BUFFERFIELD(b, f): the field's text.
void BufferBufferfieldAction::Perform(ActionEnvironment& environment) {
    TextString field;
    const RowBuffer* buffer = PopFunctionOperands(*this, environment, field);
    TextString text;
    if (buffer != nullptr) {
        buffer->GetFieldText(field.GetText(), text);
    }
    PushText(std::move(text));
}

// BUFFERFORMAT(b, f): the field's type name.
void BufferBufferformatAction::Perform(ActionEnvironment& environment) {
    TextString field;
    const RowBuffer* buffer = PopFunctionOperands(*this, environment, field);
    TextString text;
    if (buffer != nullptr) {
        buffer->GetFieldFormat(field.GetText(), text);
    }
    PushText(std::move(text));
}

// BUFFERSIZE(b, f): the length of the field's stored form.
void BufferBuffersizeAction::Perform(ActionEnvironment& environment) {
    TextString field;
    const RowBuffer* buffer = PopFunctionOperands(*this, environment, field);
    PushInteger(buffer != nullptr ? buffer->GetFieldSize(field.GetText()) : 0);
}

// KEYFIELD(b, f): "TRUE" for a key field.
void BufferKeyfieldAction::Perform(ActionEnvironment& environment) {
    TextString field;
    const RowBuffer* buffer = PopFunctionOperands(*this, environment, field);
    PushText(buffer != nullptr && buffer->IsKeyField(field.GetText()) ? "TRUE" : "FALSE");
}

// BUFFERFLAG(b, n): flag n's character, a blank when unset.
void BufferBufferflagAction::Perform(ActionEnvironment& environment) {
    TextString number;
    const RowBuffer* buffer = PopFunctionOperands(*this, environment, number);
    TextString text;
    if (buffer != nullptr) {
        buffer->GetFlag(DecimalNumber(number), text);
    }
    PushText(std::move(text));
}

// BUFFERID(b): the row id.
void BufferBufferidAction::Perform(ActionEnvironment& environment) {
    TextString name;
    PopText(name);
    const RowBuffer* buffer = Buffers(environment).Find(name);
    PushInteger(buffer != nullptr ? buffer->GetRowId() : 0);
}
