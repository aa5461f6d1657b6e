#pragma once

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>
// clang-format on

#include "platform/library/SystemLibrary.h"

namespace platform {

// The entry points of net-snmp that the SNMP manager sessions and the trap receiver call. The
// library (and the TLS libraries it needs) is loaded when a script first talks SNMP, not with
// the program.
#define FRELK_NETSNMP_ENTRY_POINTS(X) \
    X(netsnmp_ds_set_boolean)         \
    X(netsnmp_large_fd_set_cleanup)   \
    X(netsnmp_large_fd_set_init)      \
    X(netsnmp_large_fd_setfd)         \
    X(netsnmp_tdomain_init)           \
    X(netsnmp_transport_open_server)  \
    X(snmp_add_null_var)              \
    X(snmp_api_errstring)             \
    X(snmp_clone_pdu)                 \
    X(snmp_free_pdu)                  \
    X(snmp_pdu_create)                \
    X(snmp_sess_add)                  \
    X(snmp_sess_async_send)           \
    X(snmp_sess_close)                \
    X(snmp_sess_error)                \
    X(snmp_sess_init)                 \
    X(snmp_sess_open)                 \
    X(snmp_sess_read2)                \
    X(snmp_sess_select_info2_flags)   \
    X(snmp_sess_timeout)              \
    X(snmp_sess_transport)

struct NetSnmpLibrary {
    static constexpr const char* kLibraryName = "libnetsnmp.so.40";

#define FRELK_NETSNMP_ENTRY_POINT(name) decltype(&::name) name;
    FRELK_NETSNMP_ENTRY_POINTS(FRELK_NETSNMP_ENTRY_POINT)
#undef FRELK_NETSNMP_ENTRY_POINT

    void ResolveIn(SystemLibrary& library);
};

// Loads and prepares the library once per process: no configuration files, no MIB files and
// no persistent state are read or written. False when the library cannot be loaded.
bool StartNetSnmp();
// The entry points; valid once StartNetSnmp returned true.
const NetSnmpLibrary& NetSnmp();
// Lets the session read the datagram waiting at its socket, which hands what it holds to the
// session's callbacks.
void ReadSnmpSession(void* session, int descriptor);

}  // namespace platform
