#include "datastores/hashfile/HugeFieldValue.h"

#include "datastores/hashfile/FieldText.h"
#include "foundation/LittleEndian.h"

int64_t HugeFieldValue::Get() const {
    return static_cast<int64_t>(GetLe64(Bytes()));
}

bool HugeFieldValue::Put(int64_t value) {
    PutLe64(Bytes(), static_cast<uint64_t>(value));
    return true;
}

bool HugeFieldValue::SetText(const TextString& text) {
    return Put(LeadingInteger(text.GetText()));
}

bool HugeFieldValue::SetInteger(int32_t value) {
    return Put(value);
}

bool HugeFieldValue::SetHuge(int64_t value) {
    return Put(value);
}

bool HugeFieldValue::SetDouble(double value) {
    return Put(TruncateDouble(value));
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
