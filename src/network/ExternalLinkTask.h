#pragma once

#include <cstdint>
#include <memory>

#include "foundation/MultiTaskingUserTask.h"
#include "network/ExternalLinkMessage.h"
#include "network/IpConnectionClient.h"
#include "network/LinkRequest.h"

class ExternalLinkClient;
class ExternalLinkEventTask;

// The background side of a link: owns the connection, whose notifications come to this task's
// thread, serves the caller's requests one at a time, matches answers to them, queues pushed
// updates to the event task and reconnects on its timer.
class ExternalLinkTask : public MultiTaskingUserTask {
public:
    static constexpr std::uint32_t kNotifyMessage = 40004;
    static constexpr std::uint64_t kReconnectTimer = 40010;

    explicit ExternalLinkTask(ExternalLinkClient& client) : client(client) {}

protected:
    bool StartTask() override;
    void EndTask() override;
    bool FilterMessage(const platform::Message& message) override;
    void ProcessItem(ListItem* item) override;

private:
    void StartConnection();
    void Disconnect();
    void SendRequest(LinkRequest& request);
    void OnNotification(IpConnectionNotification& event);
    void OnConnected();
    void OnConnectionLost(const TextString& text, bool closedByHost);
    void OnMessage(std::unique_ptr<IpConnectionData> data);
    void OnConnectAnswer(ExternalLinkMessage& answer);
    void QueueFieldUpdate(const TextString& name, std::unique_ptr<StringList> lines);
    void StartReconnectTimer();

    ExternalLinkClient& client;
    IpConnectionClient connection;
    ExternalLinkEventTask* eventTask = nullptr;
    int32_t pending = LinkRequest::kNone;
    bool reconnecting = false;
    bool signingOnAgain = false;
    ConnectRequest kept;
};
