#include "datastores/hashfile/CharFieldValue.h"

#include <limits>

#include "datastores/hashfile/FieldText.h"
#include "platform/text/DecimalReading.h"

CharFieldValue::CharFieldValue(const TextString& newNumberFormat, const TextString& translateFrom,
                               const TextString& translateTo) {
    if (newNumberFormat.IsNotEmpty()) {
        numberFormat = BuildNumberFormat(newNumberFormat.GetText());
    }
    if (translateFrom.IsNotEmpty()) {
        BuildTranslation(translateFrom, translateTo);
    }
}

// Every from-byte maps to the to-byte at its place, or to a blank past the end of the to-text;
// a byte named twice takes its later mapping.
void CharFieldValue::BuildTranslation(const TextString& from, const TextString& to) {
    translation = std::make_unique<std::array<unsigned char, 256>>();
    for (int i = 0; i < 256; ++i) {
        (*translation)[i] = static_cast<unsigned char>(i);
    }
    const int toLength = to.GetLength();
    for (int i = 0; i < from.GetLength(); ++i) {
        const auto fromByte = static_cast<unsigned char>(from.GetAt(i));
        (*translation)[fromByte] = static_cast<unsigned char>(i < toLength ? to.GetAt(i) : ' ');
    }
}

void CharFieldValue::AddChange(const TextString& from, const TextString& to, bool caseSensitive) {
    changes.push_back({from, to, caseSensitive});
}

// With a number format, a text that is no number is refused (an empty or blank one stays empty):
// the field would show a number the text is not.
bool CharFieldValue::SetText(const TextString& text) {
    TextString& newValue = Value();
    double number = 0;
    if (numberFormat.empty() || text.IsBlank()) {
        newValue.Copy(text);
    } else if (platform::ReadNumberText(text.GetView(), number)) {
        ApplyNumberFormat(numberFormat, number, newValue);
    } else {
        return false;
    }
    if (translation) {
        for (int i = 0; i < newValue.GetLength() && newValue.GetAt(i) != 0; ++i) {
            newValue.SetAt(i, static_cast<char>(
                                  (*translation)[static_cast<unsigned char>(newValue.GetAt(i))]));
        }
    }
    for (const FieldChange& change : changes) {
        newValue.Replace(change.from.GetText(), change.to.GetText(), change.caseSensitive);
    }
    newValue.TrimRight();
    return true;
}

bool CharFieldValue::StoreNumber(double newValue) {
    ApplyNumberFormat(numberFormat, newValue, Value());
    return true;
}

bool CharFieldValue::SetInteger(int32_t newValue) {
    if (!numberFormat.empty()) {
        return StoreNumber(newValue);
    }
    Value().Clear();
    Value().AppendNumber(newValue);
    return true;
}

bool CharFieldValue::SetHuge(int64_t newValue) {
    if (!numberFormat.empty()) {
        return StoreNumber(static_cast<double>(newValue));
    }
    Value().Clear();
    Value().AppendInt64(newValue);
    return true;
}

bool CharFieldValue::SetDouble(double newValue) {
    if (!numberFormat.empty()) {
        return StoreNumber(newValue);
    }
    Value().AssignDouble(newValue, -1, false, true);
    return true;
}

bool CharFieldValue::SetTime(const TimeStruct& time) {
    FormatTime(time, Value());
    return true;
}

bool CharFieldValue::SetDate(const DateStruct& date) {
    FormatDate(date, Value());
    return true;
}

bool CharFieldValue::SetTimestamp(const TimestampStruct& stamp) {
    FormatTimestamp(stamp, Value());
    return true;
}

// Read as atol and atof read the text; a text they would give another number for (beyond the
// range, decimals or an exponent where an integer is read) answers false and 0.
bool CharFieldValue::GetInteger(int32_t& out) const {
    int64_t value = 0;
    const bool read =
        platform::ReadLeadingInteger(Value().GetView(), std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max(), value);
    out = static_cast<int32_t>(value);
    return read;
}

bool CharFieldValue::GetHuge(int64_t& out) const {
    return platform::ReadLeadingInteger(Value().GetView(), std::numeric_limits<int64_t>::min(),
                                        std::numeric_limits<int64_t>::max(), out);
}

bool CharFieldValue::GetDouble(double& out) const {
    return platform::ReadFiniteDecimal(Value().GetView(), out);
}

bool CharFieldValue::GetTime(TimeStruct& out) const {
    return ParseTimeText(Value().GetView(), out);
}

bool CharFieldValue::GetDate(DateStruct& out) const {
    return ParseDateText(Value().GetView(), out);
}

bool CharFieldValue::GetTimestamp(TimestampStruct& out) const {
    return ParseTimestampText(Value().GetView(), out);
}
