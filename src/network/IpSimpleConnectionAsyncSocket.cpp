/*
 * Passes the events of one socket on to the server or the connection socket that owns it. While
 * client is null, OnReceive counts its events and OnClose keeps its error; Attach sets the client
 * and hands these over. Connect and send events without a client are dropped. Each object holds
 * one socket reference of the thread that makes it, from constructor to destructor.
 */
#include "network/IpSimpleConnectionAsyncSocket.h"

#include "foundation/DebugTracer.h"
#include "network/IpSimpleConnectionBase.h"
#include "network/IpSimpleConnectionServer.h"
#include "network/IpSimpleConnectionSocket.h"

IpSimpleConnectionAsyncSocket::IpSimpleConnectionAsyncSocket(IpSimpleConnectionServer* newServer,
                                                             IpSimpleConnectionSocket* newClient)
    : server(newServer), client(newClient) {
    FRELK_TRACE(DebugTracer::kNetwork, "IpSimpleConnectionAsyncSocket",
                "IpSimpleConnectionAsyncSocket(%p,%p) - start", static_cast<void*>(newServer),
                static_cast<void*>(newClient));
    IpSimpleConnectionBase::CreateAfxSocketInit();
}

IpSimpleConnectionAsyncSocket::~IpSimpleConnectionAsyncSocket() {
    FRELK_TRACE(DebugTracer::kNetwork, "IpSimpleConnectionAsyncSocket",
                "~IpSimpleConnectionAsyncSocket()");
    // Dropped for the calling thread, so the counts stay right only when the thread that made the
    // object also destroys it.
    IpSimpleConnectionBase::DestroyAfxSocketInit();
}

void IpSimpleConnectionAsyncSocket::Attach(IpSimpleConnectionSocket* newClient) {
    client = newClient;
    // Receives go before the close, so that the client is offered the data first: two kept
    // receives and a close with error 0 become OnReceive(0), OnReceive(0), OnClose(0).
    for (; waitingReceiveMessages > 0; --waitingReceiveMessages) {
        client->OnReceive(0);
    }
    if (waitingCloseError >= 0) {
        int32_t error = waitingCloseError;
        waitingCloseError = -1;
        client->OnClose(error);
    }
}

// Only a listening socket is told of connections, and only a server makes one.
void IpSimpleConnectionAsyncSocket::OnAccept(int32_t error) {
    server->OnAccept(error);
}

void IpSimpleConnectionAsyncSocket::OnConnect(int32_t error) {
    if (client != nullptr) {
        client->OnConnect(error);
    }
}

void IpSimpleConnectionAsyncSocket::OnReceive(int32_t error) {
    FRELK_TRACE(DebugTracer::kNetwork, "IpSimpleConnectionAsyncSocket",
                "OnReceive() - nErrorCode=%ld, waiting_receive_messages=%ld, client=%p",
                static_cast<long>(error), static_cast<long>(waitingReceiveMessages),
                static_cast<void*>(client));
    // Set with or without a client and not cleared again: IpSimpleConnectionSocket::Accept reads
    // it before attaching, to choose between announcing data and trying a read.
    dataArrived = true;
    if (client != nullptr) {
        client->OnReceive(error);
    } else {
        ++waitingReceiveMessages;
    }
}

void IpSimpleConnectionAsyncSocket::OnSend(int32_t error) {
    if (client != nullptr && error == 0) {
        client->Flush();
    }
}

void IpSimpleConnectionAsyncSocket::OnClose(int32_t error) {
    if (client != nullptr) {
        client->OnClose(error);
    } else {
        waitingCloseError = error;
    }
}
