#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dispatch/Dispatch.h"

class EngineEvents;

// The event sink a host connects to the engine control: hands LogMessage and WinHost to the
// host's EngineEvents. No exception of the host crosses back into the engine; it becomes the
// sink's dispatch exception.
class EngineEventSink final : public platform::Dispatch {
public:
    explicit EngineEventSink(EngineEvents& events) : events(events) {}

    platform::HRESULT GetIDsOfNames(std::string_view name, platform::DispId& id) override;
    platform::HRESULT Invoke(platform::DispId id, uint16_t kind,
                             const platform::DispatchParams& params, platform::Variant* result,
                             platform::ExceptionInfo* exception) override;

private:
    platform::HRESULT Deliver(platform::DispId id, const platform::DispatchParams& params);

    EngineEvents& events;
};
