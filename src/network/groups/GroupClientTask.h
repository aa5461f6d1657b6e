#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "foundation/StringList.h"
#include "network/ExternalLinkMessage.h"
#include "network/IpConnectionTask.h"

class ExternalGroups;
class FieldGroup;

// One client of the group server, on the server's loop: signs the client on to an open group,
// answers its requests one at a time, and sends it the group's changes when it asked for them.
//
// The changes waiting to be sent are at most one per field of the group: a newer value of a
// field takes the place of the one still waiting, so a script that changes a field faster than
// the client reads it holds no more than the group's values for each client. A change goes out
// only when what was sent before has gone to the system, so a client that reads slowly gets
// fewer changes, each field's last value among them, and is never closed for it; one that takes
// nothing for the stall limit is.
//
// When the server ends, the task leaves its group and holds the client's requests, sends what
// still waits (each field's newest value) in the same way and only then closes.
class GroupClientTask : public IpConnectionTask {
public:
    explicit GroupClientTask(ExternalGroups& owner) : owner(owner) {}

    // Any thread: a change of a field of the task's group, sent from the server's loop. The
    // lines are shared with the group's other clients and not changed any more.
    void QueueUpdate(const TextString& fieldName, std::shared_ptr<const StringList> lines);
    // The command with which the server ends the task: it closes once the changes that wait
    // have gone out.
    static constexpr std::int64_t kFinishCommand = kFirstOwnCommand + 1;

protected:
    bool OnConnectionStart() override;
    void OnTaskEnd() override;
    void OnMessage(std::unique_ptr<IpConnectionData> message) override;
    void OnCommand(std::int64_t command) override;
    void OnSent() override;

private:
    static constexpr std::int64_t kSendUpdatesCommand = kFirstOwnCommand;

    struct Update {
        TextString fieldName;
        std::shared_ptr<const StringList> lines;
    };

    void Answer(ExternalLinkMessage& request, int32_t code, ExternalLinkMessage& answer);
    void SignOn(ExternalLinkMessage& request, ExternalLinkMessage& answer);
    void AnswerSignedOn(ExternalLinkMessage& request, int32_t code, ExternalLinkMessage& answer);
    void LeaveGroup();
    void Finish();
    void SendUpdates();

    ExternalGroups& owner;
    std::mutex lock;
    bool signedOn = false;
    FieldGroup* group = nullptr;
    bool updateMode = false;
    // The loop's own: the server has ended the task, which closes once nothing waits.
    bool finishing = false;
    // From the start until the connection is up, and again once it has closed.
    std::atomic<bool> closing{true};
    std::mutex updatesLock;
    std::deque<Update> waitingUpdates;
    // The loop has been asked to send the waiting updates and has not taken them yet.
    bool sendPosted = false;
    // The loop's own: an update went out and waits in the socket's output.
    bool awaitingSent = false;
};
