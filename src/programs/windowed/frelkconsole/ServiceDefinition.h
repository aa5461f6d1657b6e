#pragma once

#include <cstdint>

#include "foundation/TextString.h"
#include "system/NtServiceInfo.h"

// The program a console service runs.
enum ConsoleServiceType : int32_t {
    kScriptService = 0,
    kBrokerService = 1,
    kSapGatewayService = 2,
};

// One console service: the fields of the service dialog, built into a command line when the
// service is created and read back from it when the service is listed.
struct ServiceDefinition {
    static constexpr int32_t kDefaultClientPort = 5502;
    static constexpr int32_t kDefaultServicePort = 5501;
    static constexpr int32_t kDefaultMaxLogSize = 300000;

    // Takes the service's name, start type and command line from its record and reads the
    // fields back from the command line.
    void ReadCommandLine(const NtServiceInfo& record);

    NtServiceInfo statusRecord;
    TextString serviceName;
    TextString displayName;
    bool running = false;
    int32_t serviceType = kScriptService;
    bool startAtServerStartup = false;
    bool clearLogAtStart = false;
    TextString programPath;
    TextString scriptFile;
    TextString logFile;
    TextString traceFile;
    TextString traceBits;
    TextString includeDirectory;
    TextString sapDestination;
    TextString currentDirectory;
    TextString sapHostAddress;
    int32_t clientPort = kDefaultClientPort;
    int32_t servicePort = kDefaultServicePort;
    int32_t sapHostPort = 0;
    int32_t sapInterval = 0;
    int32_t maxLogSize = kDefaultMaxLogSize;
};

// The command line of a new service of the definition's type, starting with the program.
TextString BuildServiceCommandLine(const ServiceDefinition& definition,
                                   const TextString& programPath);
