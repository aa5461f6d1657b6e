/*
 * Supplies default refusals, so that a component without events or waiting members need not
 * override these functions.
 */
#include "platform/dispatch/Dispatch.h"

namespace platform {

HRESULT Dispatch::Advise(const Ref<Dispatch>&, uint32_t& cookie) {
    cookie = 0;
    return CONNECT_E_CANNOTCONNECT;
}

HRESULT Dispatch::Unadvise(uint32_t) {
    return CONNECT_E_NOCONNECTION;
}

HRESULT Dispatch::CancelCalls() {
    return E_NOTIMPL;
}

}  // namespace platform
