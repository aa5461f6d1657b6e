/*
 * Runs the service broker under the service frame and turns its text into flushed console log
 * lines. Main stays in the broker's StartProgram until StopRequest or EndRun calls broker.Stop.
 * Each of the three dumps the trace on its way out, sharing one mutex and the state that tells a
 * first dump from later ones.
 */
#include "programs/network/broker/MyService.h"

#include <cstdio>
#include <string>

#include "foundation/DebugTracer.h"
#include "foundation/FrelkBuildInfo.h"

namespace {

constexpr const char* kProgramName = "FrelkService";
constexpr int kPromptLineLength = 250;
constexpr uint32_t kLogTraces = 0x8;

}  // namespace

// The broker's callback captures this and logs through console, which is declared, and so bound,
// before broker.
MyService::MyService(ExternalFileConsole& console, const BrokerSettings& settings)
    : NtServiceFrame(kProgramName),
      console(console),
      settings(settings),
      broker([this](const TextString& text) { Log("", text.GetText()); }, settings.quiet) {}

void MyService::Log(const char* label, const char* text) {
    FRELK_TRACE(kLogTraces, "MyApp", "Log(%s,%s)", label != nullptr ? label : "", text);
    TextString line;
    if (label != nullptr && *label != '\0') {
        line = "[";
        line.Append(label);
        line.Append("] ");
    }
    line.Append(text);
    line.Append("\n");
    console.Write(line.GetText());
    console.Flush();
    FRELK_TRACE(kLogTraces, "MyApp", "Log() - end");
}

void MyService::StopRequest(const char* text) {
    Log("", text);
    broker.Stop();
    WriteTrace();
}

int32_t MyService::Main() {
    FRELK_TRACE(1, "MyService", "Main() - FrelkService Trace started");
    WriteBanner();
    int32_t result = broker.StartProgram(settings.serverPort, settings.clientPort);
    if (settings.pause) {
        std::fputs("Press ENTER to end program ", stdout);
        std::fflush(stdout);
        char answer[kPromptLineLength + 1];
        // End of input counts as ENTER; clearing the stream's state keeps it from sticking to
        // stdin.
        if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
            std::clearerr(stdin);
        }
    }
    FRELK_TRACE(1, "MyService", "Main() - return %ld", static_cast<long>(result));
    // Set before the dump, so that an EndRun from here on no longer stops the broker.
    mainEnded = true;
    WriteTrace();
    return result;
}

// A stop control comes while Main runs (the frame writes its line); after a normal end only the
// trace is left to write.
void MyService::EndRun() {
    if (!mainEnded) {
        broker.Stop();
    }
    WriteTrace();
}

void MyService::WriteBanner() {
    std::printf("\n%s Version:   %s compiled: %s\n", kProgramName, kFrelkVersion, kFrelkBuildTime);
    std::printf("Service broker of the Frelk script engine\n");
    std::printf("Frelk developers\n");
    std::fflush(stdout);
}

void MyService::WriteTrace() {
    if (settings.traceFile.IsEmpty()) {
        return;
    }
    // Held across the dump and the notice check; Log does not take this mutex, so it can be called
    // below.
    std::lock_guard lock(traceMutex);
    const std::string notice =
        DebugTracer::Process().Dump(settings.traceFile.GetText(), traceWritten);
    traceWritten = true;
    // A trace file that is not written is told of once, not at each of the stop's dumps.
    if (!notice.empty() && notice != lastTraceNotice) {
        Log("", notice.c_str());
    }
    // An empty notice is kept too: the results "A", "A", "", "A" log the first and the last, since
    // the success between them resets the comparison.
    lastTraceNotice = notice;
}
