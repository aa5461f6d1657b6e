/*
 * Implements the automation value's type query and its conversions. ChangeType calls ConvertTo,
 * which picks one helper per target type; the numeric helpers first bring the source to a double,
 * from a number, truth value, date or text, and then narrow it to the target. Each helper writes
 * its output only once the conversion has succeeded. Errors and objects have no numeric or text
 * form, so they fail with a type mismatch there.
 */
#include "platform/dispatch/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/dispatch/AsciiCase.h"
#include "platform/dispatch/OleDate.h"
#include "platform/text/DateTimeReading.h"
#include "platform/text/DecimalReading.h"

namespace platform {
namespace {

// The same bounds as in OleDate.cpp; the two pairs have to stay equal for ToDate and OleDate to
// agree on the range.
constexpr double kFirstDate = -657434.0;  // 0100-01-01
constexpr double kEndDate = 2958466.0;    // 10000-01-01

// Gives an empty view when the text holds nothing but blanks and tabs.
std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A decimal number with optional sign, fraction and exponent, blanks around it allowed.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    if (!ReadNumberText(text, value)) {
        return std::nullopt;
    }
    return value;
}

// "YYYY-MM-DD", optionally followed by a blank and "HH:MM" or "HH:MM:SS".
std::optional<double> ParseDate(std::string_view text) {
    DateTimeParts read;
    double date = 0;
    if (!ReadIsoDateText(text, read) ||
        !OleDate::FromParts({read.year, read.month, read.day, read.hour, read.minute, read.second},
                            date)) {
        return std::nullopt;
    }
    return date;
}

std::string FormatDouble(double value) {
    char text[32];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3. to_chars
    // ignores the locale and adds no terminating null, so the text ends at the returned pointer.
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    std::string result(text, error == std::errc() ? end : text);
    for (char& c : result) {
        // to_chars writes a lower-case exponent mark; 1e20 comes out as "1E+20".
        if (c == 'e') {
            c = 'E';
        }
    }
    return result;
}

HRESULT FormatDate(double date, std::string& text) {
    DateParts parts;
    if (!OleDate::ToParts(date, parts)) {
        return DISP_E_OVERFLOW;
    }
    char buffer[32];
    // A date at midnight is written without a time: 0.0 gives "1899-12-30", while 2.5 gives
    // "1900-01-01 12:00:00".
    if (parts.hour == 0 && parts.minute == 0 && parts.second == 0) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", parts.year,
                      parts.month, parts.day, parts.hour, parts.minute, parts.second);
    }
    text = buffer;
    return S_OK;
}

// Rounds to the nearest integer, halves to even, as automation does.
HRESULT RoundToI4(double value, int32_t& result) {
    // Follows the current floating-point rounding mode, which is halves to even by default: 2.5
    // gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The range is tested after rounding, so 2147483647.4 still fits and 2147483647.5 overflows.
    // NaN fails the negated test as well, and the cast below is never reached with a value it
    // can't represent.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        return DISP_E_OVERFLOW;
    }
    result = static_cast<int32_t>(rounded);
    return S_OK;
}

// The numeric value of a number, truth value, date or empty value; no value for the others.
std::optional<double> NumericValue(const Variant& value) {
    switch (value.Type()) {
        case VarType::Empty:
            return 0.0;
        case VarType::I4:
            return value.AsI4();
        case VarType::R8:
            return value.AsR8();
        case VarType::Bool:
            // Automation's true is -1, so a truth value converted to I4 or R8 gives -1, not 1.
            return value.AsBool() ? -1.0 : 0.0;
        case VarType::Date:
            return value.AsDate();
        default:
            return std::nullopt;
    }
}

// The numeric value of a value or of the number a text spells.
std::optional<double> NumberOf(const Variant& value) {
    return value.Type() == VarType::String ? ParseNumber(value.AsString()) : NumericValue(value);
}

// An empty value becomes an empty text. A date outside the range OleDate accepts fails with its
// overflow result and leaves the output untouched.
HRESULT ToString(const Variant& value, Variant& converted) {
    std::string text;
    switch (value.Type()) {
        case VarType::Empty:
            break;
        case VarType::I4:
            text = std::to_string(value.AsI4());
            break;
        case VarType::R8:
            text = FormatDouble(value.AsR8());
            break;
        case VarType::Bool:
            text = value.AsBool() ? "-1" : "0";
            break;
        case VarType::Date:
            if (HRESULT result = FormatDate(value.AsDate(), text); Failed(result)) {
                return result;
            }
            break;
        case VarType::String:
            text = value.AsString();
            break;
        default:
            return DISP_E_TYPEMISMATCH;
    }
    converted = Variant(std::move(text));
    return S_OK;
}

