/*
 * Creates, deletes, starts, stops and lists services through the platform's service manager,
 * turning the errors it throws there into a failed result and a text in error. Delete, start and
 * stop look the service up by display name in a fresh list, then address the manager by its
 * service name. Start and stop afterwards poll the status and judge by what the service reached.
 * Callers must go by the return value: even on success, error can hold text about a service whose
 * status could not be read during the listing.
 */
#include "system/NtServiceControl.h"

#include <chrono>
#include <string>

#include "platform/SystemError.h"
#include "platform/services/ServiceManager.h"
#include "platform/sockets/LocalHost.h"
#include "platform/system/SystemFacts.h"
#include "platform/tasking/WaitObject.h"

namespace {

// A computer name is at most 15 characters.
constexpr size_t kMaxComputerNameBytes = 15;
// The pause between two status queries, and so roughly the delay with which a finished start or
// stop is noticed.
constexpr uint32_t kPollIntervalMilliseconds = 50;

constexpr const char* kGeneratedNamePrefix = "FrelkService_#";
// Each further attempt follows a name found taken.
constexpr int kMaxGeneratedNameAttempts = 100;

TextString GeneratedServiceName(int32_t number) {
    TextString name(kGeneratedNamePrefix);
    name.Append(std::to_string(number).c_str());
    return name;
}

// The first number n from `from` on for which "FrelkService_#n" names no installed service
// (case-sensitive).
int32_t FreeServiceNumber(const std::vector<NtServiceInfo>& services, int32_t from) {
    // Gaps are filled: with numbers 1 and 3 installed and a start at 1, the result is 2. The list
    // is finite, so a free number turns up.
    for (int32_t number = from;; ++number) {
        const TextString name = GeneratedServiceName(number);
        bool taken = false;
        for (const NtServiceInfo& service : services) {
            taken = taken || service.serviceName == name.GetText();
        }
        if (!taken) {
            return number;
        }
    }
}

// Everything other than stopped and running counts as pending, so a pending result does not tell
// whether the service is starting or stopping.
int32_t StateOf(uint32_t state) {
    switch (state) {
        case platform::kServiceStopped:
            return NtServiceInfo::kStateStopped;
        case platform::kServiceRunning:
            return NtServiceInfo::kStateRunning;
        default:
            return NtServiceInfo::kStatePending;
    }
}

int32_t StartModeOf(uint32_t startType) {
    switch (startType) {
        case platform::kServiceAutoStart:
            return NtServiceInfo::kStartAutomatic;
        case platform::kServiceDemandStart:
            return NtServiceInfo::kStartManual;
        case platform::kServiceDisabled:
            return NtServiceInfo::kStartDisabled;
        default:
            return NtServiceInfo::kStartUndefined;
    }
}

void SetSystemError(const platform::SystemError& failure, TextString& error) {
    error = TextString(failure.what());
}

// A service whose status cannot be read keeps the state stopped and leaves the text in error.
NtServiceInfo InfoOf(const platform::ServiceConfig& config, TextString& error) {
    NtServiceInfo info;
    info.serviceName = TextString(config.serviceName.c_str());
    info.displayName = TextString(config.displayName.c_str());
    info.command = TextString(config.imagePath.c_str());
    info.startMode = StartModeOf(config.startType);
    // Caught here so that one unreadable service does not end the whole listing. If several fail,
    // error keeps the text of the last one.
    try {
        info.state =
            StateOf(platform::ServiceManager::QueryStatus(config.serviceName).currentState);
    } catch (const platform::SystemError& failure) {
        SetSystemError(failure, error);
    }
    return info;
}

// Polls the status while it stays in the pending state and the service keeps advancing its
// check point. A service advances it once per wait hint, so a check that falls just before
// the step would miss it: the service is given two wait hints for each step. The stop object
// (if any) ends the polling at once, with stopped set.
uint32_t PollWhilePending(const std::string& serviceName, uint32_t pending,
                          platform::WaitObject* stop, bool& stopped) {
    using Clock = std::chrono::steady_clock;
    stopped = false;
    // This first query is outside the try block, so its failure reaches the caller. A later
    // failure only ends the polling, and the last status read, still pending, is returned.
    platform::ServiceStatus status = platform::ServiceManager::QueryStatus(serviceName);
    uint32_t checkPoint = status.checkPoint;
    // With a wait hint of 1000 ms the service has 2 seconds to advance its check point. With a
    // hint of 0 the deadline has passed by the first look after the pause, so a service still
    // pending without progress is given up then.
    auto deadline = Clock::now() + 2 * std::chrono::milliseconds(status.waitHint);
    while (status.currentState == pending) {
        if (!platform::PauseUnlessStopped(kPollIntervalMilliseconds, stop)) {
            stopped = true;
            break;
        }
        try {
            status = platform::ServiceManager::QueryStatus(serviceName);
        } catch (const platform::SystemError&) {
            break;
        }
        // Only a higher check point counts as progress. It renews the deadline from now with the
        // current wait hint, so a slow service may take any length of time as long as it keeps
        // advancing.
        if (status.checkPoint > checkPoint) {
            checkPoint = status.checkPoint;
            deadline = Clock::now() + 2 * std::chrono::milliseconds(status.waitHint);
        } else if (Clock::now() >= deadline) {
            break;
        }
    }
    return status.currentState;
}

// Whether the start succeeded, by what the service reported since it was started: one that
// ran to its end before a look found it running has started all the same. A start given up
// while the service still starts leaves nothing of it.
bool HasStarted(const std::string& serviceName) {
    using Outcome = platform::ServiceManager::StartOutcome;
    // The outcome is asked for rather than the current state, which for a short-lived service may
    // already be stopped again. A service that is still starting after EndStart counts as not
    // started.
    Outcome outcome = platform::ServiceManager::QueryStartOutcome(serviceName);
    if (outcome == Outcome::kStarting) {
        platform::ServiceManager::EndStart(serviceName);
        // It may have reported running just before the end came.
        outcome = platform::ServiceManager::QueryStartOutcome(serviceName);
    }
    return outcome == Outcome::kStarted;
}

}  // namespace

