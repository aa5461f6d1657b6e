/*
 * Carries out on the network task what other threads post to it. HandleMessage splits the commands
 * in two: kRequest brings a pooled record, which Execute works through by kind, while the others
 * bring a handle, which HandleSocketCommand fills in before setting the event for that command.
 * Posting and ending share a mutex, so a command goes out before the task is marked as ended or
 * not at all.
 */
#include "network/IpNetworkTask.h"

#include "network/IpConnectionHandle.h"
#include "network/IpNetworkManager.h"
#include "network/IpNetworkRequest.h"
#include "network/IpSimpleConnectionBase.h"
#include "network/IpSocketEntry.h"

bool IpNetworkTask::HandleMessage(const platform::Message& message) {
    if (message.message != platform::WM_COMMAND) {
        return false;
    }
    if (message.wParam == kRequest) {
        auto* request = reinterpret_cast<IpNetworkRequest*>(message.lParam);
        // Read before the work, as it decides who returns the record. For kSend (2) and kinds from
        // 8 up, the issuer does so once done is set, so nothing here may touch the record after
        // that; kConnect (0) has no waiting issuer, and the task returns it.
        bool waiting = request->kind == IpNetworkRequest::kSend ||
                       request->kind >= IpNetworkRequest::kLocalAddressCount;
        Execute(*request);
        if (waiting) {
            request->done.SetState();
        } else {
            IpNetworkManager::Instance()->ReleaseRequest(request);
        }
        return true;
    }
    return HandleSocketCommand(message.wParam, message.lParam);
}

// A process starts its network task once: `ended` is still false then.
bool IpNetworkTask::StartTask() {
    IpSimpleConnectionBase::CreateAfxSocketInit();
    return true;
}

bool IpNetworkTask::PostWhileRunning(IpNetworkTask* task, std::uint64_t command,
                                     std::int64_t parameter) {
    std::lock_guard lock(endMutex);
    return !HasEnded() && task->PostCommand(command, parameter);
}

void IpNetworkTask::EndTask() {
    {
        // Held only for the mark: a caller about to post then finds the task ended at once instead
        // of waiting for the sockets to be cleared.
        std::lock_guard lock(endMutex);
        ended.store(true, std::memory_order_release);
    }
    // Before the socket setup from StartTask is undone, as the entries hold sockets that were made
    // under it.
    sockets.Clear();
    IpSimpleConnectionBase::DestroyAfxSocketInit();
}

void IpNetworkTask::Execute(IpNetworkRequest& request) {
    switch (request.kind) {
        case IpNetworkRequest::kConnect:
            request.socket->Socket().Connect(request.text.GetText(), request.port,
                                             request.messageId, request.window, request.blockSize,
                                             request.callerThread);
            break;
        case IpNetworkRequest::kSend:
            request.socket->Socket().SendData(std::move(request.message), request.textMode);
            break;
        case IpNetworkRequest::kLocalAddressCount:
            *request.resultNumber = IpSimpleConnectionBase::GetLocalAddressCount();
            break;
        case IpNetworkRequest::kLocalHostName:
            IpSimpleConnectionBase::GetLocalHostName(*request.resultText);
            break;
        case IpNetworkRequest::kLocalAddress:
            IpSimpleConnectionBase::GetLocalAddress(*request.resultText, request.addressIndex);
            break;
        default:
            break;
    }
}

bool IpNetworkTask::HandleSocketCommand(std::uint64_t command, std::int64_t parameter) {
    auto* handle = reinterpret_cast<IpConnectionHandle*>(parameter);
    switch (command) {
        case kCreateSocket:
            // The list owns the entry, and the handle only points to it until kDestroySocket. The
            // pointer is stored before the event is set, so that a woken caller finds it.
            handle->entry = sockets.AppendItem(std::make_unique<IpSocketEntry>(handle));
            handle->creationEvent.SetState();
            return true;
        case kDestroySocket:
            // Remove gives up the ownership and reset deletes the entry before the caller is let
            // go. The handle is not used after its event, as it may be gone by then.
            sockets.Remove(handle->entry).reset();
            handle->destroyEvent.SetState();
            return true;
        case kSocketErrorText:
            handle->errorText = handle->entry->Socket().GetErrorText();
            handle->errorEvent.SetState();
            return true;
        case kReceiveBinary:
        case kReceiveText:
            handle->received = handle->entry->Socket().ReceiveData(command == kReceiveText);
            handle->receiveEvent.SetState();
            return true;
        case kCloseSocket:
            handle->entry->Socket().Close();
            handle->closeEvent.SetState();
            return true;
        default:
            return false;
    }
}
