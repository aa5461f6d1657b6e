#pragma once

#include <cstdint>

#include "platform/tasking/Message.h"

// Where a socket or server posts its notifications (message id, wParam = code, lParam = the
// notify parameter): to the window when one is set, else to the notify thread. Keeps the
// ordering rule: a data notification (code 2) is never posted before the connected one
// (code 1); earlier ones are counted and follow code 1 at once.
class IpNotifyTarget {
public:
    static constexpr int32_t kConnected = 1;
    static constexpr int32_t kData = 2;
    static constexpr int32_t kError = 3;
    static constexpr int32_t kPartnerClosed = 4;
    static constexpr int32_t kListening = 5;
    static constexpr int32_t kConnectionWaiting = 6;
    // Everything sent has gone to the system (only when the owner asked for it).
    static constexpr int32_t kSent = 7;
    // Everything sent has gone to the system and the partner has acknowledged it (only when
    // the owner asked for it).
    static constexpr int32_t kAcknowledged = 8;

    // Starts afresh: nothing posted, nothing deferred. A notify thread of 0 means the calling
    // thread.
    void Set(std::uint32_t messageId, platform::WindowHandle window,
             platform::ThreadId notifyThread);
    void SetParameter(std::int64_t newParameter) { parameter = newParameter; }
    std::int64_t GetParameter() const { return parameter; }

    void Post(int32_t code);

private:
    void Send(int32_t code) const;

    std::uint32_t messageId = 0;
    platform::WindowHandle window = 0;
    platform::ThreadId notifyThread = 0;
    std::int64_t parameter = 0;
    int32_t deferredData = 0;
    bool connectedPosted = false;
};
