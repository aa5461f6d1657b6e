#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingUserTask.h"
#include "network/ExternalLinkMessage.h"
#include "network/IpConnectionClient.h"
#include "network/LinkRequest.h"
#include "network/SilenceTimer.h"

class ExternalLinkClient;
class ExternalLinkEventTask;

// The background side of a link: owns the connection, whose notifications come to this task's
// thread, serves the caller's requests one at a time, matches answers to them, queues pushed
// updates to the event task (in update mode it drops them: the link asks for what it uses) and
// reconnects on its timer.
//
// A request whose host sends nothing for the client's answer time fails with a time-out (an
// answer that keeps coming is waited for to its end). A
// sign-on (with the connecting before it) that times out closes the connection; the host's late
// answer to any other request is recognised by its place (the host answers in order) and
// dropped.
class ExternalLinkTask : public MultiTaskingUserTask {
public:
    static constexpr std::uint32_t kNotifyMessage = 40004;
    static constexpr std::uint64_t kReconnectTimer = 40010;
    static constexpr std::uint64_t kAnswerTimer = 40011;

    explicit ExternalLinkTask(ExternalLinkClient& client) : client(client) {}

protected:
    bool StartTask() override;
    void EndTask() override;
    bool FilterMessage(const platform::Message& message) override;
    void ProcessItem(ListItem* item) override;

private:
    void StartConnection();
    void Disconnect(std::uint64_t sequence);
    void SendRequest(LinkRequest& request);
    // Answers the request that waits, if any, and stops its timer. Answered: the host gave the
    // fitting answer (a success always is one).
    void Reply(bool success, const char* text, std::unique_ptr<StringList> list = nullptr,
               bool answered = false, LinkFieldValues values = {});
    void OnAnswerTimeOut();
    void OnNotification(IpConnectionNotification& event);
    void OnConnected();
    void OnConnectionLost(const TextString& text, bool closedByHost);
    void OnMessage(std::unique_ptr<IpConnectionData> data);
    void OnConnectAnswer(ExternalLinkMessage& answer);
    void StartReconnectTimer();

    ExternalLinkClient& client;
    IpConnectionClient connection;
    SilenceTimer answerTimer{kAnswerTimer};
    ExternalLinkEventTask* eventTask = nullptr;
    int32_t pending = LinkRequest::kNone;
    // The caller's request that waits for its answer; 0 for none.
    std::uint64_t waitingSequence = 0;
    // Requests that timed out and whose answers are still to come (and to be dropped).
    std::int64_t lateAnswers = 0;
    bool reconnecting = false;
    bool signingOnAgain = false;
    ConnectRequest kept;
};
