/*
 * Posts notification codes to a window or a thread, and holds data codes back until the connected
 * one has gone out.
 */
#include "network/IpNotifyTarget.h"

#include "platform/tasking/MessageLoop.h"

void IpNotifyTarget::Set(std::uint32_t messageId, platform::WindowHandle newWindow,
                         platform::ThreadId notifyThread) {
    this->messageId = messageId;
    window = newWindow;
    this->notifyThread =
        notifyThread != 0 ? notifyThread : platform::MessageLoop::CurrentThreadId();
    deferredData = 0;
    connectedPosted = false;
}

void IpNotifyTarget::Post(int32_t code) {
    // Two data codes that come early post nothing and leave deferredData at 2; kConnected then
    // sends 1, 2, 2 and brings the count back to 0. Data codes after that go straight out.
    if (code == kData && !connectedPosted) {
        ++deferredData;
        return;
    }
    Send(code);
    if (code == kConnected) {
        connectedPosted = true;
        for (; deferredData > 0; --deferredData) {
            Send(kData);
        }
    }
}

void IpNotifyTarget::Send(int32_t code) const {
    if (window != 0) {
        platform::MessageLoop::PostMessage(window, messageId, static_cast<std::uint64_t>(code),
                                           parameter);
    } else {
        platform::MessageLoop::PostThreadMessage(notifyThread, messageId,
                                                 static_cast<std::uint64_t>(code), parameter);
    }
}
