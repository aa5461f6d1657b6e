#include "system/statements/ComponentConnections.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>
#include <utility>

#include "language/ScriptVariable.h"
#include "platform/text/DecimalReading.h"
#include "system/DynamicComException.h"

namespace {

using ArgumentNumber = DynamicComMember::ArgumentNumber;
using ValueType = ComponentConnections::ValueType;

// False only for an empty text and for "FALSE" in any case.
bool ReadBool(const TextString& text) {
    return !(text.IsEmpty() || text.IsEqual("FALSE", false));
}

// Seconds since 1970-01-01 00:00:00 UTC as the local date and time.
platform::DateParts LocalTimeParts(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    platform::DateParts parts;
    if (localtime_r(&time, &local) == nullptr) {
        return parts;
    }
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    return parts;
}

// The local date and time as seconds since 1970; -1 when the C library cannot represent it.
// Whether daylight saving time applies is left to the library, so that a time written from
// seconds comes back as the same seconds in summer and in winter.
int64_t SecondsOfLocalTime(const platform::DateParts& parts) {
    std::tm local{};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    local.tm_sec = parts.second;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

// A text that is not one value of its type is refused, never handed over as the number it
// starts with or as 0.
[[noreturn]] void RefuseValue(const TextString& text, const char* type) {
    throw DynamicComException(std::string("Value \"") + text.GetText() + "\" is not a " + type);
}

// The integer as atol reads it, when all of the text is one within [low, high].
int64_t IntegerOf(const TextString& text, int64_t low, int64_t high, const char* type) {
    int64_t value = 0;
    if (!platform::ReadIntegerText(text.GetView(), low, high, value)) {
        RefuseValue(text, type);
    }
    return value;
}

// Writes the text, converted by the type, to the property (no number) or an argument slot.
void WriteValue(DynamicComMember& member, ValueType type, const TextString& text,
                ArgumentNumber number) {
    switch (type) {
        case ComponentConnections::kLong:
            member.SetInteger(
                static_cast<int32_t>(IntegerOf(text, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max(), "LONG")),
                number);
            break;
        case ComponentConnections::kBool:
            member.SetBool(ReadBool(text), number);
            break;
        case ComponentConnections::kFloat: {
            double value = 0;
            if (!platform::ReadNumberText(text.GetView(), value)) {
                RefuseValue(text, "FLOAT");
            }
            member.SetDouble(value, number);
            break;
        }
        case ComponentConnections::kTime:
            member.SetTime(LocalTimeParts(IntegerOf(text, std::numeric_limits<int64_t>::min(),
                                                    std::numeric_limits<int64_t>::max(), "TIME")),
                           number);
            break;
        case ComponentConnections::kText:
            member.SetText(text, number);
            break;
    }
}

// Reads the property (no number), the last result (0) or an argument slot as text of the type.
void ReadValue(DynamicComMember& member, ValueType type, ArgumentNumber number, TextString& text) {
    text.Clear();
    switch (type) {
        case ComponentConnections::kLong:
            text.AppendNumber(member.GetInteger(number));
            break;
        case ComponentConnections::kBool:
            text = member.GetBool(number) ? "TRUE" : "FALSE";
            break;
        case ComponentConnections::kFloat:
            text.AssignDouble(member.GetDouble(number), -1, false, true);
            break;
        case ComponentConnections::kTime:
            text.AppendInt64(SecondsOfLocalTime(member.GetTime(number)));
            break;
        case ComponentConnections::kText:
            member.GetText(text, number);
            break;
    }
}

void StoreValue(DynamicComMember& member, ValueType type, ArgumentNumber number,
                ScriptVariable& variable) {
    TextString text;
    ReadValue(member, type, number, text);
    variable.SetText(text);
}

// The text of a type's empty value: 0 for the numbers and the time (1970-01-01 00:00:00 UTC),
// the empty text for the others.
const TextString& EmptyTextOf(ValueType type) {
    static const TextString kZero("0");
    static const TextString kEmpty;
    return type == ComponentConnections::kLong || type == ComponentConnections::kFloat ||
                   type == ComponentConnections::kTime
               ? kZero
               : kEmpty;
}

void ReportNotConnected(const TextString& id, ScriptVariable* status) {
    TextString message("Id '");
    message.Append(id);
    message.Append("' is not connected to a component");
    SetClauseText(status, message.GetText());
}

}  // namespace

// Each statement's end clears the variable target (ClearClause), so a COM(...) target finds none.
void ComponentConnections::SetReturnComponent(const TextString& id) {
    returnRequested = true;
    returnComponentId = id;
}

void ComponentConnections::SetReturnVariable(ScriptVariable* variable) {
    returnRequested = true;
    returnVariable = variable;
}

void ComponentConnections::SetSetValue(const TextString& text, bool isComponent) {
    setValue = text;
    setValueIsComponent = isComponent;
}

void ComponentConnections::AddArgument(const TextString& text, bool isComponent) {
    if (argumentCount == arguments.size()) {
        arguments.emplace_back();
    }
    ComponentArgument& argument = arguments[argumentCount++];
    argument.variable = nullptr;
    argument.value = text;
    argument.type = TakePendingType();
    argument.isComponent = isComponent;
}

void ComponentConnections::AddVariableArgument(ScriptVariable* variable) {
    AddArgument(TextString(), false);
    arguments[argumentCount - 1].variable = variable;
}

void ComponentConnections::Connect(const TextString& id, const TextString& progId,
                                   ScriptVariable* status) {
    Remove(id);
    connections.push_back({id, std::make_unique<DynamicComObject>()});
    SetClauseText(status, "OK");
    try {
        connections.back().object->Create(progId);
    } catch (const DynamicComException& error) {
        SetClauseText(status, error.what());
        Remove(id);
    }
}

void ComponentConnections::Disconnect(const TextString& id) {
    Remove(id);
}

void ComponentConnections::Get(const TextString& id, const TextString& property,
                               ScriptVariable* status) {
    const ValueType type = TakePendingType();
    if (returnVariable != nullptr) {
        returnVariable->Clear();
    }
    // A COM(...) target is replaced only once the source was read, so that it may be the
    // source itself; a failed read leaves it disconnected.
    const bool toComponent = returnRequested && returnVariable == nullptr;
    bool attached = false;
    if (DynamicComObject* source = FindForStatement(id, status)) {
        try {
            DynamicComMember& member = source->FindMember(property, argumentCount);
            SetArguments(member);
            if (returnVariable != nullptr) {
                StoreValue(member, type, {}, *returnVariable);
            } else if (toComponent) {
                FindOrCreate(returnComponentId).Attach(member.GetObject());
                attached = true;
            }
        } catch (const DynamicComException& error) {
            SetClauseText(status, error.what());
        }
    }
    if (toComponent && !attached) {
        Remove(returnComponentId);
    }
    ClearClause();
}

void ComponentConnections::Set(const TextString& id, const TextString& property,
                               ScriptVariable* status) {
    const ValueType type = TakePendingType();
    if (DynamicComObject* target = FindForStatement(id, status)) {
        try {
            DynamicComMember& member = target->FindMember(property, argumentCount);
            SetArguments(member);
            if (!setValueIsComponent) {
                WriteValue(member, type, setValue, {});
            } else if (const DynamicComObject* value = Find(setValue)) {
                member.SetObject(value->AsValue());
            } else {
                ReportNotConnected(setValue, status);
            }
        } catch (const DynamicComException& error) {
            SetClauseText(status, error.what());
        }
    }
    ClearClause();
}

void ComponentConnections::Invoke(const TextString& id, const TextString& method,
                                  ScriptVariable* status) {
    const ValueType type = TakePendingType();
    if (DynamicComObject* target = FindForStatement(id, status)) {
        try {
            DynamicComMember& member = target->FindMember(method, argumentCount);
            SetArguments(member);
            member.CallMethod();
            if (returnVariable != nullptr) {
                StoreValue(member, type, 0, *returnVariable);
            } else if (returnRequested) {
                attachments.emplace_back(returnComponentId, member.GetObject(0));
            }
            TakeArguments(member);
        } catch (const DynamicComException& error) {
            SetClauseText(status, error.what());
        }
    }
    // Attaching replaces an id's object, which may be the one called: its members are no
    // longer used by then.
    for (auto& [attachedId, object] : attachments) {
        FindOrCreate(attachedId).Attach(std::move(object));
    }
    attachments.clear();
    ClearClause();
}

ComponentConnections::ValueType ComponentConnections::TakePendingType() {
    return std::exchange(pendingType, kText);
}

DynamicComObject* ComponentConnections::Find(const TextString& id) const {
    for (const ComponentConnection& connection : connections) {
        if (connection.id.IsEqual(id.GetText(), false)) {
            return connection.object.get();
        }
    }
    return nullptr;
}

DynamicComObject& ComponentConnections::FindOrCreate(const TextString& id) {
    if (DynamicComObject* found = Find(id)) {
        return *found;
    }
    connections.push_back({id, std::make_unique<DynamicComObject>()});
    return *connections.back().object;
}

void ComponentConnections::Remove(const TextString& id) {
    const auto found = std::find_if(connections.begin(), connections.end(),
                                    [&id](const ComponentConnection& connection) {
                                        return connection.id.IsEqual(id.GetText(), false);
                                    });
    if (found != connections.end()) {
        connections.erase(found);
    }
}

DynamicComObject* ComponentConnections::FindForStatement(const TextString& id,
                                                         ScriptVariable* status) const {
    DynamicComObject* found = Find(id);
    if (found == nullptr) {
        ReportNotConnected(id, status);
    } else {
        SetClauseText(status, "OK");
    }
    return found;
}

void ComponentConnections::SetArguments(DynamicComMember& member) const {
    for (size_t i = 0; i < argumentCount; ++i) {
        const ComponentArgument& argument = arguments[i];
        const ArgumentNumber number = static_cast<int32_t>(i + 1);
        if (argument.isComponent) {
            // An id without a connection leaves the slot as it is.
            if (const DynamicComObject* object = Find(argument.value)) {
                member.SetObject(object->AsValue(), number);
            }
        } else {
            // A VAR argument starts as its type's empty value.
            WriteValue(member, argument.type,
                       argument.variable != nullptr ? EmptyTextOf(argument.type) : argument.value,
                       number);
        }
    }
}

void ComponentConnections::TakeArguments(DynamicComMember& member) {
    for (size_t i = 0; i < argumentCount; ++i) {
        const ComponentArgument& argument = arguments[i];
        const ArgumentNumber number = static_cast<int32_t>(i + 1);
        if (argument.variable != nullptr) {
            StoreValue(member, argument.type, number, *argument.variable);
        } else if (argument.isComponent) {
            attachments.emplace_back(argument.value, member.GetObject(number));
        }
    }
}

void ComponentConnections::ClearClause() {
    argumentCount = 0;
    returnVariable = nullptr;
    returnRequested = false;
}