bool NtServiceControl::IsManagerAvailable() {
    return platform::ServiceManager::IsAvailable();
}

bool NtServiceControl::CreateNtService(const TextString& command, const TextString& displayName,
                                       const TextString& serviceName, const TextString& user,
                                       const TextString& domain, const TextString& password,
                                       bool automatic, TextString& error) {
    return CreateNtServiceWithOutcome(command, displayName, serviceName, user, domain, password,
                                      automatic, error) == CreateOutcome::kCreated;
}

bool NtServiceControl::CreateNtServiceUnderGeneratedName(
    const TextString& command, const TextString& displayName, const TextString& user,
    const TextString& domain, const TextString& password, bool automatic, TextString& serviceName,
    TextString& error) {
    // Listing and creating are separate steps, so another process can take the chosen name in
    // between. Each such clash causes a new listing and another attempt.
    int32_t from = 1;
    for (int attempt = 0; attempt < kMaxGeneratedNameAttempts; ++attempt) {
        std::vector<NtServiceInfo> services;
        if (!ListNtServices(services, error)) {
            return false;
        }
        const int32_t number = FreeServiceNumber(services, from);
        serviceName = GeneratedServiceName(number);
        const CreateOutcome outcome = CreateNtServiceWithOutcome(
            command, displayName, serviceName, user, domain, password, automatic, error);
        // Only a taken service name is worth another number. A taken display name would clash
        // again under every generated name, so it ends the loop like the other failures.
        if (outcome != CreateOutcome::kNameTaken) {
            return outcome == CreateOutcome::kCreated;
        }
        // Moving past the refused number guarantees progress even if the next listing does not
        // show that name. If 4 was refused, the search goes on from 5.
        from = number + 1;
    }
    // When the attempts run out, serviceName holds the last name tried and error says that the
    // service already exists.
    return false;
}

NtServiceControl::CreateOutcome NtServiceControl::CreateNtServiceWithOutcome(
    const TextString& command, const TextString& displayName, const TextString& serviceName,
    const TextString& user, const TextString& domain, const TextString& password, bool automatic,
    TextString& error) {
    platform::ServiceConfig config;
    config.serviceName = serviceName.GetText();
    config.displayName = displayName.GetText();
    config.imagePath = command.GetText();
    config.startType = automatic ? platform::kServiceAutoStart : platform::kServiceDemandStart;
    // A domain "WORK" and a user "operator" give "WORK\operator". A domain that is empty or blank
    // adds no backslash, leaving the user name alone.
    TextString account(domain);
    account.Trim();
    if (account.IsNotEmpty()) {
        account.AppendChar('\\');
    }
    account.Append(user);
    config.account = account.GetText();
    // The manager runs every service under the account of its own user: the password is
    // neither needed nor stored.
    static_cast<void>(password);
    try {
        // The manager refuses a service name or display name that is taken, either way round.
        platform::ServiceManager::Create(config);
    } catch (const platform::SystemError& failure) {
        if (failure.Code() == platform::kErrorServiceExists ||
            failure.Code() == platform::kErrorDuplicateServiceName) {
            error = TextString("Service already exists");
        } else {
            SetSystemError(failure, error);
        }
        // Both kinds of clash produce the same text, but only a taken service name is reported as
        // kNameTaken, because the generated-name loop retries on that outcome.
        return failure.Code() == platform::kErrorServiceExists ? CreateOutcome::kNameTaken
                                                               : CreateOutcome::kFailed;
    }
    return CreateOutcome::kCreated;
}

bool NtServiceControl::DeleteNtService(const TextString& displayName, TextString& error,
                                       platform::WaitObject* stop) {
    NtServiceInfo info;
    // The caller gives a display name, while the manager is addressed by the service name that the
    // lookup fills in.
    if (!FindNtService(displayName, info, true, error)) {
        return false;
    }
    try {
        platform::ServiceManager::Delete(info.serviceName.GetText(), stop);
    } catch (const platform::SystemError& failure) {
        SetSystemError(failure, error);
        return false;
    }
    return true;
}

