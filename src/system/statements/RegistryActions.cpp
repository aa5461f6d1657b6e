// The registry statements: REGSAVE and REGISTRY GET, SET, CREATE and DELETE. No REGISTRY
// statement stops the program: a failure only reaches the STATUS variable when one is given.
#include <limits>
#include <memory>

#include "datastores/RowBufferSet.h"
#include "datastores/hashfile/HashField.h"
#include "foundation/RegistryAccess.h"
#include "foundation/StringList.h"
#include "foundation/TextItem.h"
#include "language/Actions.h"
#include "language/ProgramLanguageCode.h"
#include "language/VariableSymbol.h"
#include "platform/text/DecimalReading.h"

namespace {

// The type names GET reports, by registry type code.
const char* TypeName(int32_t type) {
    switch (type) {
        case 1:
            return "SZ";
        case 2:
            return "EXPAND_SZ";
        case 3:
            return "BINARY";
        case 4:
        case 5:
            return "DWORD";
        case 6:
            return "LINK";
        case 7:
            return "MULTI_SZ";
        case 8:
            return "RESOURCE_LIST";
        default:
            return "NONE";
    }
}

void ClearVariable(ScriptVariable* variable) {
    if (variable != nullptr) {
        variable->Clear();
    }
}

// The row buffer a BUFFER (b, f) clause names; null when the statement has none. False, with
// the status, when the clause names a buffer that is not open.
bool FindClauseBuffer(ActionEnvironment& environment, const TextString& bufferName,
                      ScriptVariable* status, RowBuffer*& buffer) {
    buffer = nullptr;
    if (bufferName.IsEmpty()) {
        return true;
    }
    buffer = environment.Family<RowBufferSet>().Find(bufferName);
    if (buffer != nullptr) {
        return true;
    }
    TextString message("Buffer id '");
    message.Append(bufferName);
    message.Append("' not previously defined");
    SetClauseText(status, message.GetText());
    return false;
}

// The clauses GET and SET share: VALUE v, BUFFER (b, f) and the key path.
struct ValueClauses {
    TextString valueName;
    TextString fieldName;
    TextString path;
    RowBuffer* buffer = nullptr;

