// The SAP gateway: serves the RFC function Z_FRELKX by calling services at the broker.

#include <signal.h>
#include <cstdio>
#include <cstdlib>

#include "foundation/CommandLineOptions.h"
#include "foundation/ExternalFileConsole.h"
#include "foundation/OptionNumbers.h"
#include "platform/process/ConsoleControl.h"
#include "platform/services/ServiceDispatcher.h"
#include "programs/network/ProgramCommandLine.h"
#include "programs/network/ProgramLog.h"
#include "programs/network/sap/SapGatewayService.h"
#include "programs/network/sap/SocketRfcPort.h"

namespace {

constexpr const char* kProgramName = "FrelkSap";
// The file that names the gateway of each destination; the variable overrides it.
constexpr const char* kDestinationFile = "saprfc.ini";
constexpr const char* kDestinationFileVariable = "FRELK_SAPRFC_INI";

// Registers the program's options with the parser and keeps the pointers it returns. It must be
// built before the command line is read, and the values are meaningful only after that.
struct GatewayOptions {
    explicit GatewayOptions(CommandLineOptions& options)
        : help(options.AddFlag("h", "Help, print a description of the options and arguments")),
          pause(options.AddFlag("p",
                                "Pause, wait for RETURN key to be pressed before closing program")),
          background(options.AddFlag(
              "b", "Background mode (flag used internally to start as an NT service)")),
          clearLog(options.AddFlag("c", "Clear output log each time the program starts")),
          logSize(options.AddValueOption("m", "logsize", "Max log file size in bytes")),
          host(options.AddValueOption("i", "ipaddr", "TCP/IP address where host is located")),
          port(options.AddValueOption("t", "port", "Port number where host is listening")),
          destination(options.AddValueOption(
              "n", "destination", "SAP destination name referenced in the saprfc.ini file")),
          interval(options.AddValueOption("j", "interval",
                                          "Number of minutes between each check for SAP host")),
          timeout(options.AddValueOption("l", "timeout", "Timeout period in seconds")),
          currentDirectory(options.AddValueOption("f", "currentdir",
                                                  "Use this directory name as current directory")),
          logFile(options.AddPrefixOption('+', "logfile",
                                          "Name of file where output log lines are saved")) {}

    const CommandLineOption* help;
    const CommandLineOption* pause;
    const CommandLineOption* background;
    const CommandLineOption* clearLog;
    const CommandLineOption* logSize;
    const CommandLineOption* host;
    const CommandLineOption* port;
    const CommandLineOption* destination;
    const CommandLineOption* interval;
    const CommandLineOption* timeout;
    const CommandLineOption* currentDirectory;
    const CommandLineOption* logFile;
};

// A variable that is set but empty counts as unset, so the default name is used in both cases.
std::string DestinationFile() {
    const char* configured = std::getenv(kDestinationFileVariable);
    return configured != nullptr && *configured != '\0' ? configured : kDestinationFile;
}

}  // namespace

// Returns 1 when the command line, the directory or an option value is refused or the service
// cannot connect, 0 after showing help, and otherwise the result of the service.
int main(int argc, char** argv) {
    CommandLineOptions options(true, kProgramName);
    GatewayOptions gatewayOptions(options);
    if (!ReadProgramCommandLine(options, argc, argv)) {
        return 1;
    }
    // Help is answered before the directory is changed or a log is prepared.
    if (ShowUsageWhenAsked(options, *gatewayOptions.help)) {
        return 0;
    }
    // The directory comes before the log file and the destination file are named to their users,
    // so that relative names such as saprfc.ini refer to it.
    if (!EnterOptionDirectory(*gatewayOptions.currentDirectory)) {
        return 1;
    }
    ExternalFileConsole console;
    const SapGatewaySettings settings = SapGatewaySettings::Read(
        gatewayOptions.destination->GetValue(), gatewayOptions.interval->GetValue(),
        gatewayOptions.timeout->GetValue(), gatewayOptions.host->GetValue(),
        gatewayOptions.port->GetValue());
    OptionNumbers numbers;
    PrepareProgramLog(*gatewayOptions.logFile, *gatewayOptions.clearLog, *gatewayOptions.logSize,
                      console, numbers);
    // The two refusals are checked in turn, and the settings' refusal is not looked at when the
    // log's numbers are already refused. Both checks come before the service is built.
    if (!AcceptOptionValues(numbers.Refusal().GetText()) ||
        !AcceptOptionValues(settings.refusal.c_str())) {
        return 1;
    }
    // The port and the console are declared before the service that is given them, so they are
    // destroyed after it.
    SocketRfcPort rfc(DestinationFile());
    SapGatewayService service(console, rfc, settings, gatewayOptions.pause->IsSet());
    const bool asService = gatewayOptions.background->IsSet();
    // Declared outside the condition so that it can be removed after Start; in background mode it
    // stays empty.
    platform::ConsoleControl::Registration interruptHandler;
    if (!asService) {
        // An interrupt only asks the service to stop. Start then returns in its own time, and the
        // steps after it still run.
        interruptHandler = platform::ConsoleControl::Install([&](int) {
            service.StopRequest("Stop service command received");
            return true;
        });
    }
    int32_t result = 0;
    try {
        result = service.Start(asService);
    } catch (const platform::ServiceConnectError&) {
        service.Log("Cannot start service FrelkSap");
        result = 1;
    }
    // The handler refers to the service by reference, so it is taken out while the service still
    // exists.
    interruptHandler.Remove();
    // Comes last so that the lines logged while starting or stopping, the failure above included,
    // are written out before the program ends.
    console.Flush();
    return result;
}
