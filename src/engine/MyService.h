#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/NtServiceFrame.h"

class EngineApp;
class Language;
class OutputTarget;

// The runner of one engine run. Its main routine turns the parsed engine options into the run:
// banner, usage text, trace, grammar, loading and running (or only checking or listing) the
// script, the start and end messages, the pause and the return code (0 success, 1 failure).
// The engine always starts it in console form, so Main runs on the thread of Execute.
class MyService : public NtServiceFrame {
public:
    explicit MyService(EngineApp& application);

    // Stops the run as a console interrupt does: with result 4 and "*CONSOLE INTERRUPT*".
    static void StopForConsoleInterrupt(Language& language);

protected:
    int32_t Main() override;
    void WriteToLog(const char* text) override;

private:
    void StartTrace();
    void ReadProgramInformation();
    void WriteBanner();
    void WriteUsage();
    void WriteStartMessage();
    void WriteEndMessage();
    void WaitForReturnKey(bool quiet);
    // Defines the grammar, loads the script and runs it (unless only checked); false when any
    // of them failed, after its message was written.
    bool LoadAndRun();
    // The engine's console control handler: stops the script with result 4 and waits for it.
    bool OnConsoleInterrupt();

    EngineApp& application;
    OutputTarget& output;
    std::atomic<bool> interruptHandled{false};
};
