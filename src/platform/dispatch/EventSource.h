#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Variant.h"

namespace platform {

// The connection point of an object's event interface: the connected sinks in the order
// of their connection. Sinks may be connected and disconnected from any thread, also
// while an event is being fired.
class EventSource {
public:
    // Appends the sink; `cookie` (never 0) names the connection for Unadvise.
    HRESULT Advise(const Ref<Dispatch>& sink, uint32_t& cookie);
    // CONNECT_E_NOCONNECTION when no connection has that cookie.
    HRESULT Unadvise(uint32_t cookie);

    // Calls member `id` of every sink, in order, as a method with `arguments` (written
    // order, first argument first). The sinks' results are ignored, except that a sink
    // raising a dispatch exception ends the firing: its DISP_E_EXCEPTION is returned and
    // `exception` (when given) describes it. Event arguments are input only; every sink
    // is passed the same argument block.
    HRESULT Fire(DispId id, std::span<const Variant> arguments,
                 ExceptionInfo* exception = nullptr) const;

    size_t SinkCount() const;

private:
    mutable std::mutex mutex;
    std::vector<std::pair<uint32_t, Ref<Dispatch>>> sinks;
    uint32_t nextCookie = 1;
};

}  // namespace platform
