#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Ref.h"
#include "platform/dispatch/Result.h"

namespace platform {

// The value types of the component layer, numbered as automation numbers them.
enum class VarType : uint16_t {
    Empty = 0,
    I4 = 3,
    R8 = 5,
    Date = 7,
    String = 8,
    Dispatch = 9,
    Error = 10,
    Bool = 11,
};

// One automation value. Strings are UTF-8 and owned by the value; an object value holds a
// reference of its own; a date is an automation date (see OleDate).
class Variant {
public:
    Variant() = default;
    Variant(int32_t value) : value(value) {}
    Variant(double value) : value(value) {}
    Variant(bool value) : value(value) {}
    Variant(std::string value) : value(std::move(value)) {}
    Variant(std::string_view value) : value(std::string(value)) {}
    Variant(const char* value) : value(std::string(value)) {}
    Variant(Ref<Dispatch> object) : value(std::move(object)) {}

    static Variant FromError(HRESULT code);
    static Variant FromDate(double date);
    // The value of an argument the caller left out: an error value DISP_E_PARAMNOTFOUND.
    static Variant Missing() { return FromError(DISP_E_PARAMNOTFOUND); }

    VarType Type() const;
    bool IsMissing() const;

    // The value as its own type; asking for another type than Type() throws
    // std::bad_variant_access.
    int32_t AsI4() const { return std::get<int32_t>(value); }
    double AsR8() const { return std::get<double>(value); }
    bool AsBool() const { return std::get<bool>(value); }
    const std::string& AsString() const { return std::get<std::string>(value); }
    double AsDate() const { return std::get<DateValue>(value).date; }
    HRESULT AsError() const { return std::get<ErrorValue>(value).code; }
    const Ref<Dispatch>& AsDispatch() const { return std::get<Ref<Dispatch>>(value); }

    // Converts the value in place, as automation's type change does without flags; the
    // value is left unchanged when the conversion fails. Numbers are written and read
    // without regard to the locale; true is -1 as a number and as a text.
    // Results: DISP_E_TYPEMISMATCH (no conversion between the types, or a text that is no
    // number, truth value or date), DISP_E_OVERFLOW (out of the target's range).
    HRESULT ChangeType(VarType type);
    HRESULT ConvertTo(VarType type, Variant& converted) const;

    void Clear() { value = std::monostate{}; }

private:
    struct DateValue {
        double date;
    };
    struct ErrorValue {
        HRESULT code;
    };

    std::variant<std::monostate, int32_t, double, bool, std::string, DateValue, ErrorValue,
                 Ref<Dispatch>>
        value;
};

}  // namespace platform
