#pragma once

#include "foundation/ListItem.h"
#include "network/IpSimpleConnectionServer.h"

class IpServerHandle;

// The network task's side of a server handle.
class IpServerEntry : public ListItem {
public:
    explicit IpServerEntry(IpServerHandle* handle) : handle(handle) {
        server.SetNotifyParameter(reinterpret_cast<std::int64_t>(handle));
    }

    IpServerHandle* handle;
    IpSimpleConnectionServer server;
};
