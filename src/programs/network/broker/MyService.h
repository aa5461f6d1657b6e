#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/ExternalFileConsole.h"
#include "foundation/NtServiceFrame.h"
#include "foundation/TextString.h"
#include "network/service/ServiceBroker.h"

// What the command line of the broker program sets.
struct BrokerSettings {
    int serverPort = ServiceBroker::kDefaultServerPort;
    int clientPort = ServiceBroker::kDefaultClientPort;
    bool quiet = false;
    bool pause = false;
    TextString traceFile;
};

// The broker program's runner on the service frame: writes the banner, runs the broker until
// it is stopped and keeps the log. A stop (service stop control, or SIGTERM in the console)
// ends the broker's loop and waits until every peer and listener is gone.
class MyService : public NtServiceFrame {
public:
    MyService(ExternalFileConsole& console, const BrokerSettings& settings);

    // One log line, time first; "[label] " before the text when a label is given.
    void Log(const char* label, const char* text);
    // The stop request: logs the text and ends the broker.
    void StopRequest(const char* text);

protected:
    int32_t Main() override;
    void WriteInfo(const char* text) override { Log("", text); }
    void WriteToLog(const char* text) override { Log("", text); }
    void EndRun() override;

private:
    void WriteBanner();
    void WriteTrace();

    ExternalFileConsole& console;
    const BrokerSettings settings;
    ServiceBroker broker;
    std::mutex traceMutex;
    // The first dump replaces the trace file; later ones append what came after it.
    bool traceWritten = false;
    // Why the last dump did not write or replace the trace file; empty when it did.
    std::string lastTraceNotice;
    std::atomic<bool> mainEnded{false};
};
