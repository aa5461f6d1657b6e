#pragma once

#include "foundation/ListItem.h"
#include "network/IpSimpleConnectionSocket.h"

class IpConnectionHandle;

// The network task's side of a connection handle: the socket, whose hooks are the handle's.
// Its receiver tells its notifications apart by their message id.
class IpSocketEntry : public ListItem {
public:
    explicit IpSocketEntry(IpConnectionHandle* handle);

    IpConnectionHandle* GetHandle() const { return socket.handle; }
    IpSimpleConnectionSocket& Socket() { return socket; }

private:
    class HandleSocket : public IpSimpleConnectionSocket {
    public:
        explicit HandleSocket(IpConnectionHandle* handle);

        IpConnectionHandle* handle;

    protected:
        bool CodeData(const char* bytes, int length, const char*& out, int& outLength) override;
        bool DecodeData(const char* bytes, int length, const char*& out, int& outLength) override;
        void GetLabel(TextString& label) override;
        bool ValidateLabel(TextString& received) override;
    };

    HandleSocket socket;
};