bool NtServiceControl::StartNtService(const TextString& displayName, TextString& error,
                                      platform::WaitObject* stop) {
    NtServiceInfo info;
    if (!FindNtService(displayName, info, true, error)) {
        return false;
    }
    // Only a running service is refused here; one in a pending state goes on to the manager, whose
    // answer then decides.
    if (info.state == NtServiceInfo::kStateRunning) {
        error = TextString("Service already started");
        return false;
    }
    const std::string serviceName = info.serviceName.GetText();
    try {
        platform::ServiceManager::Start(serviceName, stop);
        bool stopped = false;
        // The returned state is ignored on purpose: a service that ran and ended in the meantime
        // would show as stopped although it started. The polling only gives it time before
        // HasStarted decides.
        PollWhilePending(serviceName, platform::kServiceStartPending, stop, stopped);
        if (!HasStarted(serviceName)) {
            // The stop object matters only if the start did not succeed; then the text says
            // cancelled instead of failed. A service that had started by then still counts as a
            // success.
            error = stopped
                        ? TextString(platform::SystemErrorText(platform::kErrorCancelled).c_str())
                        : TextString("Service failed to start");
            return false;
        }
    } catch (const platform::SystemError& failure) {
        // A program that ended before it connected never started.
        if (failure.Code() == platform::kErrorProcessAborted) {
            error = TextString("Service failed to start");
        } else {
            SetSystemError(failure, error);
        }
        return false;
    }
    return true;
}

bool NtServiceControl::StopNtService(const TextString& displayName, TextString& error,
                                     platform::WaitObject* stop) {
    return StopNtServiceWithOutcome(displayName, error, stop) == StopOutcome::kStopped;
}

NtServiceControl::StopOutcome NtServiceControl::StopNtServiceWithOutcome(
    const TextString& displayName, TextString& error, platform::WaitObject* stop) {
    NtServiceInfo info;
    if (!FindNtService(displayName, info, true, error)) {
        return StopOutcome::kFailed;
    }
    // Has an outcome of its own, so that callers can tell a service that was already stopped from
    // one that could not be stopped; StopNtService returns false for both.
    if (info.state == NtServiceInfo::kStateStopped) {
        error = TextString("Service already stopped");
        return StopOutcome::kAlreadyStopped;
    }
    const std::string serviceName = info.serviceName.GetText();
    try {
        try {
            platform::ServiceManager::Stop(serviceName, stop);
        } catch (const platform::SystemError&) {
            // The result of the stop control itself is not what counts, the state is.
        }
        bool stopped = false;
        // Any final state but stopped is a failure. That includes a wait ended by the stop object
        // while the service is still stopping, so the stopped flag needs no separate check here.
        if (PollWhilePending(serviceName, platform::kServiceStopPending, stop, stopped) !=
            platform::kServiceStopped) {
            error = TextString("Service failed to stop");
            return StopOutcome::kFailed;
        }
    } catch (const platform::SystemError& failure) {
        SetSystemError(failure, error);
        return StopOutcome::kFailed;
    }
    return StopOutcome::kStopped;
}

// Error is cleared first, so text in it after a true result comes from this listing. On false the
// list is empty, because the manager's list is fetched before the first entry is added.
bool NtServiceControl::ListNtServices(std::vector<NtServiceInfo>& services, TextString& error) {
    services.clear();
    error.Clear();
    try {
        for (const platform::ServiceConfig& config : platform::ServiceManager::List()) {
            services.push_back(InfoOf(config, error));
        }
    } catch (const platform::SystemError& failure) {
        SetSystemError(failure, error);
        return false;
    }
    return true;
}

// The first match in the manager's order wins. Without a match info stays unchanged, and the
// not-found text replaces anything the listing left in error.
bool NtServiceControl::FindNtService(const TextString& name, NtServiceInfo& info,
                                     bool byDisplayName, TextString& error) {
    std::vector<NtServiceInfo> services;
    if (!ListNtServices(services, error)) {
        return false;
    }
    for (NtServiceInfo& service : services) {
        const TextString& candidate = byDisplayName ? service.displayName : service.serviceName;
        if (candidate.IsEqual(name.GetText(), false)) {
            // The list is local and discarded on return, so the entry can be moved out instead of
            // copied.
            info = std::move(service);
            return true;
        }
    }
    error = TextString("NT Service '");
    error.Append(name);
    error.Append("' not found");
    return false;
}

TextString NtServiceControl::GetCurrentUserName() {
    return TextString(platform::CurrentUserName().c_str());
}

// The local computer's name serves as the domain; without a current user name the result is empty,
// so the two do not appear separately.
TextString NtServiceControl::GetUserDomain() {
    if (platform::CurrentUserName().empty()) {
        return TextString();
    }
    return GetComputerNameText();
}

TextString NtServiceControl::GetComputerNameText() {
    // A host name of 20 bytes is cut to its first 15; a shorter one is returned whole.
    return TextString(platform::LocalHostName().substr(0, kMaxComputerNameBytes).c_str());
}
