#include "datastores/hashfile/CharFieldValue.h"

#include "datastores/hashfile/FieldText.h"

CharFieldValue::CharFieldValue(const TextString& numberFormat, const TextString& translateFrom,
                               const TextString& translateTo) {
    if (numberFormat.IsNotEmpty()) {
        numberFormat_ = BuildNumberFormat(numberFormat.GetText());
    }
    if (translateFrom.IsNotEmpty()) {
        BuildTranslation(translateFrom, translateTo);
    }
}

// Every from-byte maps to the to-byte at its place, or to a blank past the end of the to-text;
// a byte named twice takes its later mapping.
void CharFieldValue::BuildTranslation(const TextString& from, const TextString& to) {
    translation_ = std::make_unique<std::array<unsigned char, 256>>();
    for (int i = 0; i < 256; ++i) {
        (*translation_)[i] = static_cast<unsigned char>(i);
    }
    const int toLength = to.GetLength();
    for (int i = 0; i < from.GetLength(); ++i) {
        const auto fromByte = static_cast<unsigned char>(from.GetAt(i));
        (*translation_)[fromByte] = static_cast<unsigned char>(i < toLength ? to.GetAt(i) : ' ');
    }
}

void CharFieldValue::AddChange(const TextString& from, const TextString& to, bool caseSensitive) {
    changes_.push_back({from, to, caseSensitive});
}

bool CharFieldValue::SetText(const TextString& text) {
    TextString& value = Value();
    if (!numberFormat_.empty()) {
        ApplyNumberFormat(numberFormat_, LeadingDouble(text.GetText()), value);
    } else {
        value.Copy(text);
    }
    if (translation_) {
        for (int i = 0; i < value.GetLength() && value.GetAt(i) != 0; ++i) {
            value.SetAt(i, static_cast<char>(
                               (*translation_)[static_cast<unsigned char>(value.GetAt(i))]));
        }
    }
    for (const FieldChange& change : changes_) {
        value.Replace(change.from.GetText(), change.to.GetText(), change.caseSensitive);
    }
    value.TrimRight();
    return true;
}

bool CharFieldValue::StoreNumber(double value) {
    ApplyNumberFormat(numberFormat_, value, Value());
    return true;
}

bool CharFieldValue::SetInteger(int32_t value) {
    if (!numberFormat_.empty()) {
        return StoreNumber(value);
    }
    Value().Clear();
    Value().AppendNumber(value);
    return true;
}

bool CharFieldValue::SetHuge(int64_t value) {
    if (!numberFormat_.empty()) {
        return StoreNumber(static_cast<double>(value));
    }
    Value().Clear();
    Value().AppendInt64(value);
    return true;
}

bool CharFieldValue::SetDouble(double value) {
    if (!numberFormat_.empty()) {
        return StoreNumber(value);
    }
    Value().AssignDouble(value, -1, false, true);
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

bool CharFieldValue::GetInteger(int32_t& out) const {
    out = LeadingInteger32(Value().GetText());
    return true;
}

bool CharFieldValue::GetHuge(int64_t& out) const {
    out = LeadingInteger(Value().GetText());
    return true;
}

bool CharFieldValue::GetDouble(double& out) const {
    out = LeadingDouble(Value().GetText());
    return true;
}

bool CharFieldValue::GetTime(TimeStruct& out) const {
    out = ParseTimeText(Value().GetText());
    return true;
}

bool CharFieldValue::GetDate(DateStruct& out) const {
    out = ParseDateText(Value().GetText());
    return true;
}

bool CharFieldValue::GetTimestamp(TimestampStruct& out) const {
    out = ParseTimestampText(Value().GetText());
    return true;
}
