#pragma once

#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "language/FamilyState.h"
#include "network/ftp/FtpClient.h"

class ActionEnvironment;

// One named FTP session of a run; destroying it disconnects its client.
struct FtpSession {
    explicit FtpSession(const TextString& sessionName);

    TextString name;
    FtpClient client;
};

// The FTP sessions of a run, found by name (trimmed, in upper case).
class FtpSessionList : public FamilyState {
public:
    // Every session's waits end on the run's stop.
    explicit FtpSessionList(ActionEnvironment& environment);

    FtpSession* FindSession(const TextString& sessionName) const;
    FtpSession& FindOrCreateSession(const TextString& sessionName);
    void DeleteSession(const FtpSession& session);

private:
    platform::WaitObject& stop;
    std::vector<std::unique_ptr<FtpSession>> sessions;
};
