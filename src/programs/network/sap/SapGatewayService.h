#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/ExternalFileConsole.h"
#include "foundation/NtServiceFrame.h"
#include "programs/network/sap/InterruptiblePause.h"
#include "programs/network/sap/SapGatewayApp.h"

// The gateway program's runner on the service frame ("FrelkSap"): writes the banner, runs the
// gateway and keeps the log, whose lines the log lock keeps whole when the frame's threads write
// too. A stop (service stop control, or a termination signal in the console) ends the connection
// served and the pause between connections.
class SapGatewayService : public NtServiceFrame {
public:
    SapGatewayService(ExternalFileConsole& console, RfcPort& rfc,
                      const SapGatewaySettings& settings, bool pauseAtEnd);

    // One log line: the time, a blank and the text.
    void Log(const std::string& text);
    // Logs the text and stops the gateway.
    void StopRequest(const char* text);

protected:
    int32_t Main() override;
    void WriteInfo(const char* text) override { Log(text); }
    void WriteToLog(const char* text) override { Log(text); }
    void EndRun() override;

private:
    void WriteBanner();

    ExternalFileConsole& console;
    std::mutex logLock;
    InterruptiblePause pause;
    SapGatewayApp gateway;
    const bool pauseAtEnd;
};