    // Takes the clauses and the path; false, with the status, when the BUFFER clause names a
    // buffer that is not open.
    bool Take(ActionEnvironment& environment, Action& action, ScriptVariable* status) {
        valueName = environment.TakeText(OptionIndex::RegistryValueAction);
        const TextString bufferName = environment.TakeText(OptionIndex::RegistryIntoBuffer1Action);
        fieldName = environment.TakeText(OptionIndex::RegistryIntoBuffer2Action);
        action.PopText(path);
        return FindClauseBuffer(environment, bufferName, status, buffer);
    }
};

void ReportMissingField(const TextString& fieldName, ScriptVariable* status) {
    TextString message("Field '");
    message.Append(fieldName);
    message.Append("' not found in buffer");
    SetClauseText(status, message.GetText());
}

// The value's text as the field's stored bytes. A field of a fixed size refuses a text of
// another length, which is reported rather than dropped.
void StoreInField(const RegistryValue& value, HashField& field, const TextString& fieldName,
                  ScriptVariable* status) {
    TextString text;
    value.GetText(text);
    if (!field.SetRaw(text.GetText(), text.GetLength())) {
        TextString message("Cannot set field \"");
        message.Append(fieldName);
        message.Append("\" to the registry value");
        SetClauseText(status, message.GetText());
    }
}

void AppendItems(const LinkedList& items, ScriptVariable& variable) {
    for (const ListItem* item = items.GetFirst(); item != nullptr; item = item->GetNext()) {
        variable.AppendLine(static_cast<const TextItem*>(item)->text);
    }
}

// The field is the one the INTO BUFFER clause names, null without the clause.
void ReadValue(const TextString& path, const TextString& valueName, ScriptVariable* into,
               ScriptVariable* format, ScriptVariable* keyClass, HashField* field,
               const TextString& fieldName, ScriptVariable* status) {
    RegistryValue value;
    RegistryAccess::QueryValue(path.GetText(), valueName.GetText(), value);
    if (keyClass != nullptr) {
        TextString classText;
        RegistryAccess::GetKeyClass(path.GetText(), classText);
        keyClass->SetText(classText);
    }
    if (format != nullptr) {
        format->SetText(TextString(TypeName(value.type)));
    }
    if (field != nullptr) {
        StoreInField(value, *field, fieldName, status);
    }
    if (into == nullptr) {
        return;
    }
    if (value.type == RegistryValue::kMultiString) {
        StringList strings;
        value.GetList(strings);
        AppendItems(strings, *into);
    } else {
        TextString text;
        value.GetText(text);
        into->SetText(text);
    }
}

// The value SET writes: the FORMAT decides its type and how the source (the buffer field, else
// the LIST variable, else the FROM text) becomes its bytes. False for a DWORD text that is not a
// number GET gives back whole (a signed 32-bit integer): it is refused, never written changed.
bool BuildValue(const TextString& format, const HashField* field, ScriptVariable* list,
                const TextString& from, RegistryValue& value) {
    const bool binary = format.IsEqual("BINARY", false);
    TextString source;
    if (field != nullptr) {
        if (binary) {
            field->GetRaw(source);
        } else {
            field->GetText(source);
        }
    } else if (list != nullptr) {
        source = list->GetText();
    } else {
        source = from;
    }
    if (binary) {
        value.SetBinary(source.GetText(), source.GetLength(), RegistryValue::kBinary);
    } else if (format.IsEqual("DWORD", false)) {
        // GET gives a DWORD back signed: only what it gives back is written, so that a value
        // read back is the value set; and only a text that is one integer as atol reads it
        // ("12abc", "0x10", "1,000" and "" are none).
        int64_t number = 0;
        if (!platform::ReadIntegerText(source.GetView(), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max(), number)) {
            return false;
        }
        value.SetDword(static_cast<int32_t>(number));
    } else if (format.IsEqual("EXPAND_SZ", false)) {
        value.SetExpandString(source.GetText());
    } else if (format.IsEqual("MULTI_SZ", false)) {
        StringList items;
        if (field == nullptr && list != nullptr) {
            ScriptVariable::AddVariableLines(items, list);
        } else {
            items.AddString(source.GetText());
        }
        value.SetMultiString(items);
    } else {
        value.SetString(source.GetText());
    }
    return true;
}

// A MULTI_SZ value ends at its first empty string, so a list with an empty line cannot be
// written as it is: the number of the first empty line of the list, 0 when it has none.
int32_t FirstEmptyLine(ScriptVariable& list) {
    int32_t number = 1;
    for (const ListItem* item = list.GetLines().GetFirst(); item != nullptr;
         item = item->GetNext(), ++number) {
        if (static_cast<const TextLine*>(item)->GetText().IsEmpty()) {
            return number;
        }
    }
    return 0;
}

// Every format but MULTI_SZ keeps one text of the list, its first line: the log says so when
// that leaves lines behind.
void WarnOfLinesLeftOut(ActionEnvironment& environment, ScriptVariable& list) {
    const int32_t count = list.GetLineCount();
    if (count < 2) {
        return;
    }
    TextString warning("REGISTRY SET: only the first of the ");
    warning.AppendNumber(count);
    warning.Append(" lines of ");
    warning.Append(list.GetName());
    warning.Append(" is kept (FORMAT \"MULTI_SZ\" keeps every line)");
    environment.WriteOutputLine(ActionEnvironment::kNoteLine, warning);
}

// Whether the LIST source can be written as a MULTI_SZ value; the status says why not.
bool CheckMultiStringSource(ScriptVariable& list, ScriptVariable* status) {
    const int32_t emptyLine = FirstEmptyLine(list);
    if (emptyLine == 0) {
        return true;
    }
    TextString message("Line ");
    message.AppendNumber(emptyLine);
    message.Append(" of ");
    message.Append(list.GetName());
    message.Append(" is empty, which a MULTI_SZ value cannot hold");
    SetClauseText(status, message);
    return false;
}

}  // namespace

// REGSAVE <level> name [, name ...] KEY section: binds every named variable to the application
// profile under the section.
void RegsaveAction::Perform(ActionEnvironment& /*environment*/) {
    TextString section;
    PopText(section);
    // The names lie above the statement's level number, which ends the list; any number of
    // names translates to the same statement.
    while (std::unique_ptr<ProgramValue> value = GetProgram()->PopValue()) {
        if (value->GetType() != ProgramValue::kReference) {
            break;
        }
        ProgramValue* bound =
            value->GetSymbol() != nullptr ? value->GetSymbol()->GetVariable() : nullptr;
        if (ScriptVariable* variable = bound != nullptr ? bound->AsVariable() : nullptr) {
            variable->SetProfileSection(section);
        }
    }
}

