/*
 * Runs the gateway under the service frame: Main writes the banner, stays in the gateway's Run
 * until it ends and then may wait for ENTER. The gateway's log lines come back through Log, and
 * both StopRequest and EndRun end the run by the gateway's Stop.
 */
#include "programs/network/sap/SapGatewayService.h"

#include <cstdio>

#include "foundation/FrelkBuildInfo.h"
#include "platform/dispatch/DispatchDriver.h"

namespace {

constexpr int kPromptLineLength = 250;

void CreateFrelkX(platform::DispatchDriver& control) {
    control.CreateDispatchBesideProgram("FrelkX");
}

}  // namespace

// The gateway is given the pause and a log function that uses the console and the lock; these
// members are declared before it and so outlive it.
SapGatewayService::SapGatewayService(ExternalFileConsole& console, RfcPort& rfc,
                                     const SapGatewaySettings& settings, bool pauseAtEnd)
    : NtServiceFrame(SapGatewayApp::kProgramName),
      console(console),
      gateway(
          rfc, pause, settings, [this](const std::string& line) { Log(line); }, &CreateFrelkX),
      pauseAtEnd(pauseAtEnd) {}

void SapGatewayService::Log(const std::string& text) {
    std::lock_guard lock(logLock);
    console.Write((text + "\n").c_str());
    console.Flush();
}

void SapGatewayService::StopRequest(const char* text) {
    // Logged first, so that the reason stands ahead of the lines the ending connection writes.
    Log(text);
    gateway.Stop();
}

int32_t SapGatewayService::Main() {
    WriteBanner();
    const int32_t result = gateway.Run();
    {
        std::lock_guard lock(logLock);
        console.Flush();
    }
    if (pauseAtEnd) {
        std::fputs("Press ENTER to end program ", stdout);
        std::fflush(stdout);
        char answer[kPromptLineLength + 1];
        if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
            // End of input or a read error counts as the answer; the stream's state is cleared so
            // that it does not stick to stdin.
            std::clearerr(stdin);
        }
    }
    return result;
}

// A stop control comes while Main runs (the frame writes its line); after a normal end the stop
// finds nothing to end.
void SapGatewayService::EndRun() {
    gateway.Stop();
}

void SapGatewayService::WriteBanner() {
    std::lock_guard lock(logLock);
    std::printf("\n%s Version:   %s compiled:    %s\n", SapGatewayApp::kProgramName, kFrelkVersion,
                kFrelkBuildTime);
    std::printf("Gateway from SAP RFC calls to the services of the Frelk service broker\n");
    std::printf("Frelk developers\n");
    std::fflush(stdout);
}
