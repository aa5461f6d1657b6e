/*
 * Turns the engine's dispatch calls into calls of the host's EngineEvents. Invoke passes each
 * event to Deliver, which picks it by identifier, checks the argument count, reads the arguments
 * into C++ values and only then calls the host. A wrong count or an unreadable argument returns an
 * error code with the host not called.
 */
#include "programs/windowed/EngineEventSink.h"

#include <exception>
#include <string>

#include "foundation/FrelkDllIdentifiers.h"
#include "platform/dispatch/DispatchCall.h"
#include "platform/dispatch/Variant.h"
#include "programs/windowed/EngineEvents.h"

using namespace platform;

// Events are known by number alone, so no name resolves.
HRESULT EngineEventSink::GetIDsOfNames(std::string_view, DispId& id) {
    id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT EngineEventSink::Invoke(DispId id, uint16_t, const DispatchParams& params, Variant*,
                                ExceptionInfo* exception) {
    try {
        return Deliver(id, params);
    } catch (const std::exception& error) {
        // The caller may pass no exception record; the return code alone then reports the failure.
        if (exception) {
            exception->code = E_FAIL;
            exception->description = error.what();
        }
        return DISP_E_EXCEPTION;
    }
}

HRESULT EngineEventSink::Deliver(DispId id, const DispatchParams& params) {
    // Event arguments arrive last first.
    const auto& arguments = params.arguments;
    if (id == FrelkDispatchIds::kLogMessageEvent) {
        if (arguments.size() != 2) {
            return DISP_E_BADPARAMCOUNT;
        }
        int32_t messageType = 0;
        std::string logLine;
        // With two arguments sent as (type, line), the type is at index 1 and the line at index 0.
        if (HRESULT r = DispatchCall::Read(arguments[1], messageType); Failed(r)) {
            return r;
        }
        if (HRESULT r = DispatchCall::Read(arguments[0], logLine); Failed(r)) {
            return r;
        }
        events.OnLogMessage(messageType, logLine);
        return S_OK;
    }
    if (id == FrelkDispatchIds::kWinHostEvent) {
        if (arguments.size() != 3) {
            return DISP_E_BADPARAMCOUNT;
        }
        std::string command;
        std::string valueText;
        int32_t listLineCount = 0;
        // Likewise reversed: command at 2, value text at 1, line count at 0.
        if (HRESULT r = DispatchCall::Read(arguments[2], command); Failed(r)) {
            return r;
        }
        if (HRESULT r = DispatchCall::Read(arguments[1], valueText); Failed(r)) {
            return r;
        }
        if (HRESULT r = DispatchCall::Read(arguments[0], listLineCount); Failed(r)) {
            return r;
        }
        events.OnWinHost(command, valueText, listLineCount);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}
