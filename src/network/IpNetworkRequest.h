/*
 * Carries one call to the network task: the caller fills in what its kind reads, and the task runs
 * it. Releasing a record clears its pointers and message but not text, port or the other plain
 * values, so each use sets them anew.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/MultiTaskingEvent.h"
#include "foundation/TextString.h"
#include "network/IpConnectionData.h"
#include "platform/tasking/Message.h"

class IpSocketEntry;

// A pooled request to the network task. Records are reused, never freed while the program
// runs.
class IpNetworkRequest : public ListItem {
public:
    static constexpr int32_t kConnect = 0;
    static constexpr int32_t kSend = 2;
    static constexpr int32_t kLocalAddressCount = 8;
    static constexpr int32_t kLocalHostName = 9;
    static constexpr int32_t kLocalAddress = 10;

    int32_t kind = 0;
    IpSocketEntry* socket = nullptr;
    TextString text;
    TextString* resultText = nullptr;
    int port = 0;
    std::uint32_t messageId = 0;
    platform::WindowHandle window = 0;
    int blockSize = 0;
    platform::ThreadId callerThread = 0;
    std::unique_ptr<IpConnectionData> message;
    bool textMode = false;
    int32_t addressIndex = 0;
    int32_t* resultNumber = nullptr;
    // Issue resets it before posting a waiting kind, as a reused record may still have it set.
    MultiTaskingEvent done;
};
