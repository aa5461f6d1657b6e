/*
 * Binds the net-snmp entry points at run time and prepares the library for the sessions that use
 * it. StartNetSnmp has to succeed before NetSnmp or ReadSnmpSession is used.
 */
#include "platform/snmp/NetSnmpLibrary.h"

#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/library/LoadedLibrary.h"

namespace platform {

void NetSnmpLibrary::ResolveIn(SystemLibrary& library) {
// Expands to one Resolve call per listed name, so an entry added to the list in the header is both
// declared and resolved.
#define FRELK_RESOLVE(name) library.Resolve(#name, name);
    FRELK_NETSNMP_ENTRY_POINTS(FRELK_RESOLVE)
#undef FRELK_RESOLVE
}

const NetSnmpLibrary& NetSnmp() {
    return LoadedLibrary<NetSnmpLibrary>::Get().EntryPoints();
}

void ReadSnmpSession(void* session, int descriptor) {
    const NetSnmpLibrary& snmp = NetSnmp();
    netsnmp_large_fd_set descriptors;
    // The set is sized for this descriptor, so numbers beyond the fixed limit of an fd_set work
    // too: descriptor 1500 gets room for 1501.
    snmp.netsnmp_large_fd_set_init(&descriptors, descriptor + 1);
    snmp.netsnmp_large_fd_setfd(descriptor, &descriptors);
    snmp.snmp_sess_read2(session, &descriptors);
    snmp.netsnmp_large_fd_set_cleanup(&descriptors);
}

bool StartNetSnmp() {
    // Checked on every call and ahead of the once-only part, which calls through the entry points.
    if (!LoadedLibrary<NetSnmpLibrary>::Get().Library().IsUsable()) {
        return false;
    }
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        const NetSnmpLibrary& snmp = NetSnmp();
        for (const int setting :
             {NETSNMP_DS_LIB_DONT_READ_CONFIGS, NETSNMP_DS_LIB_DONT_PERSIST_STATE,
              NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE}) {
            snmp.netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, setting, 1);
        }
        // The transports without the rest of the library's start-up, which would load MIBs.
        // Their registrations stay for the process, which the leak checker is told.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        snmp.netsnmp_tdomain_init();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    });
    return true;
}

}  // namespace platform
