#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Ref.h"
#include "platform/tasking/EventObject.h"

#include "programs/network/sap/RfcPort.h"
#include "programs/network/sap/SapGatewaySettings.h"

class GatewayPause;
class RfcTable;
class SapCallFiles;

namespace platform {
class DispatchDriver;
}

// The gateway between an SAP system and the services at the broker: registers at the SAP
// gateway as an RFC server program, offers the function "Z_FRELKX" and makes every call of it a
// service call through the FrelkX control. The caller's variables come in the rows of the table
// INFO and the reply's go back in it, with a return message in RETURNMSG.
class SapGatewayApp {
public:
    static constexpr const char* kProgramName = "FrelkSap";
    static constexpr const char* kFunctionName = "Z_FRELKX";
    static constexpr const char* kStructureName = "ZIDFRELKS";
    static constexpr int32_t kTextLength = 250;
    // A row of INFO: the kind letter, then kTextLength bytes of text.
    static constexpr int32_t kInfoRowLength = 1 + kTextLength;

    using LogWriter = std::function<void(const std::string& line)>;
    // Creates the control on the driver; throws DispatchException when it cannot.
    using ControlFactory = std::function<void(platform::DispatchDriver& control)>;

    SapGatewayApp(RfcPort& rfc, GatewayPause& pause, SapGatewaySettings settings, LogWriter log,
                  ControlFactory createControl);

    // Serves one connection, or one after each pause until stopped when a pause is set.
    int32_t Run();
    // Any thread: ends the connection served, the pause, and a call's wait for its service, and
    // Run with them.
    void Stop();

    void ServeConnection();
    // The installed function's handler.
    int32_t HandleFrelkCall(RfcHandle handle);

private:
    struct CallImports {
        char host[kTextLength];
        int32_t port;
        char serviceName[kTextLength];
        char password[kTextLength];
    };

    // While it lives, a stop cancels the control's calls; one made after the stop fails them
    // at once.
    class StoppableControl {
    public:
        StoppableControl(SapGatewayApp& app, const platform::Ref<platform::Dispatch>& control);
        ~StoppableControl();
        StoppableControl(const StoppableControl&) = delete;
        StoppableControl& operator=(const StoppableControl&) = delete;

    private:
        SapGatewayApp& app;
    };

    // False when the call failed; its failure is then the return message.
    bool ForwardCall(const CallImports& imports, char* returnMessage, RfcTable& info);
    void PrepareControl(platform::DispatchDriver& control, const CallImports& imports);
    void ReadInfoRows(platform::DispatchDriver& control, RfcTable& info, SapCallFiles& files);
    void WriteReplyRows(platform::DispatchDriver& control, RfcTable& info,
                        const SapCallFiles& files);
    void ReportSapError(const char* what);

    RfcPort& rfc;
    GatewayPause& pause;
    const SapGatewaySettings settings;
    const LogWriter log;
    const ControlFactory createControl;
    RfcTypeHandle infoType = 0;
    bool structureInstalled = false;
    bool inCall = false;
    std::string lastSapError;
    std::atomic<bool> stopped{false};
    // Set by Stop: Run names it the thread's stop, which ends the wait of a named file's open or
    // read (a FIFO or device as the destination file).
    platform::EventObject stopSignal{true, false};
    std::mutex controlLock;
    // The control of the call under way; null between calls.
    platform::Ref<platform::Dispatch> callControl;
};
