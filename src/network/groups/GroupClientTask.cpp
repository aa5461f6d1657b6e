/*
 * Serves one signed-on client with two flows. A request comes in through OnMessage, is decoded,
 * answered by Answer and sent back before the next one is taken. A field change comes in through
 * QueueUpdate from whichever thread made it, waits in waitingUpdates and is sent by SendUpdates
 * after a posted command. The member lock covers the group pointer and the serving of requests,
 * while updatesLock covers just the queue and sendPosted. Where several locks are needed, the
 * order is lock, then the groups lock, then the object store lock.
 */
#include "network/groups/GroupClientTask.h"

#include <algorithm>

#include "datastores/objects/ObjectStoreLock.h"
#include "network/groups/ExternalGroups.h"
#include "network/groups/FieldGroup.h"

// Takes updatesLock but not lock, so a thread that changes a field does not wait for a request
// being answered.
void GroupClientTask::QueueUpdate(const TextString& fieldName,
                                  std::shared_ptr<const StringList> lines) {
    if (closing) {
        return;
    }
    std::lock_guard guard(updatesLock);
    // A waiting field keeps its place in the queue and gets the new lines: after A=1, B=2, A=3 the
    // queue holds A=3, B=2.
    auto waiting =
        std::find_if(waitingUpdates.begin(), waitingUpdates.end(),
                     [&](const Update& update) { return update.fieldName == fieldName.GetText(); });
    if (waiting != waitingUpdates.end()) {
        waiting->lines = std::move(lines);
    } else {
        waitingUpdates.push_back(Update{fieldName, std::move(lines)});
    }
    if (!sendPosted) {
        // Keeps the result of the post: when it fails, the flag stays false and the next change
        // tries again. While a command is pending, no second one is posted.
        sendPosted = PostCommand(GetAddress(), kSendUpdatesCommand);
    }
}

bool GroupClientTask::OnConnectionStart() {
    // A refused client leaves closing at true, so QueueUpdate goes on dropping changes for it.
    if (!owner.AddClient(GetAddress())) {
        return false;
    }
    closing = false;
    return true;
}

void GroupClientTask::OnTaskEnd() {
    // Set before leaving the group, so a change that arrives meanwhile is dropped instead of
    // queued. The owner forgets the client last, when the group no longer lists the task.
    closing = true;
    LeaveGroup();
    owner.RemoveClient(GetAddress());
}

void GroupClientTask::LeaveGroup() {
    std::lock_guard guard(lock);
    // The null test lets the task leave twice, first in Finish and again in OnTaskEnd. signedOn
    // stays true, so the request handlers must cope with a null group.
    if (group != nullptr) {
        group->Unsubscribe(*this);
        group = nullptr;
    }
}

// A client that has gone cannot be answered: its request is dropped unserved.
void GroupClientTask::OnMessage(std::unique_ptr<IpConnectionData> message) {
    if (IsPartnerGone()) {
        owner.CountDroppedRequest();
        Close("Client gone");
        return;
    }
    // Held for the whole request, so the group cannot be left while an answer is being made from
    // it.
    std::lock_guard guard(lock);
    ExternalLinkMessage request;
    TextString error;
    const int32_t code = request.Decode(std::move(message), error);
    ExternalLinkMessage answer;
    Answer(request, code, answer);
    Send(answer.Encode());
}

void GroupClientTask::OnCommand(std::int64_t command) {
    if (command == kSendUpdatesCommand) {
        {
            std::lock_guard guard(updatesLock);
            // Cleared before the queue is read: a change queued from here on posts a new command.
            // Cleared afterwards, a change that came in just after the queue was found empty would
            // wait without one.
            sendPosted = false;
        }
        SendUpdates();
    } else if (command == kFinishCommand) {
        Finish();
    }
}

// No change comes any more and no request is served; what waits still goes out.
void GroupClientTask::Finish() {
    // Set before SendUpdates, which closes at once when nothing waits. If an earlier update is
    // still in the socket's output, SendUpdates does nothing here and OnSent carries on.
    finishing = true;
    HoldMessages();
    LeaveGroup();
    SendUpdates();
}

void GroupClientTask::OnSent() {
    // Must be reset first, since the loop in SendUpdates does not run while it is set.
    awaitingSent = false;
    SendUpdates();
}

// One update after the other while the system takes them at once; the rest wait, newer values
// taking the place of older ones, until the socket reports that its output has gone. A task
// the server ends closes once the last of them has gone.
void GroupClientTask::SendUpdates() {
    std::lock_guard guard(lock);
    while (!awaitingSent && !closing) {
        Update update;
        {
            // Held just long enough to take one update out; composing and sending happen without
            // it, so QueueUpdate is not held up by the socket.
            std::lock_guard updatesGuard(updatesLock);
            if (updateMode) {
                // A client in update mode asks for what it needs.
                waitingUpdates.clear();
            }
            if (waitingUpdates.empty()) {
                if (finishing) {
                    Close("Closed by its server");
                }
                return;
            }
            update = std::move(waitingUpdates.front());
            waitingUpdates.pop_front();
        }
        ExternalLinkMessage message;
        message.MakeFieldUpdate(update.fieldName.GetText());
        message.AppendLines(*update.lines);
        Send(message.Encode());
        // Stops the loop until OnSent. If X=1 is stuck in the output and X=2 and X=3 follow, they
        // merge in the queue and X=3 alone goes out next.
        if (HasUnsentOutput()) {
            awaitingSent = true;
            NotifyWhenSent();
        }
    }
}

