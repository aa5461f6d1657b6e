#include "network/IpNotifyTarget.h"

#include "platform/tasking/MessageLoop.h"

void IpNotifyTarget::Set(std::uint32_t message_id, platform::WindowHandle window,
                         platform::ThreadId notify_thread) {
    message_id_ = message_id;
    window_ = window;
    notify_thread_ = notify_thread != 0 ? notify_thread : platform::MessageLoop::CurrentThreadId();
    deferred_data_ = 0;
    connected_posted_ = false;
}

void IpNotifyTarget::Post(int32_t code) {
    if (code == kData && !connected_posted_) {
        ++deferred_data_;
        return;
    }
    Send(code);
    if (code == kConnected) {
        connected_posted_ = true;
        for (; deferred_data_ > 0; --deferred_data_) {
            Send(kData);
        }
    }
}

void IpNotifyTarget::Send(int32_t code) const {
    if (window_ != 0) {
        platform::MessageLoop::PostMessage(window_, message_id_, static_cast<std::uint64_t>(code),
                                           parameter_);
    } else {
        platform::MessageLoop::PostThreadMessage(notify_thread_, message_id_,
                                                 static_cast<std::uint64_t>(code), parameter_);
    }
}
