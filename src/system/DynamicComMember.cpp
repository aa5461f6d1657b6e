/*
 * Calls one member of an automation object by its numeric identifier and converts values between
 * script types and Variants. The typed setters build a Variant for Write; the typed getters go
 * through Converted, which takes its value from ValueToRead. With an argument number both work on
 * values held in memory, and without one they reach the object through Invoke, as CallMethod does.
 * Numbered arguments therefore have to be set before the call or property access that uses them.
 * Failures surface as a DynamicComException that names the member.
 */
#include "system/DynamicComMember.h"

#include <span>
#include <utility>

#include "system/DynamicComException.h"

using platform::Variant;
using platform::VarType;

namespace {

// Why an Invoke failed, by its result code.
const char* InvokeFailureReason(platform::HRESULT code) {
    switch (code) {
        case platform::DISP_E_UNKNOWNINTERFACE:
            return "Illegal interface";
        case platform::DISP_E_MEMBERNOTFOUND:
            return "Entry point does not exist or is read-only";
        case platform::DISP_E_PARAMNOTFOUND:
            return "Argument does not reference existing object";
        case platform::DISP_E_TYPEMISMATCH:
            return "Cannot convert argument to correct type";
        case platform::DISP_E_NONAMEDARGS:
            return "Named arguments not supported";
        case platform::DISP_E_BADVARTYPE:
            return "Wrong argument type";
        case platform::DISP_E_OVERFLOW:
            return "Overflow while converting argument to correct type";
        case platform::DISP_E_UNKNOWNLCID:
            return "Illegal local language id";
        case platform::DISP_E_PARAMNOTOPTIONAL:
            return "A required parameter was omitted";
        // DISP_E_BADPARAMCOUNT has no case of its own and ends here, together with the other
        // failure codes not listed above.
        default:
            return "Wrong number of arguments";
    }
}

void AppendView(TextString& text, const std::string& part) {
    text.AppendBytes(part.data(), static_cast<int>(part.size()));
}

}  // namespace

DynamicComMember::DynamicComMember(const TextString& name, platform::DispId id,
                                   platform::Ref<platform::Dispatch> object, size_t argumentCount)
    : name(name), id(id), object(std::move(object)), arguments(argumentCount, Variant::Missing()) {}

// The result replaces that of the previous call and can then be read as number 0. The argument
// slots are left as they are, so a second call passes the same values again unless the script sets
// new ones.
void DynamicComMember::CallMethod() {
    Invoke(kMethod, &result, nullptr);
}

void DynamicComMember::GetText(TextString& text, ArgumentNumber number) {
    const std::string& value = Converted(number, VarType::String, " to text").AsString();
    text.AssignBytes(value.data(), static_cast<int>(value.size()));
}

int32_t DynamicComMember::GetInteger(ArgumentNumber number) {
    return Converted(number, VarType::I4, " to integer").AsI4();
}

bool DynamicComMember::GetBool(ArgumentNumber number) {
    return Converted(number, VarType::Bool, " to bool value").AsBool();
}

double DynamicComMember::GetDouble(ArgumentNumber number) {
    return Converted(number, VarType::R8, " to floating point").AsR8();
}

platform::DateParts DynamicComMember::GetTime(ArgumentNumber number) {
    static constexpr const char* kSuffix = " to date/time";
    platform::DateParts parts;
    // This is a second step that can fail: a value may convert to a Date and still have no valid
    // calendar parts. Both failures give the same message.
    if (!platform::OleDate::ToParts(Converted(number, VarType::Date, kSuffix).AsDate(), parts)) {
        TextString message("Cannot convert ");
        message.Append(name);
        message.Append(kSuffix);
        throw DynamicComException(message.GetText());
    }
    return parts;
}

platform::Ref<platform::Dispatch> DynamicComMember::GetObject(ArgumentNumber number) {
    return Converted(number, VarType::Dispatch, " to object reference").AsDispatch();
}

void DynamicComMember::SetText(const TextString& text, ArgumentNumber number) {
    Write(Variant(std::string(text.GetText(), static_cast<size_t>(text.GetLength()))), number);
}

void DynamicComMember::SetInteger(int32_t value, ArgumentNumber number) {
    Write(Variant(value), number);
}

void DynamicComMember::SetBool(bool value, ArgumentNumber number) {
    Write(Variant(value), number);
}

void DynamicComMember::SetDouble(double value, ArgumentNumber number) {
    Write(Variant(value), number);
}

