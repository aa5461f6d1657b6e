/*
 * Records a field's outcome; storing a value leaves the failed flag as it is, so MarkValid must be
 * called separately.
 */
#include "network/snmp/SnmpField.h"

#include "network/snmp/SnmpValue.h"

void SnmpField::Reset() {
    failed = true;
    message.Clear();
}

void SnmpField::SetFailed(TextString text) {
    failed = true;
    message = std::move(text);
}

void SnmpField::SetValue(const platform::SnmpBinding& binding) {
    ConvertSnmpValue(binding, valueText, valueKind);
}
