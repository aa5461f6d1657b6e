// SERVICE START and RETURN (a script offers a service at the broker) and SERVICE CALL, QUERY,
// RESULT, INFO and CLEAR (a script calls one through the FrelkX control). A failure shows only
// in the STATUS variable; the program goes on.
#include "datastores/RowBufferSet.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "network/statements/PortOption.h"
#include "network/statements/ServiceInterface.h"

namespace {

constexpr const char* kDefaultHost = "127.0.0.1";
constexpr const char* kDefaultService = "FrelkService";

struct Destination {
    TextString host;
    int32_t port;
    TextString service;
    TextString password;
};

Destination TakeDestination(ActionEnvironment& environment, int32_t defaultPort,
                            OptionNumbers& numbers) {
    Destination destination;
    destination.host = environment.TakeText(OptionIndex::ServiceHostAction);
    if (destination.host.IsEmpty()) {
        destination.host = kDefaultHost;
    }
    TextString port;
    port = environment.TakeText(OptionIndex::ServicePortAction);
    const int32_t given = PortOption::Read(port, numbers);
    destination.port = given == 0 ? defaultPort : given;
    destination.service = environment.TakeText(OptionIndex::ServiceNameAction);
    if (destination.service.IsEmpty()) {
        destination.service = kDefaultService;
    }
    destination.password = environment.TakeText(OptionIndex::ServicePasswordAction);
    return destination;
}

// No TIMEOUT, or one of 0, gives the default.
int32_t TakeTimeout(ActionEnvironment& environment, OptionNumbers& numbers) {
    const int32_t timeout =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::ServiceTimeoutAction), "TIMEOUT");
    return timeout == 0 ? ServiceInterface::kDefaultTimeout : timeout;
}

void SetStatus(ScriptVariable* status, const TextString& text) {
    if (status != nullptr) {
        status->SetText(text);
    }
}

}  // namespace

// One variable of a GET or PUT list, with its FILE(name) [OUTPUT] or BUFFERFIELD(id, field).
// A buffer id that names no open buffer leaves the variable with its lines.
void ServiceVariableAction::Perform(ActionEnvironment& environment) {
    TextString fileName;
    fileName = environment.TakeText(OptionIndex::ServiceFileAction);
    TextString bufferId;
    bufferId = environment.TakeText(OptionIndex::ServiceBufferIdAction);
    TextString fieldName;
    fieldName = environment.TakeText(OptionIndex::ServiceBufferFieldAction);
    const bool output = environment.TakeFlag(OptionIndex::ServiceOutputAction);
    ScriptVariable* variable = PopReference();
    if (variable == nullptr) {
        return;
    }
    RowBuffer* buffer = nullptr;
    if (bufferId.IsNotEmpty()) {
        if (RowBufferSet* buffers = environment.FindFamilyState<RowBufferSet>()) {
            buffer = buffers->Find(bufferId);
        }
    }
    environment.Family<ServiceInterface>().AddBinding(*variable, fileName, buffer, fieldName,
                                                      output);
}

// SERVICE START [HOST h] [PORT p] [NAME n] [PASSWORD w] [GET list] [CLIENT c] [STATUS s]:
// waits for the next call of the service and stores its variables.
void ServiceStartAction::Perform(ActionEnvironment& environment) {
    OptionNumbers numbers;
    const Destination destination =
        TakeDestination(environment, ServiceInterface::kDefaultProviderPort, numbers);
    ScriptVariable* client = environment.TakeSlot(OptionIndex::ServiceClientAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ServiceStatusAction);
    ServiceInterface& service = environment.Family<ServiceInterface>();
    if (numbers.IsRefused()) {
        SetStatus(status, numbers.Refusal());
        service.ClearBindings();
        return;
    }
    service.Start(destination.host, destination.port, destination.service, destination.password,
                  client, status);
    service.ClearBindings();
}

// SERVICE RETURN [PUT list] [STATUS s] [DISCONNECT]: answers the call.
void ServiceEndAction::Perform(ActionEnvironment& environment) {
    const bool disconnect = environment.TakeFlag(OptionIndex::ServiceDisconnectAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ServiceStatusAction);
    ServiceInterface& service = environment.Family<ServiceInterface>();
    service.Return(disconnect, status);
    service.ClearBindings();
}

// SERVICE CALL [HOST h] [PORT p] [NAME n] [PASSWORD w] [PUT list] [TIMEOUT t] [STATUS s]
void ServiceCallAction::Perform(ActionEnvironment& environment) {
    OptionNumbers numbers;
    const Destination destination =
        TakeDestination(environment, ServiceInterface::kDefaultCallerPort, numbers);
    const int32_t timeout = TakeTimeout(environment, numbers);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ServiceStatusAction);
    if (numbers.IsRefused()) {
        SetStatus(status, numbers.Refusal());
        return;
    }
    SetStatus(status, environment.Family<ServiceInterface>().Call(
                          destination.host, destination.port, destination.service,
                          destination.password, timeout, environment.GetTraceMask()));
}

// SERVICE QUERY [HOST h] [PORT p] [NAME n] [PASSWORD w] [TIMEOUT t] [INPUTVARS v] [STATUS s]
void ServiceQueryAction::Perform(ActionEnvironment& environment) {
    OptionNumbers numbers;
    const Destination destination =
        TakeDestination(environment, ServiceInterface::kDefaultCallerPort, numbers);
    const int32_t timeout = TakeTimeout(environment, numbers);
    ScriptVariable* inputVars = environment.TakeSlot(OptionIndex::ServiceInputvarsAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ServiceStatusAction);
    if (numbers.IsRefused()) {
        SetStatus(status, numbers.Refusal());
        return;
    }
    SetStatus(status, environment.Family<ServiceInterface>().Query(
                          destination.host, destination.port, destination.service,
                          destination.password, timeout, inputVars));
}

// SERVICE RESULT [GET list] [OUTPUTVARS v] [STATUS s]
void ServiceResultAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* outputVars = environment.TakeSlot(OptionIndex::ServiceOutputvarsAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::ServiceStatusAction);
    SetStatus(status, environment.Family<ServiceInterface>().Result(outputVars));
}

// SERVICE INFO [VERSION v] [COMPILED v] [COPYRIGHT v] [EMAIL v] [AUTHOR v]
void ServiceInfoAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* version = environment.TakeSlot(OptionIndex::ServiceVersionAction);
    ScriptVariable* compiled = environment.TakeSlot(OptionIndex::ServicecompiledAction);
    ScriptVariable* copyright = environment.TakeSlot(OptionIndex::ServiceCopyrightAction);
    ScriptVariable* email = environment.TakeSlot(OptionIndex::ServiceemailAction);
    ScriptVariable* author = environment.TakeSlot(OptionIndex::ServiceAuthorAction);
    environment.Family<ServiceInterface>().Info(version, compiled, copyright, email, author);
}

// SERVICE CLEAR: empties the control's variables.
void ServiceClearAction::Perform(ActionEnvironment& environment) {
    environment.Family<ServiceInterface>().ClearControl();
}
