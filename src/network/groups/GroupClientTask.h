#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/StringList.h"
#include "network/ExternalLinkMessage.h"
#include "network/IpConnectionTask.h"

class ExternalGroups;
class FieldGroup;

// One client of the group server, on the server's loop: signs the client on to an open group,
// answers its requests one at a time, and sends it the group's changes when it asked for them.
class GroupClientTask : public IpConnectionTask {
public:
    explicit GroupClientTask(ExternalGroups& owner) : owner(owner) {}

    // Any thread: a change of a field of the task's group, sent from the server's loop.
    void QueueUpdate(const TextString& fieldName, const StringList& lines);
    // The group goes away: the task is signed on to nothing from now on.
    void ForgetGroup();

protected:
    bool OnConnectionStart() override;
    void OnTaskEnd() override;
    void OnMessage(std::unique_ptr<IpConnectionData> message) override;
    void ProcessItem(ListItem* item) override;

private:
    struct Update : ListItem {
        ExternalLinkMessage message;
    };

    void Answer(ExternalLinkMessage& request, int32_t code, ExternalLinkMessage& answer);
    void SignOn(ExternalLinkMessage& request, ExternalLinkMessage& answer);
    void AnswerSignedOn(ExternalLinkMessage& request, int32_t code, ExternalLinkMessage& answer);
    void LeaveGroup();

    ExternalGroups& owner;
    std::mutex lock;
    bool signedOn = false;
    FieldGroup* group = nullptr;
    bool updateMode = false;
    // From the start until the connection is up, and again once it has closed.
    std::atomic<bool> closing{true};
};
