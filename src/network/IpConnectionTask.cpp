/*
 * Runs the serving end of one connection as reactions to socket notifications and posted commands.
 * Prepare must come first, as it sets the address, coders and labels; Start then gives the socket
 * to the server, and HandleNotification and HandleCommand call the hooks from there on. Close only
 * marks the task as closing and calls OnDisconnect, while End or EndNow closes the socket. End may
 * have to be called again, because it waits for unsent bytes.
 */
#include "network/IpConnectionTask.h"

#include <atomic>

#include "network/IpCodedConnection.h"
#include "network/IpNotifyTarget.h"
#include "network/IpSimpleConnectionServer.h"
#include "platform/tasking/MessageLoop.h"

namespace {

constexpr int kBlockSize = 4096;

std::atomic<std::uint64_t> last_connection_id{0};

}  // namespace

IpConnectionTask::~IpConnectionTask() {
    // The count is null when Prepare has not run, and then there is nothing to take back.
    if (connectionCount) {
        connectionCount->RemoveTask();
    }
}

bool IpConnectionTask::PostCommand(const Address& target, std::int64_t command) {
    return platform::MessageLoop::PostThreadMessage(target.thread, kCommandMessage, target.id,
                                                    command);
}

void IpConnectionTask::Prepare(bool simple, int32_t codingKey,
                               std::shared_ptr<IpConnectionCount> count,
                               platform::ThreadId thread) {
    connectionCount = std::move(count);
    connectionCount->AddTask();
    // The addition returns the old value, so the first id is 1. Relaxed order is enough, because
    // the ids only have to differ between threads.
    address = Address{thread, last_connection_id.fetch_add(1, std::memory_order_relaxed) + 1};
    simpleMode = simple;
    IpLinkCoding& coding = socket.Coding();
    if (codingKey != 0) {
        coder = std::make_unique<LineScrambler>(codingKey, 0);
        decoder = std::make_unique<LineScrambler>(codingKey, 0);
        coding.SetCoders(coder.get(), decoder.get());
    }
    coding.SetSendLabel(!simple, IpCodedConnection::kServerLabel);
    coding.SetCheckLabel(!simple, IpCodedConnection::kClientLabel);
    socket.SetNotifyParameter(static_cast<std::int64_t>(address.id));
}

bool IpConnectionTask::Start(IpSimpleConnectionServer& server) {
    if (!OnConnectionStart()) {
        // Marks the end hook as done, so that OnTaskEnd is not called for a task whose start was
        // refused.
        ended = true;
        return false;
    }
    socket.Accept(server, kNotifyMessage, 0, kBlockSize, address.thread);
    return true;
}

void IpConnectionTask::HandleNotification(int32_t code) {
    // The end hook has run by now, so no further hook is called for a notification; this only
    // decides whether the next End may close the socket.
    if (lingering) {
        // A partner that has ended its stream may still read what is sent to it. A report of
        // an earlier send may still come while bytes wait.
        lingerOver = lingerOver || code == IpNotifyTarget::kError ||
                     (code == IpNotifyTarget::kSent && socket.GetUnsentBytes() == 0);
        return;
    }
    if (closing) {
        return;
    }
    switch (code) {
        case IpNotifyTarget::kConnected:
            // The peer's name is fetched first so that OnConnected can already use it.
            socket.GetPeerName(peerAddress, peerPort);
            if (!OnConnected()) {
                Close("Connection refused");
            }
            break;
        case IpNotifyTarget::kData:
            ReceiveAll();
            break;
        case IpNotifyTarget::kError:
            Close(socket.GetErrorText().GetText());
            break;
        case IpNotifyTarget::kSent:
            OnSent();
            break;
        case IpNotifyTarget::kAcknowledged:
            OnAcknowledged();
            break;
        default:
            // Messages may still be waiting in the socket while the task is held, so the close is
            // put off until ReleaseMessages has handled them.
            if (held) {
                partnerClosedWhileHeld = true;
            } else {
                Close("Partner closed");
            }
            break;
    }
}

void IpConnectionTask::HandleCommand(std::int64_t command) {
    if (closing) {
        return;
    }
    switch (command) {
        case kCloseCommand:
            Close("Closed by its server");
            break;
        case kItemsCommand:
            ProcessQueuedItems();
            break;
        default:
            OnCommand(command);
            break;
    }
}

