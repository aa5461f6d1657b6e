#pragma once

#include <vector>

#include "foundation/TextString.h"
#include "system/NtServiceInfo.h"

namespace platform {
class WaitObject;
}

// The service manager and account operations of the NTSERVICE statements and the service
// functions. Every operation returns true on success; on failure the error text holds the
// system's text for the failure or one of the fixed texts ("Service already started", ...).
// The operations that wait for a service end their wait at once when the stop object (if any)
// is signalled: a start then ends what it launched, a stop leaves the service stopping, a
// removal ends the service's processes without waiting for them.
class NtServiceControl {
public:
    static bool IsManagerAvailable();
    static bool CreateNtService(const TextString& command, const TextString& displayName,
                                const TextString& serviceName, const TextString& user,
                                const TextString& domain, const TextString& password,
                                bool automatic, TextString& error);
    // Defines the service under the first name "FrelkService_#n" that no service has and sets
    // serviceName to it. Another process may define that name between the listing and the
    // definition (or hold it as a key that is no service): the definition then takes the next
    // free one after it.
    static bool CreateNtServiceUnderGeneratedName(const TextString& command,
                                                  const TextString& displayName,
                                                  const TextString& user, const TextString& domain,
                                                  const TextString& password, bool automatic,
                                                  TextString& serviceName, TextString& error);
    static bool DeleteNtService(const TextString& displayName, TextString& error,
                                platform::WaitObject* stop = nullptr);
    // Succeeds when the service connected and reported running, or stopped with exit code 0,
    // however soon it ended after (judged by what it reported, not by its state afterwards);
    // "Service failed to start" when it ended without connecting or, before it ran, with an
    // error. A start that does not come to running (the service stalls while starting, or the
    // stop comes first) ends the processes it launched.
    static bool StartNtService(const TextString& displayName, TextString& error,
                               platform::WaitObject* stop = nullptr);
    static bool StopNtService(const TextString& displayName, TextString& error,
                              platform::WaitObject* stop = nullptr);
    // What a stop came to, for callers that treat a service found stopped already apart from a
    // failure. The error text is set for both of those.
    enum class StopOutcome { kStopped, kAlreadyStopped, kFailed };
    static StopOutcome StopNtServiceWithOutcome(const TextString& displayName, TextString& error,
                                                platform::WaitObject* stop = nullptr);
    // In the manager's enumeration order.
    static bool ListNtServices(std::vector<NtServiceInfo>& services, TextString& error);
    // The first service whose display name (byDisplayName) or service name equals the name
    // without regard to case.
    static bool FindNtService(const TextString& name, NtServiceInfo& info, bool byDisplayName,
                              TextString& error);

    // Empty when there is none.
    static TextString GetCurrentUserName();
    // The domain of the current account: local accounts belong to the computer.
    static TextString GetUserDomain();
    static TextString GetComputerNameText();

private:
    // A service name that a service has (perhaps one that another process defined since the
    // name was chosen) apart from every other failure. The error text is set for both.
    enum class CreateOutcome { kCreated, kNameTaken, kFailed };
    static CreateOutcome CreateNtServiceWithOutcome(
        const TextString& command, const TextString& displayName, const TextString& serviceName,
        const TextString& user, const TextString& domain, const TextString& password,
        bool automatic, TextString& error);
};
