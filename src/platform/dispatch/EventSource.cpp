/*
 * Keeps a list of event sinks, each paired with a cookie, and passes events on to them. One mutex
 * guards the list and the cookie counter, but sinks are invoked outside it.
 */
#include "platform/dispatch/EventSource.h"

#include <algorithm>

namespace platform {

HRESULT EventSource::Advise(const Ref<Dispatch>& sink, uint32_t& cookie) {
    cookie = 0;
    if (!sink) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex);
    cookie = nextCookie++;
    // After 0xFFFFFFFF the counter wraps to 0, the value a failed Advise hands back, so it
    // restarts at 1.
    if (nextCookie == 0) {
        nextCookie = 1;
    }
    sinks.emplace_back(cookie, sink);
    return S_OK;
}

HRESULT EventSource::Unadvise(uint32_t cookie) {
    Ref<Dispatch> released;  // released after the lock, as a sink's destructor may call back
    std::lock_guard lock(mutex);
    auto found = std::find_if(sinks.begin(), sinks.end(),
                              [cookie](const auto& entry) { return entry.first == cookie; });
    if (found == sinks.end()) {
        return CONNECT_E_NOCONNECTION;
    }
    released = std::move(found->second);
    sinks.erase(found);
    return S_OK;
}

HRESULT EventSource::Fire(DispId id, std::span<const Variant> arguments,
                          ExceptionInfo* exception) const {
    // The copy holds a reference to each sink, so handlers run without the lock and may themselves
    // call Advise or Unadvise. A sink disconnected meanwhile can still receive this event.
    std::vector<Ref<Dispatch>> receivers;
    {
        std::lock_guard lock(mutex);
        if (sinks.empty()) {
            return S_OK;
        }
        receivers.reserve(sinks.size());
        for (const auto& entry : sinks) {
            receivers.push_back(entry.second);
        }
    }
    // Automation argument blocks run from last to first: (a, b, c) is passed as c, b, a.
    std::vector<Variant> reversed(arguments.rbegin(), arguments.rend());
    const DispatchParams params{reversed, {}};
    for (const Ref<Dispatch>& sink : receivers) {
        ExceptionInfo raised;
        if (sink->Invoke(id, DISPATCH_METHOD, params, nullptr, &raised) == DISP_E_EXCEPTION) {
            if (exception) {
                *exception = std::move(raised);
            }
            return DISP_E_EXCEPTION;
        }
    }
    return S_OK;
}

size_t EventSource::SinkCount() const {
    std::lock_guard lock(mutex);
    return sinks.size();
}

}  // namespace platform
