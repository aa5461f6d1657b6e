// The service broker: matches the calls of callers to the scripts that offer services.

#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/CommandLineOptions.h"
#include "foundation/DebugTracer.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/OptionNumbers.h"
#include "platform/process/ConsoleControl.h"
#include "platform/services/ServiceDispatcher.h"
#include "programs/network/ProgramCommandLine.h"
#include "programs/network/ProgramLog.h"
#include "programs/network/broker/MyService.h"

namespace {

constexpr const char* kProgramName = "FrelkService";
constexpr int32_t kTraceBufferKb = 10000;
// Exit code of a run ended by a console signal other than SIGTERM.
constexpr int kInterruptedExitCode = 4;

// Registers the broker's options and keeps the pointers by which they are read after parsing. It
// must be constructed before the command line is parsed, and the CommandLineOptions object has to
// outlive it, as nothing here owns the options.
struct BrokerOptions {
    explicit BrokerOptions(CommandLineOptions& options)
        : help(options.AddFlag("h", "Help, print a description of the options and arguments")),
          pause(options.AddFlag("p",
                                "Pause, wait for RETURN key to be pressed before closing program")),
          background(options.AddFlag(
              "b", "Background mode (flag used internally to start as an NT service)")),
          clearLog(options.AddFlag("c", "Clear output log each time the program starts")),
          quiet(options.AddFlag("q", "Quiet, no logging of service and client calls")),
          traceMask(options.AddValueOption(
              "z", "hex", "Mask for internal traces to activate. Default is FFFFFFFF")),
          traceFile(options.AddPrefixOption('#', "tracefile", "Internal trace file name")),
          logSize(options.AddValueOption("m", "logsize", "Maximum output log file size in bytes")),
          serverPort(options.AddValueOption("e", "serverport",
                                            "Port number to listen for services. Default is 5501")),
          clientPort(options.AddValueOption("a", "clientport",
                                            "Port number to listen for clients. Default is 5502")),
          currentDirectory(options.AddValueOption("f", "currentdir",
                                                  "Use this directory name as current directory")),
          logFile(options.AddPrefixOption('+', "logfile",
                                          "Name of file where output log lines are saved")) {}

    // Members are initialized in the order of these declarations, whatever the order of the
    // initializer list, so moving a field also changes the order in which the options are
    // registered.
    const CommandLineOption* help;
    const CommandLineOption* pause;
    const CommandLineOption* background;
    const CommandLineOption* clearLog;
    const CommandLineOption* quiet;
    const CommandLineOption* traceMask;
    const CommandLineOption* traceFile;
    const CommandLineOption* logSize;
    const CommandLineOption* serverPort;
    const CommandLineOption* clientPort;
    const CommandLineOption* currentDirectory;
    const CommandLineOption* logFile;
};

// Turns the parsed options into settings and, when a trace file is named, also starts the
// process-wide tracer. A bad port does not stop it: the refusal is kept in numbers, and the caller
// must test that before using the settings.
BrokerSettings ReadSettings(const BrokerOptions& options, OptionNumbers& numbers) {
    BrokerSettings settings;
    settings.serverPort = numbers.Port(TextString(options.serverPort->GetValue()), "-e");
    settings.clientPort = numbers.Port(TextString(options.clientPort->GetValue()), "-a");
    settings.quiet = options.quiet->IsSet();
    settings.pause = options.pause->IsSet();
    settings.traceFile = options.traceFile->GetValue();
    settings.traceFile.Trim();
    // The name is trimmed first, so one of blanks only counts as no trace file. A trace mask
    // without a file has no effect.
    if (settings.traceFile.IsNotEmpty()) {
        uint32_t mask = 0xFFFFFFFF;
        if (options.traceMask->IsSet()) {
            // The mask is read as hexadecimal: the value FF gives 255, which activates the lowest
            // eight bits.
            mask = static_cast<uint32_t>(TextString(options.traceMask->GetValue()).ParseHex());
        }
        DebugTracer::Process().Activate(kTraceBufferKb, mask);
    }
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLineOptions options(true, kProgramName);
    BrokerOptions brokerOptions(options);
    if (!ReadProgramCommandLine(options, argc, argv)) {
        return 1;
    }
    if (ShowUsageWhenAsked(options, *brokerOptions.help)) {
        return 0;
    }
    // The directory is entered before the log is prepared, so that a relative log file name is
    // taken from the chosen directory.
    if (!EnterOptionDirectory(*brokerOptions.currentDirectory)) {
        return 1;
    }
    // The service and the signal handler both use console by reference, so it is declared before
    // them and destroyed after them.
    ExternalFileConsole console;
    OptionNumbers numbers;
    PrepareProgramLog(*brokerOptions.logFile, *brokerOptions.clearLog, *brokerOptions.logSize,
                      console, numbers);
    const BrokerSettings settings = ReadSettings(brokerOptions, numbers);
    // One test covers the numbers read for the log and the ports, because both steps above report
    // into the same object.
    if (!AcceptOptionValues(numbers.Refusal().GetText())) {
        return 1;
    }
    MyService service(console, settings);
    const bool asService = brokerOptions.background->IsSet();
    platform::ConsoleControl::Registration interruptHandler;
    if (!asService) {
        // The handler is installed only for a console run. It captures service, settings and
        // console by reference, so it must be removed before any of them is destroyed.
        interruptHandler = platform::ConsoleControl::Install([&](int signal) {
            if (signal == SIGTERM) {
                // SIGTERM asks for an orderly stop: the handler returns, and main goes on once
                // Start has ended.
                service.StopRequest("Stop service command received");
                return true;
            }
            if (settings.traceFile.IsNotEmpty()) {
                const std::string notice =
                    DebugTracer::Process().Dump(settings.traceFile.GetText(), false);
                if (!notice.empty()) {
                    service.Log("", notice.c_str());
                }
            }
            // _Exit runs no destructors and flushes no streams, so log lines still held by the
            // console would be lost without this call.
            console.Flush();
            std::_Exit(kInterruptedExitCode);
        });
    }
    int32_t result = 0;
    try {
        // Start returns when the service has ended, and its result becomes the exit code. Only a
        // failed service connection is translated here, to 1 with a log line.
        result = service.Start(asService);
    } catch (const platform::ServiceConnectError&) {
        service.Log("", "Cannot start service FrelkService");
        result = 1;
    }
    // Removal comes before the last flush and the end of main, so that no signal reaches the
    // handler while its captured objects are going away.
    interruptHandler.Remove();
    console.Flush();
    return result;
}
