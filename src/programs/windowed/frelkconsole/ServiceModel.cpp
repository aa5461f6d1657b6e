/*
 * Finds the programs that console services run, lists the installed console services and creates,
 * deletes, starts and stops them through NtServiceControl. FillServiceTree rebuilds the
 * definitions, and the tree items point into them, so both are always replaced together.
 * CreateConsoleService checks a new name against that listing but does not add to it; a new
 * service shows up with the next FillServiceTree.
 */
#include "programs/windowed/frelkconsole/ServiceModel.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "foundation/ExternalFile.h"
#include "foundation/RegistryAccess.h"
#include "platform/SystemError.h"
#include "platform/dispatch/ComponentLibrary.h"
#include "platform/services/ServiceManager.h"
#include "system/NtServiceControl.h"

namespace {

// Adds the separator only where it is missing: "/opt/x" and "/opt/x/" both give "/opt/x/Frelk" for
// "Frelk". An empty directory gives the bare program name.
TextString ProgramBesideThisOne(const char* programName) {
    TextString path(platform::ComponentLibrary::ProgramDirectory().c_str());
    if (path.IsNotEmpty() && path.GetLastChar() != '/') {
        path.AppendChar('/');
    }
    path.Append(programName);
    return path;
}

// Ignores case and accepts the prefix alone. The prefix has 14 characters, so "frelkservice_#7"
// passes and the 12 characters of "FrelkService" do not.
bool IsConsoleService(const TextString& serviceName) {
    const size_t prefixLength = std::strlen(ServiceModel::kServiceNamePrefix);
    return serviceName.GetLength() >= static_cast<int>(prefixLength) &&
           strncasecmp(serviceName.GetText(), ServiceModel::kServiceNamePrefix, prefixLength) == 0;
}

ServiceTree::Image ImageOf(int32_t state) {
    switch (state) {
        case NtServiceInfo::kStateRunning:
            return ServiceTree::kRunningImage;
        case NtServiceInfo::kStateStopped:
            return ServiceTree::kStoppedImage;
        default:
            return ServiceTree::kOtherStateImage;
    }
}

}  // namespace

ServiceModel::ServiceModel()
    : runnerPath(ProgramBesideThisOne("Frelk")),
      brokerPath(ProgramBesideThisOne("FrelkService")),
      sapGatewayPath(ProgramBesideThisOne("FrelkSap")) {
    // The members already hold their defaults here, and each call replaces one only when the
    // registry has a text for it.
    ReadProgramLocation(kLocationsKey, "FrelkLocation", runnerPath);
    ReadProgramLocation(kLocationsKey, "FrelkServiceLocation", brokerPath);
    ReadProgramLocation(kLocationsKey, "FrelkSapLocation", sapGatewayPath);
}

void ServiceModel::ReadProgramLocation(const char* keyPath, const char* valueName,
                                       TextString& result) {
    try {
        RegistryValue value;
        RegistryAccess::QueryValue(keyPath, valueName, value);
        // Read into a local first, so an empty value cannot wipe out the default in result.
        TextString text;
        value.GetText(text);
        if (text.IsNotEmpty()) {
            result = std::move(text);
        }
    } catch (const RegistryAccessException&) {
        // The default stays.
    }
}

void ServiceModel::FillServiceTree(ServiceTree& tree) {
    // The items point to the definitions: they go first.
    tree.DeleteAllItems();
    definitions.clear();
    std::vector<NtServiceInfo> services;
    if (!NtServiceControl::ListNtServices(services, errorText)) {
        return;
    }
    for (const NtServiceInfo& service : services) {
        // The listing can hold services of other programs; those are neither shown nor kept in
        // definitions.
        if (!IsConsoleService(service.serviceName)) {
            continue;
        }
        auto definition = std::make_unique<ServiceDefinition>();
        definition->serviceName = service.serviceName;
        definition->displayName = service.displayName;
        definition->running = service.state == NtServiceInfo::kStateRunning;
        // The vector holds pointers, so a definition stays at its address while the vector grows.
        // The tree item relies on this, as it is given that address.
        ServiceDefinition& added = *definitions.emplace_back(std::move(definition));
        tree.InsertItem(added.displayName, ImageOf(service.state), added.running, &added);
        added.ReadCommandLine(service);
    }
}

bool ServiceModel::CreateConsoleService(const ServiceDefinition& fields,
                                        const ServiceAccount& account, TextString& error) {
    error.Clear();
    // Works on a copy, so the trimming below does not change the caller's fields.
    ServiceDefinition service(fields);
    service.displayName.Trim();
    if (service.displayName.IsEmpty()) {
        error = "Missing service name";
        return false;
    }
    // Compares the trimmed name, so " Log " counts as a duplicate of "Log", while "log" does not.
    // Only console services of the latest listing are compared.
    if (IsListed(&ServiceDefinition::displayName, service.displayName)) {
        error = "Service name already exists";
        return false;
    }
    service.scriptFile.Trim();
    // The other types skip this check, so a script name left over from a change of type does not
    // stop them.
    if (service.serviceType == kScriptService) {
        if (service.scriptFile.IsEmpty()) {
            error = "Missing Frelk script name";
            return false;
        }
        if (!ExternalFile::FileExists(service.scriptFile.GetText())) {
            error = "Script file not found";
            return false;
        }
    }
    service.logFile.Trim();
    // Built after the trimming, so the command line gets the trimmed script and log file names.
    const TextString commandLine =
        BuildServiceCommandLine(service, ProgramPathOf(service.serviceType));
    return NtServiceControl::CreateNtServiceUnderGeneratedName(
        commandLine, service.displayName, account.user, account.domain, account.password,
        service.startAtServerStartup, service.serviceName, error);
}

bool ServiceModel::DeleteService(const TextString& displayName, TextString& error) {
    return NtServiceControl::DeleteNtService(displayName, error);
}

bool ServiceModel::StartService(const TextString& displayName, TextString& error) {
    return NtServiceControl::StartNtService(displayName, error);
}

NtServiceControl::StopOutcome ServiceModel::StopService(const TextString& displayName,
                                                        TextString& error) {
    return NtServiceControl::StopNtServiceWithOutcome(displayName, error);
}

// Queries by serviceName, unlike the operations above, which take the display name. Only running
// or not running counts: a change from stopped to starting returns false.
bool ServiceModel::UpdateRunning(ServiceDefinition& definition) {
    bool running = definition.running;
    try {
        running =
            platform::ServiceManager::QueryStatus(definition.serviceName.GetView()).currentState ==
            platform::kServiceRunning;
    } catch (const platform::SystemError&) {
        return false;
    }
    if (running == definition.running) {
        return false;
    }
    definition.running = running;
    return true;
}

TextString ServiceModel::ProgramPathOf(int32_t serviceType) const {
    switch (serviceType) {
        case kScriptService:
            return runnerPath;
        case kBrokerService:
            return brokerPath;
        case kSapGatewayService:
            return sapGatewayPath;
        default:
            return TextString();
    }
}

// The pointer to member selects the text field to compare, so one loop can serve any of them; an
// empty listing gives false.
bool ServiceModel::IsListed(TextString ServiceDefinition::*name, const TextString& text) const {
    for (const auto& definition : definitions) {
        if (((*definition).*name).IsEqual(text.GetText(), true)) {
            return true;
        }
    }
    return false;
}
