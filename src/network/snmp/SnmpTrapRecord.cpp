/*
 * Resets a trap record to empty texts and no variables.
 */
#include "network/snmp/SnmpTrapRecord.h"

void SnmpTrapRecord::Clear() {
    source.Clear();
    context.Clear();
    status.Clear();
    variables.clear();
}
