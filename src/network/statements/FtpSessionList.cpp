/*
 * Keeps the FTP sessions of a run and finds them by a key, the trimmed, upper-case name. The key
 * is made the same way when a session is stored and when it is sought, so ' main ' and 'MAIN'
 * reach the same one. The list owns each session through a pointer, so references handed out stay
 * valid as the list grows, until the session is deleted.
 */
#include "network/statements/FtpSessionList.h"

#include <algorithm>

#include "language/ActionEnvironment.h"

namespace {

TextString SessionKey(const TextString& sessionName) {
    TextString key = sessionName;
    key.Trim();
    key.MakeUpper();
    return key;
}

}  // namespace

FtpSession::FtpSession(const TextString& sessionName)
    : name(SessionKey(sessionName)),
      client(nullptr, FtpClient::kDefaultPort, nullptr, nullptr, nullptr, "FtpConnection") {}

FtpSessionList::FtpSessionList(ActionEnvironment& environment) : stop(environment.StopSignal()) {}

FtpSession* FtpSessionList::FindSession(const TextString& sessionName) const {
    const TextString key = SessionKey(sessionName);
    for (const std::unique_ptr<FtpSession>& session : sessions) {
        if (session->name.GetView() == key.GetView()) {
            return session.get();
        }
    }
    return nullptr;
}

FtpSession& FtpSessionList::FindOrCreateSession(const TextString& sessionName) {
    if (FtpSession* session = FindSession(sessionName)) {
        return *session;
    }
    sessions.push_back(std::make_unique<FtpSession>(sessionName));
    sessions.back()->client.SetStop(&stop);
    return *sessions.back();
}

// Matches by address, not by name; the caller's reference is dangling afterwards. A session that
// is not in the list changes nothing.
void FtpSessionList::DeleteSession(const FtpSession& session) {
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(),
                                  [&](const std::unique_ptr<FtpSession>& item) {
                                      return item.get() == &session;
                                  }),
                   sessions.end());
}