void GroupClientTask::Answer(ExternalLinkMessage& request, int32_t code,
                             ExternalLinkMessage& answer) {
    // A failed sign-on leaves signedOn false, so the client may try again on the same connection;
    // until it succeeds, kConnect is the one code accepted.
    if (signedOn) {
        AnswerSignedOn(request, code, answer);
    } else if (code == ExternalLinkMessage::kConnect) {
        SignOn(request, answer);
    } else {
        answer.MakeConnectAnswer("Illegal communication protocol", false);
    }
}

// Only a group that the script has open takes sign-ons.
void GroupClientTask::SignOn(ExternalLinkMessage& request, ExternalLinkMessage& answer) {
    TextString groupName;
    TextString password;
    TextString flag;
    // The strings are taken in the order they stand in the request: group name, password, mode
    // flag.
    request.GetNextString(groupName);
    request.GetNextString(password);
    request.GetNextString(flag);
    updateMode = ExternalLinkMessage::IsTrue(flag.GetText());
    std::lock_guard groupsGuard(owner.GroupsLock());
    FieldGroup* found = owner.FindGroup(groupName.GetText());
    // An unknown group and one that is not open get the same answer.
    if (found == nullptr || !found->IsOpened()) {
        answer.MakeErrorAnswer("Name of external group not defined in external system");
        return;
    }
    if (!(found->GetPassword() == password.GetText())) {
        answer.MakeConnectAnswer("Illegal groupname/password combination", false);
        return;
    }
    // Subscribed before the values are read, so a change made in between is queued rather than
    // lost. It cannot overtake the answer, because SendUpdates needs the lock that OnMessage holds
    // until the answer is sent.
    found->Subscribe(*this);
    group = found;
    signedOn = true;
    answer.MakeConnectAnswer("OK", true);
    ObjectStoreLock storeGuard(owner.GetStore());
    group->AppendBlocks(answer);
}

void GroupClientTask::AnswerSignedOn(ExternalLinkMessage& request, int32_t code,
                                     ExternalLinkMessage& answer) {
    TextString fieldName;
    // Keeps the groups locked for the whole request; the cases that touch field values take the
    // store lock after it.
    std::lock_guard groupsGuard(owner.GroupsLock());
    switch (code) {
        case ExternalLinkMessage::kFieldNames:
            answer.MakeFieldNamesAnswer();
            if (group != nullptr) {
                answer.SetList(group->GetFieldNames());
            }
            break;
        case ExternalLinkMessage::kGetField: {
            request.GetNextString(fieldName);
            answer.MakeGetFieldAnswer();
            if (group != nullptr) {
                ObjectStoreLock storeGuard(owner.GetStore());
                answer.SetList(group->GetFieldLines(fieldName.GetText()));
            }
            break;
        }
        case ExternalLinkMessage::kSetField:
        case ExternalLinkMessage::kUpdatedData: {
            request.GetNextString(fieldName);
            TextString appendFlag;
            // kSetField carries an append flag between the name and the lines; kUpdatedData has
            // none, so reading one there would consume the wrong string.
            if (code == ExternalLinkMessage::kSetField) {
                request.GetNextString(appendFlag);
            }
            std::unique_ptr<StringList> lines = request.TakeList();
            // A request without a list counts as one with no lines, which gives SetFieldLines a
            // list to refer to.
            if (!lines) {
                lines = std::make_unique<StringList>();
            }
            if (group != nullptr) {
                ObjectStoreLock storeGuard(owner.GetStore());
                group->SetFieldLines(fieldName.GetText(), *lines,
                                     ExternalLinkMessage::IsTrue(appendFlag.GetText()));
            }
            // The answer matches the request's kind and is made even when the group has been left,
            // so each request still gets its reply.
            if (code == ExternalLinkMessage::kSetField) {
                answer.MakeSetFieldAnswer();
            } else {
                answer.MakeUpdatedDataAnswer();
            }
            break;
        }
        case ExternalLinkMessage::kCanUpdate:
            request.GetNextString(fieldName);
            if (group == nullptr) {
                answer.MakeErrorAnswer("Group not found");
            } else {
                ObjectStoreLock storeGuard(owner.GetStore());
                answer.MakeCanUpdateAnswer(group->IsFieldUpdatable(fieldName.GetText()));
            }
            break;
        default:
            answer.MakeErrorAnswer("Illegal communication protocol");
            break;
    }
}