void DynamicComMember::SetTime(const platform::DateParts& time, ArgumentNumber number) {
    // Checked here as well as in Write, so that an illegal argument number is reported before an
    // invalid date is.
    if (number) {
        CheckArgumentNumber(*number, false);
    }
    double date = 0;
    if (!platform::OleDate::FromParts(time, date)) {
        TextString message(number ? "Error setting date argument in "
                                  : "Error setting date property: ");
        message.Append(name);
        throw DynamicComException(message.GetText());
    }
    Write(Variant::FromDate(date), number);
}

void DynamicComMember::SetObject(Variant objectValue, ArgumentNumber number) {
    Write(std::move(objectValue), number);
}

Variant& DynamicComMember::ValueToRead(ArgumentNumber number) {
    if (!number) {
        // The property goes into a variable of its own, so that reading it does not overwrite the
        // result of the last method call, which stays readable as number 0.
        Invoke(kPropertyGet, &propertyValue, nullptr);
        return propertyValue;
    }
    CheckArgumentNumber(*number, true);
    if (*number == 0) {
        return result;
    }
    // The slots are stored in reverse: of three, argument 1 is element 2 and argument 3 is element
    // 0. The number has been checked and is at least 1 here, which keeps the index inside the
    // vector.
    return arguments[arguments.size() - static_cast<size_t>(*number)];
}

Variant& DynamicComMember::Converted(ArgumentNumber number, VarType type, const char* suffix) {
    Variant& value = ValueToRead(number);
    // The conversion changes the stored value itself. Reading argument 1 with GetText leaves text
    // in that slot, and later calls pass that text to the object; the same holds for the last
    // result.
    if (platform::Failed(value.ChangeType(type))) {
        TextString message("Cannot convert ");
        message.Append(name);
        message.Append(suffix);
        throw DynamicComException(message.GetText());
    }
    return value;
}

// A numbered write only fills a slot, and the object sees the value at the next Invoke. A write
// without a number calls the object at once.
void DynamicComMember::Write(Variant value, ArgumentNumber number) {
    if (!number) {
        Invoke(kPropertyPut, nullptr, &value);
        return;
    }
    CheckArgumentNumber(*number, false);
    arguments[arguments.size() - static_cast<size_t>(*number)] = std::move(value);
}

// Must run before a slot index is computed: with two slots, number 0 would give element 2 and
// number 3 would wrap around to a huge index. Only reads accept 0, because the result of a call
// cannot be set by a script.
void DynamicComMember::CheckArgumentNumber(int32_t number, bool acceptResult) const {
    const int32_t first = acceptResult ? 0 : 1;
    if (number >= first && number <= static_cast<int32_t>(arguments.size())) {
        return;
    }
    TextString message("Illegal argument number (");
    message.AppendNumber(number);
    message.Append(") when setting arguments for ");
    message.Append(name);
    throw DynamicComException(message.GetText());
}

// Serves both directions: with putValue it writes a property and target may be null, otherwise
// target must be given and receives the result.
void DynamicComMember::Invoke(uint16_t kind, Variant* target, Variant* putValue) {
    static constexpr platform::DispId kPutName[] = {platform::DISPID_PROPERTYPUT};
    platform::ExceptionInfo exception;
    platform::HRESULT code = platform::S_OK;
    if (putValue != nullptr) {
        // The value first, then copies of the slots, so that the server cannot change them.
        putBlock.clear();
        // Automation expects named arguments ahead of the positional ones, and the new value of a
        // property is the argument named DISPID_PROPERTYPUT. With slots for arguments 1 and 2 the
        // block is value, argument 2, argument 1.
        putBlock.push_back(std::move(*putValue));
        putBlock.insert(putBlock.end(), arguments.begin(), arguments.end());
        const platform::DispatchParams params{putBlock, kPutName};
        code = object->Invoke(id, kind, params, nullptr, &exception);
    } else {
        // Emptied first, so that the value of an earlier call is not taken for the result of this
        // one.
        target->Clear();
        const platform::DispatchParams params{arguments, {}};
        code = object->Invoke(id, kind, params, target, &exception);
    }
    if (platform::Failed(code)) {
        ThrowInvokeError(code, exception);
    }
}

// With DISP_E_EXCEPTION the object itself has reported the error, and its own source and
// description make up the message. For other codes the text comes from the code alone.
void DynamicComMember::ThrowInvokeError(platform::HRESULT code,
                                        const platform::ExceptionInfo& exception) const {
    TextString message;
    if (code == platform::DISP_E_EXCEPTION) {
        message = "Error when invoking ";
        message.Append(name);
        message.Append(" (in ");
        AppendView(message, exception.source);
        message.Append("): ");
        AppendView(message, exception.description);
    } else {
        message = "Error Invoking ";
        message.Append(name);
        message.Append(" - ");
        message.Append(InvokeFailureReason(code));
    }
    throw DynamicComException(message.GetText());
}
