/*
 * Copies variables of the SNMP library into the platform's own bindings and turns arcs back into
 * the library's form. The syntax tag decides which value member of a binding is filled; the others
 * keep their defaults.
 */
#include "platform/snmp/SnmpVariables.h"

namespace platform {

namespace {

SnmpObjectId ArcsOf(const oid* arcs, size_t count) {
    SnmpObjectId result;
    if (arcs != nullptr) {
        result.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            // On 64-bit Linux the library's oid is wider than 32 bits, but an SNMP arc never
            // exceeds 32, so a valid one survives the cast.
            result.push_back(static_cast<uint32_t>(arcs[i]));
        }
    }
    return result;
}

}  // namespace

SnmpBinding BindingOf(const netsnmp_variable_list& variable) {
    SnmpBinding binding;
    binding.name = ArcsOf(variable.name, variable.name_length);
    binding.syntax = variable.type;
    switch (variable.type) {
        case ASN_INTEGER:
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
        case ASN_UINTEGER:
            if (variable.val.integer != nullptr) {
                binding.integer = *variable.val.integer;
            }
            break;
        case ASN_COUNTER64:
            if (variable.val.counter64 != nullptr) {
                // Masking the low half keeps stray upper bits of a wider long out of the high
                // half: high 1 and low 5 give 4294967301.
                binding.counter64 = (static_cast<uint64_t>(variable.val.counter64->high) << 32) |
                                    (variable.val.counter64->low & 0xFFFFFFFFu);
            }
            break;
        case ASN_OBJECT_ID:
            // The length counts bytes, not arcs: 80 bytes of 8-byte oids are 10 arcs.
            binding.objectId = ArcsOf(variable.val.objid, variable.val_len / sizeof(oid));
            break;
        default:
            if (variable.val.string != nullptr) {
                binding.octets.assign(reinterpret_cast<const char*>(variable.val.string),
                                      variable.val_len);
            }
            break;
    }
    return binding;
}

std::vector<oid> LibraryObjectId(const SnmpObjectId& arcs) {
    return std::vector<oid>(arcs.begin(), arcs.end());
}

}  // namespace platform
