#pragma once

#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "programs/windowed/frelkconsole/ServiceAccount.h"
#include "programs/windowed/frelkconsole/ServiceDefinition.h"
#include "programs/windowed/frelkconsole/ServiceTree.h"
#include "system/NtServiceControl.h"

// The service console's model: where the three programs are, the console services of the
// latest listing, and the service manager's operations on them. Console services are the
// services whose name starts with "FrelkService_#"; their display name is the user's name.
class ServiceModel {
public:
    static constexpr const char* kServiceNamePrefix = "FrelkService_#";
    static constexpr const char* kLocationsKey = "HKEY_LOCAL_MACHINE\\Software\\KELVARO\\Services";

    // Reads the program locations; a missing or empty value gives the program of that name
    // beside the running program.
    ServiceModel();

    // Leaves the result unchanged when the value cannot be read or is empty.
    static void ReadProgramLocation(const char* keyPath, const char* valueName, TextString& result);

    // Lists the console services anew into the definitions and the tree; a failed listing
    // leaves both empty and its text in GetErrorText.
    void FillServiceTree(ServiceTree& tree);

    // Validates the fields, then installs the service. False with the reason in error.
    bool CreateConsoleService(const ServiceDefinition& fields, const ServiceAccount& account,
                              TextString& error);
    // By display name; false with the service manager's text in error.
    static bool DeleteService(const TextString& displayName, TextString& error);
    static bool StartService(const TextString& displayName, TextString& error);
    // By display name; the service manager's text in error unless the service stopped.
    static NtServiceControl::StopOutcome StopService(const TextString& displayName,
                                                     TextString& error);

    // Asks the service manager whether the service runs now and stores it; true when that
    // changed. A service that cannot be queried is left as it is.
    static bool UpdateRunning(ServiceDefinition& definition);

    // The program a service of the type runs; empty for an unknown type.
    TextString ProgramPathOf(int32_t serviceType) const;

    const std::vector<std::unique_ptr<ServiceDefinition>>& GetDefinitions() const {
        return definitions;
    }
    const TextString& GetErrorText() const { return errorText; }

    // The locations for this run of the program; they are never stored.
    TextString runnerPath;
    TextString brokerPath;
    TextString sapGatewayPath;

private:
    // Whether a listed definition has exactly this text in the name (case-sensitive).
    bool IsListed(TextString ServiceDefinition::*name, const TextString& text) const;

    TextString errorText;
    std::vector<std::unique_ptr<ServiceDefinition>> definitions;
};
