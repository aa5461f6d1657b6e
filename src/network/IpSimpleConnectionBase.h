#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ListItem.h"
#include "foundation/TextString.h"

class IpSimpleConnectionAsyncSocket;

// The holder of one asynchronous socket (a server keeps its accepted connections waiting in
// such holders), and the process-wide socket services: the per-thread socket references and
// the local host's name and addresses.
class IpSimpleConnectionBase : public ListItem {
public:
    IpSimpleConnectionBase();
    explicit IpSimpleConnectionBase(std::unique_ptr<IpSimpleConnectionAsyncSocket> socket);
    ~IpSimpleConnectionBase() override;

    std::unique_ptr<IpSimpleConnectionAsyncSocket> TakeSocket();

    // Makes the process's registry of socket references, so that it outlives whatever is
    // made after this call.
    static void PrepareRegistry();
    // Take and drop the calling thread's socket reference. The first reference of the process
    // reads the local host's name and addresses.
    static void CreateAfxSocketInit();
    static void DestroyAfxSocketInit();

    static void GetLocalHostName(TextString& name);
    // The addresses as dotted numbers, each followed by ";".
    static void GetLocalAddressList(TextString& list);
    static int32_t GetLocalAddressCount();
    // Address number n, counted from 0; empty beyond the list.
    static void GetLocalAddress(TextString& address, int32_t n);

private:
    std::unique_ptr<IpSimpleConnectionAsyncSocket> socket;
};
