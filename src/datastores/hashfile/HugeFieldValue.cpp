#include "datastores/hashfile/HugeFieldValue.h"

#include <limits>

#include "datastores/hashfile/FieldText.h"
#include "foundation/LittleEndian.h"
#include "platform/text/DecimalReading.h"

int64_t HugeFieldValue::Get() const {
    return static_cast<int64_t>(GetLe64(Bytes()));
}

bool HugeFieldValue::Put(int64_t value) {
    PutLe64(Bytes(), static_cast<uint64_t>(value));
    return true;
}

// Only a text that is one integer within 64 bits is taken, never the number it starts with, one
// written with an exponent or the range's end.
bool HugeFieldValue::SetText(const TextString& text) {
    int64_t value = 0;
    return platform::ReadIntegerText(text.GetView(), std::numeric_limits<int64_t>::min(),
                                     std::numeric_limits<int64_t>::max(), value) &&
           Put(value);
}

bool HugeFieldValue::SetInteger(int32_t value) {
    return Put(value);
}

bool HugeFieldValue::SetHuge(int64_t value) {
    return Put(value);
}

// Only a whole number within the 64 bits: a fraction is refused, never cut.
bool HugeFieldValue::SetDouble(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(value >= -kTwoTo63 && value < kTwoTo63)) {
        return false;
    }
    const auto whole = static_cast<int64_t>(value);
    return static_cast<double>(whole) == value && Put(whole);
}

bool HugeFieldValue::GetText(TextString& out) const {
    out.Clear();
    out.AppendInt64(Get());
    return true;
}

bool HugeFieldValue::GetInteger(int32_t& out) const {
    out = static_cast<int32_t>(static_cast<uint32_t>(Get()));
    return true;
}

bool HugeFieldValue::GetHuge(int64_t& out) const {
    out = Get();
    return true;
}

bool HugeFieldValue::GetDouble(double& out) const {
    out = static_cast<double>(Get());
    return true;
}
