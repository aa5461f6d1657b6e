#include "datastores/hashfile/FloatFieldValue.h"

#include <bit>

#include "datastores/hashfile/FieldText.h"
#include "foundation/LittleEndian.h"
#include "platform/text/DecimalReading.h"

double FloatFieldValue::Get() const {
    return std::bit_cast<double>(GetLe64(Bytes()));
}

bool FloatFieldValue::Put(double value) {
    PutLe64(Bytes(), std::bit_cast<uint64_t>(value));
    return true;
}

// Only a text that is one number a double holds is taken: never the number it starts with, nor
// an infinity for a number beyond the range.
bool FloatFieldValue::SetText(const TextString& text) {
    double value = 0;
    return platform::ReadNumberText(text.GetView(), value) && Put(value);
}

bool FloatFieldValue::SetInteger(int32_t value) {
    return Put(value);
}

// Only a number the double holds exactly: beyond 2^53 not every whole number has one.
bool FloatFieldValue::SetHuge(int64_t value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    const auto converted = static_cast<double>(value);
    return converted < kTwoTo63 && static_cast<int64_t>(converted) == value && Put(converted);
}

bool FloatFieldValue::SetDouble(double value) {
    return Put(value);
}

bool FloatFieldValue::GetText(TextString& out) const {
    out.AssignDouble(Get(), -1, false, true);
    return true;
}

bool FloatFieldValue::GetInteger(int32_t& out) const {
    out = static_cast<int32_t>(static_cast<uint32_t>(TruncateDouble(Get())));
    return true;
}

bool FloatFieldValue::GetHuge(int64_t& out) const {
    out = TruncateDouble(Get());
    return true;
}

bool FloatFieldValue::GetDouble(double& out) const {
    out = Get();
    return true;
}