bool IpConnectionTask::End() {
    RunEndHook();
    // With 500 bytes unsent, the first call starts the wait and gives false; once a kSent arrives
    // with nothing left, or an error comes, the next call closes the socket and gives true.
    // OnTaskEnd runs in the first call, before those bytes are out.
    if (!lingering && socket.IsConnected() && socket.GetUnsentBytes() > 0) {
        lingering = true;
        socket.NotifyWhenSent();
    }
    if (lingering && !lingerOver) {
        return false;
    }
    CloseSocket();
    return true;
}

void IpConnectionTask::EndNow() {
    // Unlike End, this does not wait for unsent bytes.
    RunEndHook();
    CloseSocket();
}

void IpConnectionTask::RunEndHook() {
    if (!ended) {
        ended = true;
        OnTaskEnd();
    }
}

void IpConnectionTask::CloseSocket() {
    if (socketClosed) {
        return;
    }
    // Set before the hook, so that a nested call returns at once. The hook runs while the socket
    // is still open.
    socketClosed = true;
    OnSocketClosing();
    socket.Close();
}

void IpConnectionTask::Send(std::unique_ptr<IpConnectionData> message) {
    socket.SendData(std::move(message), simpleMode);
}

void IpConnectionTask::Send(std::unique_ptr<IpConnectionData> message,
                            const IpOutputPlacement& placement) {
    socket.SendData(std::move(message), simpleMode, placement);
}

void IpConnectionTask::Close(const char* reason) {
    if (closing) {
        return;
    }
    // Set before OnDisconnect, so that a Close from within the hook does nothing and the first
    // reason stays.
    closing = true;
    closeReason = reason;
    OnDisconnect();
}

void IpConnectionTask::CloseWithReset(const char* reason) {
    // The reset happens even when the task is already closing; only the new reason is then ignored
    // by Close.
    socket.Reset(reason);
    Close(reason);
}

bool IpConnectionTask::PostItem(std::unique_ptr<ListItem> item) {
    {
        // The item must be in the list before the command is posted, or the handler could find
        // nothing. The result tells only about the post; the item stays queued either way.
        std::lock_guard guard(itemsLock);
        items.AddTail(std::move(item));
    }
    return PostCommand(address, kItemsCommand);
}

bool IpConnectionTask::OnConnectionStart() {
    return true;
}

void IpConnectionTask::OnTaskEnd() {}

void IpConnectionTask::OnSocketClosing() {}

bool IpConnectionTask::OnConnected() {
    return true;
}

bool IpConnectionTask::OnClientClosedown() {
    return true;
}

void IpConnectionTask::OnDisconnect() {}

void IpConnectionTask::ProcessItem(ListItem*) {}

void IpConnectionTask::OnCommand(std::int64_t) {}

void IpConnectionTask::OnSent() {}

void IpConnectionTask::OnAcknowledged() {}

void IpConnectionTask::ReleaseMessages() {
    // Cleared first, because ReceiveAll takes nothing while the task is held. If a message hook
    // holds the task again, the delayed close stays pending for the next release.
    held = false;
    ReceiveAll();
    if (partnerClosedWhileHeld && !held) {
        partnerClosedWhileHeld = false;
        Close("Partner closed");
    }
}

void IpConnectionTask::ReceiveAll() {
    // Both flags are checked again each round, since OnMessage may close or hold the task; what is
    // left then stays in the socket.
    while (!closing && !held) {
        std::unique_ptr<IpConnectionData> message = socket.ReceiveData(simpleMode);
        if (!message) {
            return;
        }
        if (message->IsClosedown()) {
            if (OnClientClosedown()) {
                Close("Closedown received");
                return;
            }
            continue;
        }
        OnMessage(std::move(message));
    }
}

void IpConnectionTask::ProcessQueuedItems() {
    // One command drains the whole list: after three quick posts the first may handle all three
    // items and the other two find none.
    for (;;) {
        std::unique_ptr<ListItem> item;
        {
            std::lock_guard guard(itemsLock);
            // The lock covers just the removal, so PostItem is not blocked while an item is
            // processed.
            item = items.RemoveHead();
        }
        // When the task is closing, the item just taken is destroyed unprocessed and the rest stay
        // in the list.
        if (!item || closing) {
            return;
        }
        // The item is destroyed after this call, so the hook must not keep the pointer.
        ProcessItem(item.get());
    }
}