// REGISTRY GET path [VALUE v] [KEYS | VALUES] [INTO var | INTO BUFFER (b, f)] [FORMAT var]
// [CLASS var] [STATUS var]
void RegistryGetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::RegistryStatusAction);
    ScriptVariable* into = environment.TakeSlot(OptionIndex::RegistryVariableAction);
    ScriptVariable* format = environment.TakeSlot(OptionIndex::RegistryFormatAction);
    ScriptVariable* keyClass = environment.TakeSlot(OptionIndex::RegistryClassAction);
    const bool values = environment.TakeFlag(OptionIndex::RegistryValuesAction);
    const bool keys = environment.TakeFlag(OptionIndex::RegistryKeysAction);
    ValueClauses clauses;
    if (!clauses.Take(environment, *this, status)) {
        return;
    }
    SetClauseText(status, "OK");
    ClearVariable(format);
    ClearVariable(keyClass);
    ClearVariable(into);
    // Emptying the field first also tells whether the buffer has it.
    HashField* field = nullptr;
    if (clauses.buffer != nullptr) {
        TextString failure;
        clauses.buffer->EmptyField(clauses.fieldName, &failure);
        if (!failure.IsEqual("OK", true)) {
            SetClauseText(status, failure.GetText());
            return;
        }
        field = clauses.buffer->GetHashFile().FindField(clauses.fieldName.GetText());
    }
    try {
        if (keys || values) {
            StringList names;
            if (keys) {
                RegistryAccess::EnumKeys(clauses.path.GetText(), names);
            } else {
                RegistryAccess::EnumValues(clauses.path.GetText(), names);
            }
            if (into != nullptr) {
                AppendItems(names, *into);
            }
            return;
        }
        ReadValue(clauses.path, clauses.valueName, into, format, keyClass, field, clauses.fieldName,
                  status);
    } catch (const RegistryAccessException& exception) {
        SetClauseText(status, exception.GetExceptionText());
    }
}

// REGISTRY SET path [VALUE v] [FORMAT f] [FROM text | FROM LIST (var) | FROM BUFFER (b, f)]
// [NEW | OLD] [STATUS var]
void RegistrySetAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::RegistryStatusAction);
    ScriptVariable* list = environment.TakeSlot(OptionIndex::RegistryVariableAction);
    const TextString from = environment.TakeText(OptionIndex::RegistryFromExpressionAction);
    const TextString format = environment.TakeText(OptionIndex::RegistryFormat2Action);
    const bool mustBeNew = environment.TakeFlag(OptionIndex::RegistryNewAction);
    const bool mustExist = environment.TakeFlag(OptionIndex::RegistryOldAction);
    ValueClauses clauses;
    if (!clauses.Take(environment, *this, status)) {
        return;
    }
    const HashField* field = nullptr;
    if (clauses.buffer != nullptr) {
        field = clauses.buffer->GetHashFile().FindField(clauses.fieldName.GetText());
        if (field == nullptr) {
            ReportMissingField(clauses.fieldName, status);
            return;
        }
    }
    // The list is the source only without a buffer field.
    ScriptVariable* sourceList = field == nullptr ? list : nullptr;
    const bool multiString = format.IsEqual("MULTI_SZ", false);
    if (sourceList != nullptr && multiString && !CheckMultiStringSource(*sourceList, status)) {
        return;
    }
    RegistryValue value;
    if (!BuildValue(format, field, list, from, value)) {
        SetClauseText(status, "Value does not fit a DWORD");
        return;
    }
    // STATUS is set once the value is written: it may be the LIST the value comes from.
    try {
        RegistryAccess::SetValue(clauses.path.GetText(), clauses.valueName.GetText(), value, "",
                                 !mustBeNew, mustExist);
    } catch (const RegistryAccessException& exception) {
        SetClauseText(status, exception.GetExceptionText());
        return;
    }
    if (sourceList != nullptr && !multiString) {
        WarnOfLinesLeftOut(environment, *sourceList);
    }
    SetClauseText(status, "OK");
}

// REGISTRY CREATE path [CLASS text] [STATUS var]
void RegistryCreateKeyAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::RegistryStatusAction);
    TextString className;
    className = environment.TakeText(OptionIndex::RegistryClass2Action);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    try {
        if (!RegistryAccess::CreateKey(path.GetText(), className.GetText())) {
            TextString message("Registry key '");
            message.Append(path);
            message.Append("' already exists");
            SetClauseText(status, message.GetText());
        }
    } catch (const RegistryAccessException& exception) {
        SetClauseText(status, exception.GetExceptionText());
    }
}

// REGISTRY DELETE KEY path [STATUS var]: the key with everything below it.
void RegistryDeleteKeyAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::RegistryStatusAction);
    TextString path;
    PopText(path);
    SetClauseText(status, "OK");
    try {
        RegistryAccess::DeleteKey(path.GetText(), true);
    } catch (const RegistryAccessException& exception) {
        SetClauseText(status, exception.GetExceptionText());
    }
}

// REGISTRY DELETE path VALUE name [STATUS var]
void RegistryDeleteValueAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::RegistryStatusAction);
    TextString valueName;
    TextString path;
    PopText(valueName);
    PopText(path);
    SetClauseText(status, "OK");
    try {
        RegistryAccess::DeleteValue(path.GetText(), valueName.GetText());
    } catch (const RegistryAccessException& exception) {
        SetClauseText(status, exception.GetExceptionText());
    }
}

// EXPAND(text): the text with its %NAME% references expanded; unchanged when that fails.
void ExpandAction::Perform(ActionEnvironment& /*environment*/) {
    TextString text;
    PopText(text);
    try {
        RegistryAccess::ExpandEnvironmentText(text);
    } catch (const RegistryAccessException&) {
        // The text keeps its content.
    }
    PushText(std::move(text));
}
