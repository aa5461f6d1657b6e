#pragma once

#include "platform/snmp/NetSnmpLibrary.h"
#include "platform/snmp/SnmpBinding.h"

namespace platform {

// The binding of a variable of a received PDU.
SnmpBinding BindingOf(const netsnmp_variable_list& variable);
// Arcs in the library's form, for a request.
std::vector<oid> LibraryObjectId(const SnmpObjectId& arcs);

}  // namespace platform