// Goes through a double, which holds every 32-bit integer exactly. The text "2.5" therefore gives
// 2, rounded like the number.
HRESULT ToI4(const Variant& value, Variant& converted) {
    const std::optional<double> number = NumberOf(value);
    if (!number) {
        return DISP_E_TYPEMISMATCH;
    }
    int32_t result = 0;
    if (HRESULT status = RoundToI4(*number, result); Failed(status)) {
        return status;
    }
    converted = Variant(result);
    return S_OK;
}

HRESULT ToR8(const Variant& value, Variant& converted) {
    const std::optional<double> number = NumberOf(value);
    if (!number) {
        return DISP_E_TYPEMISMATCH;
    }
    converted = Variant(*number);
    return S_OK;
}

HRESULT ToBool(const Variant& value, Variant& converted) {
    std::optional<double> number;
    // Texts are tried as the words true and false in any case before being read as a number, so
    // "TRUE", "-1" and "0.5" are all true.
    if (value.Type() != VarType::String) {
        number = NumericValue(value);
    } else if (EqualsIgnoringAsciiCase(TrimBlanks(value.AsString()), "true")) {
        number = 1.0;
    } else if (EqualsIgnoringAsciiCase(TrimBlanks(value.AsString()), "false")) {
        number = 0.0;
    } else {
        number = ParseNumber(value.AsString());
    }
    if (!number) {
        return DISP_E_TYPEMISMATCH;
    }
    // The comparison yields a bool and so selects the Variant constructor for truth values;
    // passing the double would store an R8.
    converted = Variant(*number != 0.0);
    return S_OK;
}

HRESULT ToDate(const Variant& value, Variant& converted) {
    // A text has to spell a calendar date here, whereas a number is taken directly as a day count:
    // I4 2 becomes 1900-01-01.
    std::optional<double> date =
        value.Type() == VarType::String ? ParseDate(value.AsString()) : NumericValue(value);
    if (!date) {
        return DISP_E_TYPEMISMATCH;
    }
    // Numbers arrive unchecked, so the range is tested here; the negated form also turns NaN away.
    if (!(*date >= kFirstDate && *date < kEndDate)) {
        return DISP_E_OVERFLOW;
    }
    converted = Variant::FromDate(*date);
    return S_OK;
}

}  // namespace

Variant Variant::FromError(HRESULT code) {
    Variant value;
    // HRESULT is an int32_t, so the constructor would store a plain I4; the wrapper struct keeps
    // errors a type of their own.
    value.value = ErrorValue{code};
    return value;
}

Variant Variant::FromDate(double date) {
    Variant value;
    // Wrapped for the same reason, as a bare double would be an R8.
    value.value = DateValue{date};
    return value;
}

VarType Variant::Type() const {
    // Indexed by the position of the active alternative, so the order must match the std::variant
    // declaration in the header. A double is alternative 2 and maps to R8, whose own number is 5.
    static constexpr VarType kTypes[] = {VarType::Empty, VarType::I4,      VarType::R8,
                                         VarType::Bool,  VarType::String,  VarType::Date,
                                         VarType::Error, VarType::Dispatch};
    return kTypes[value.index()];
}

bool Variant::IsMissing() const {
    // The type is tested first because AsError throws for other types.
    return Type() == VarType::Error && AsError() == DISP_E_PARAMNOTFOUND;
}

HRESULT Variant::ConvertTo(VarType type, Variant& converted) const {
    // Also the one way an error or object value converts to its own type, since the switch refuses
    // both as targets.
    if (type == Type()) {
        converted = *this;
        return S_OK;
    }
    switch (type) {
        case VarType::Empty:
            converted.Clear();
            return S_OK;
        case VarType::I4:
            return ToI4(*this, converted);
        case VarType::R8:
            return ToR8(*this, converted);
        case VarType::Bool:
            return ToBool(*this, converted);
        case VarType::String:
            return ToString(*this, converted);
        case VarType::Date:
            return ToDate(*this, converted);
        case VarType::Dispatch:
        case VarType::Error:
            return DISP_E_TYPEMISMATCH;
    }
    // Reached only with a number that is no VarType enumerator, such as one cast from an integer.
    return DISP_E_BADVARTYPE;
}

HRESULT Variant::ChangeType(VarType type) {
    if (type == Type()) {
        return S_OK;
    }
    // The helpers read the source while producing the result, so the outcome is built apart and
    // moved in only on success.
    Variant converted;
    HRESULT result = ConvertTo(type, converted);
    if (Succeeded(result)) {
        *this = std::move(converted);
    }
    return result;
}

}  // namespace platform
