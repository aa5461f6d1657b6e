#include "datastores/hashfile/IntegerFieldValue.h"

#include <limits>

#include "datastores/hashfile/FieldText.h"
#include "foundation/LittleEndian.h"
#include "platform/text/DecimalReading.h"

int32_t IntegerFieldValue::Get() const {
    return static_cast<int32_t>(GetLe32(Bytes()));
}

bool IntegerFieldValue::Put(int32_t value) {
    PutLe32(Bytes(), static_cast<uint32_t>(value));
    return true;
}

// The field holds 32 bits: only a text that is one integer within them, as atol reads it, is
// taken; never the number it starts with ("12abc"), one atol would change ("2E3") or one changed
// to fit.
bool IntegerFieldValue::SetText(const TextString& text) {
    int64_t value = 0;
    return platform::ReadIntegerText(text.GetView(), std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max(), value) &&
           Put(static_cast<int32_t>(value));
}

bool IntegerFieldValue::SetInteger(int32_t value) {
    return Put(value);
}

bool IntegerFieldValue::SetHuge(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    return Put(static_cast<int32_t>(value));
}

// Only a whole number within the 32 bits: a fraction is refused, never cut.
bool IntegerFieldValue::SetDouble(double value) {
    const int64_t whole = TruncateDouble(value);
    return static_cast<double>(whole) == value && SetHuge(whole);
}

bool IntegerFieldValue::GetText(TextString& out) const {
    out.Clear();
    out.AppendNumber(Get());
    return true;
}

bool IntegerFieldValue::GetInteger(int32_t& out) const {
    out = Get();
    return true;
}

bool IntegerFieldValue::GetHuge(int64_t& out) const {
    out = Get();
    return true;
}

bool IntegerFieldValue::GetDouble(double& out) const {
    out = Get();
    return true;
}
