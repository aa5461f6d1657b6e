#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/TextString.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/OleDate.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/Variant.h"

// One member of a connected automation object, as scripts use it: its number, its argument
// slots (kept from statement to statement) and the result of its last method call.
//
// Arguments are numbered 1..n in the order the script gives them; number 0 stands for the
// result of the last method call. Every slot starts as a missing argument. A read without a
// number reads the property now, with the argument slots; a write without a number writes the
// property now. Every failure throws a DynamicComException.
class DynamicComMember {
public:
    using ArgumentNumber = std::optional<int32_t>;

    DynamicComMember(const TextString& name, platform::DispId id,
                     platform::Ref<platform::Dispatch> object, size_t argumentCount);

    const TextString& GetName() const { return name; }

    void CallMethod();

    void GetText(TextString& text, ArgumentNumber number = {});
    int32_t GetInteger(ArgumentNumber number = {});
    bool GetBool(ArgumentNumber number = {});
    double GetDouble(ArgumentNumber number = {});
    platform::DateParts GetTime(ArgumentNumber number = {});
    platform::Ref<platform::Dispatch> GetObject(ArgumentNumber number = {});

    void SetText(const TextString& text, ArgumentNumber number = {});
    void SetInteger(int32_t value, ArgumentNumber number = {});
    void SetBool(bool value, ArgumentNumber number = {});
    void SetDouble(double value, ArgumentNumber number = {});
    void SetTime(const platform::DateParts& time, ArgumentNumber number = {});
    // An object value, as DynamicComObject::AsValue gives it.
    void SetObject(platform::Variant object, ArgumentNumber number = {});

private:
    enum : uint16_t { kMethod = 1, kPropertyGet = 2, kPropertyPut = 4 };

    // The value a read converts: the property read now, the last result or an argument slot.
    platform::Variant& ValueToRead(ArgumentNumber number);
    // Converts the value in place; throws "Cannot convert " + name + suffix on failure.
    platform::Variant& Converted(ArgumentNumber number, platform::VarType type, const char* suffix);
    void Write(platform::Variant value, ArgumentNumber number);
    void CheckArgumentNumber(int32_t number, bool acceptResult) const;
    // A property put passes `putValue` first, then the argument slots.
    void Invoke(uint16_t kind, platform::Variant* result, platform::Variant* putValue);
    [[noreturn]] void ThrowInvokeError(platform::HRESULT code,
                                       const platform::ExceptionInfo& exception) const;

    TextString name;
    platform::DispId id;
    platform::Ref<platform::Dispatch> object;
    // Argument k lives in element n - k, the order an Invoke call expects.
    std::vector<platform::Variant> arguments;
    platform::Variant result;
    platform::Variant propertyValue;
    // The put value followed by the arguments, reused by every property write.
    std::vector<platform::Variant> putBlock;
};
