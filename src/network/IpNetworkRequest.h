#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/MultiTaskingEvent.h"
#include "foundation/TextString.h"
#include "network/IpConnectionCount.h"
#include "network/IpConnectionData.h"
#include "platform/tasking/Message.h"

class IpServerEntry;
class IpSocketEntry;

// A pooled request to the network task. Records are reused, never freed while the program
// runs.
class IpNetworkRequest : public ListItem {
public:
    static constexpr int32_t kConnect = 0;
    static constexpr int32_t kSend = 2;
    static constexpr int32_t kListen = 4;
    static constexpr int32_t kAccept = 5;
    static constexpr int32_t kLocalAddressCount = 8;
    static constexpr int32_t kLocalHostName = 9;
    static constexpr int32_t kLocalAddress = 10;

    int32_t kind = 0;
    IpSocketEntry* socket = nullptr;
    IpServerEntry* server = nullptr;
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
    std::shared_ptr<IpConnectionCount> connectionCount;
    MultiTaskingEvent done;
};
