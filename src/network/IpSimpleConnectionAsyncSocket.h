#pragma once

#include <cstdint>

#include "platform/sockets/CAsyncSocket.h"

class IpSimpleConnectionServer;
class IpSimpleConnectionSocket;

// The asynchronous socket of a server or a connection: forwards the socket's events to its
// owner. A connection accepted by a server has no owner until a connection socket attaches
// itself; receive and close events that come meanwhile are kept and replayed on attaching.
class IpSimpleConnectionAsyncSocket : public platform::CAsyncSocket {
public:
    IpSimpleConnectionAsyncSocket(IpSimpleConnectionServer* server,
                                  IpSimpleConnectionSocket* client);
    ~IpSimpleConnectionAsyncSocket() override;

    void Attach(IpSimpleConnectionSocket* client);
    bool HasDataArrived() const { return dataArrived; }

protected:
    void OnAccept(int32_t error) override;
    void OnConnect(int32_t error) override;
    void OnReceive(int32_t error) override;
    void OnSend(int32_t error) override;
    void OnClose(int32_t error) override;

private:
    IpSimpleConnectionServer* server;
    IpSimpleConnectionSocket* client;
    bool dataArrived = false;
    int32_t waitingReceiveMessages = 0;
    // The error of a close that came before a connection socket was attached; -1 for none.
    int32_t waitingCloseError = -1;
};
