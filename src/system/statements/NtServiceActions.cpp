// The NTSERVICE statements and the service functions. None of them stops the program: a
// statement's failure only reaches its STATUS variable, a function answers "FALSE",
// "UNDEFINED" or an empty text.
#include <string>
#include <vector>

#include "language/Actions.h"
#include "language/ScriptVariable.h"
#include "system/NtServiceControl.h"

namespace {

// Runs the service statements and functions on top of NtServiceControl. A statement first takes
// its option clauses from the environment, then pops its operands, and hands the control call's
// result and error text to SetStatus, which writes "OK" or that text and does nothing without a
// STATUS variable. The lookup functions pop one name, search through FindService and push exactly
// one result on every path. The domain and user functions pop nothing and push what the control
// layer reports.
void SetStatus(ScriptVariable* status, bool succeeded, const TextString& error) {
    if (status != nullptr) {
        status->SetText(succeeded ? TextString("OK") : error);
    }
}

// The service of this name (display name, or service name for byDisplayName false).
bool FindService(const TextString& name, NtServiceInfo& info, bool byDisplayName = true) {
    // The error text is dropped here, so callers cannot tell a failed lookup from a name that does
    // not exist.
    TextString error;
    return NtServiceControl::FindNtService(name, info, byDisplayName, error);
}

}  // namespace

// Fills in what the script left out, then creates the service by one of two calls. Only STATUS is
// written back, so a generated service name is not handed to the script by this statement.
void NtServiceDefineAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::NtServiceStatusAction);
    TextString command;
    TextString serviceName;
    TextString user;
    TextString domain;
    TextString password;
    command = environment.TakeText(OptionIndex::NtServiceCommandAction);
    serviceName = environment.TakeText(OptionIndex::NtServiceNameAction);
    user = environment.TakeText(OptionIndex::NtServiceUseridAction);
    domain = environment.TakeText(OptionIndex::NtServiceDomainAction);
    password = environment.TakeText(OptionIndex::NtServicePasswordAction);
    const bool automatic = environment.TakeFlag(OptionIndex::NtServiceAutoAction);
    // Trimming comes before the empty tests below, so a name of blanks alone counts as omitted.
    // Command, display name and password are passed on exactly as given.
    serviceName.Trim();
    user.Trim();
    domain.Trim();
    TextString displayName;
    PopText(displayName);

    if (user.IsEmpty()) {
        user = NtServiceControl::GetCurrentUserName();
    }
    // User and domain default independently: a USERID given without a domain keeps that user and
    // gets the current user's domain.
    if (domain.IsEmpty()) {
        domain = NtServiceControl::GetUserDomain();
    }
    TextString error;
    // The presence of a service name picks the call: "Spool" is used as it stands, while "" or "
    // " goes to the variant that generates a name.
    const bool created =
        serviceName.IsNotEmpty()
            ? NtServiceControl::CreateNtService(command, displayName, serviceName, user, domain,
                                                password, automatic, error)
            : NtServiceControl::CreateNtServiceUnderGeneratedName(
                  command, displayName, user, domain, password, automatic, serviceName, error);
    SetStatus(status, created, error);
}

void NtServiceRemoveAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::NtServiceStatusAction);
    TextString displayName;
    PopText(displayName);
    TextString error;
    // SetStatus takes the error by reference, so it reads the text the call has filled in,
    // whatever order the arguments are evaluated in. Passing it by value could hand over the still
    // empty text.
    SetStatus(status,
              NtServiceControl::DeleteNtService(displayName, error, &environment.StopSignal()),
              error);
}

void NtServiceStartAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::NtServiceStatusAction);
    TextString displayName;
    PopText(displayName);
    TextString error;
    SetStatus(status,
              NtServiceControl::StartNtService(displayName, error, &environment.StopSignal()),
              error);
}

void NtServiceStopAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::NtServiceStatusAction);
    TextString displayName;
    PopText(displayName);
    TextString error;
    SetStatus(status,
              NtServiceControl::StopNtService(displayName, error, &environment.StopSignal()),
              error);
}

void NtServiceListAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* status = environment.TakeSlot(OptionIndex::NtServiceStatusAction);
    ScriptVariable* internal = environment.TakeSlot(OptionIndex::NtServiceInternalAction);
    ScriptVariable* list = PopReference();
    // Both variables are emptied before the query, so after a failure the script finds empty lists
    // and not lines of an earlier run.
    list->Clear();
    if (internal != nullptr) {
        internal->Clear();
    }
    std::vector<NtServiceInfo> services;
    TextString error;
    const bool listed = NtServiceControl::ListNtServices(services, error);
    SetStatus(status, listed, error);
    if (!listed) {
        return;
    }
    for (const NtServiceInfo& service : services) {
        list->AppendLine(service.displayName);
        if (internal != nullptr) {
            internal->AppendLine(service.serviceName);
        }
    }
}

void IsStartedAction::Perform(ActionEnvironment& /*environment*/) {
    TextString displayName;
    PopText(displayName);
    NtServiceInfo info;
    // The state is read only after a successful lookup. Any state other than running, like an
    // unknown service, gives false.
    PushBool(FindService(displayName, info) && info.state == NtServiceInfo::kStateRunning);
}

void StartModeAction::Perform(ActionEnvironment& /*environment*/) {
    TextString displayName;
    PopText(displayName);
    NtServiceInfo info;
    // 0 stands for a service that was not found and must stay distinct from the three start modes
    // below, or a missing service would be reported with a mode.
    const int32_t mode = FindService(displayName, info) ? info.startMode : 0;
    switch (mode) {
        case NtServiceInfo::kStartDisabled:
            PushText("DISABLED");
            break;
        case NtServiceInfo::kStartAutomatic:
            PushText("AUTO");
            break;
        case NtServiceInfo::kStartManual:
            PushText("MANUAL");
            break;
        // Reached for a missing service and also for a found one whose start mode is none of the
        // three above.
        default:
            PushText("UNDEFINED");
            break;
    }
}

void NtServiceNameFuncAction::Perform(ActionEnvironment& /*environment*/) {
    TextString displayName;
    PopText(displayName);
    NtServiceInfo info;
    PushText(FindService(displayName, info) ? std::move(info.serviceName) : TextString());
}

void NtDisplayNameFuncAction::Perform(ActionEnvironment& /*environment*/) {
    TextString serviceName;
    PopText(serviceName);
    NtServiceInfo info;
    // The false argument makes the lookup go by service name, which makes this the reverse of
    // NtServiceNameFuncAction.
    PushText(FindService(serviceName, info, false) ? std::move(info.displayName) : TextString());
}

void NtServiceCommandFuncAction::Perform(ActionEnvironment& /*environment*/) {
    TextString displayName;
    PopText(displayName);
    NtServiceInfo info;
    PushText(FindService(displayName, info) ? std::move(info.command) : TextString());
}

void NtDomainAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(NtServiceControl::GetUserDomain());
}

void NtUseridAction::Perform(ActionEnvironment& /*environment*/) {
    PushText(NtServiceControl::GetCurrentUserName());
}
