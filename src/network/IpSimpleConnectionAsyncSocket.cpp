#include "network/IpSimpleConnectionAsyncSocket.h"

#include "foundation/DebugTracer.h"
#include "network/IpSimpleConnectionBase.h"
#include "network/IpSimpleConnectionServer.h"
#include "network/IpSimpleConnectionSocket.h"

IpSimpleConnectionAsyncSocket::IpSimpleConnectionAsyncSocket(IpSimpleConnectionServer* server,
                                                             IpSimpleConnectionSocket* client)
    : server_(server), client_(client) {
    FRELK_TRACE(DebugTracer::kNetwork, "IpSimpleConnectionAsyncSocket",
                "IpSimpleConnectionAsyncSocket(%p,%p) - start", static_cast<void*>(server),
                static_cast<void*>(client));
    IpSimpleConnectionBase::CreateAfxSocketInit();
}

IpSimpleConnectionAsyncSocket::~IpSimpleConnectionAsyncSocket() {
    FRELK_TRACE(DebugTracer::kNetwork, "IpSimpleConnectionAsyncSocket",
                "~IpSimpleConnectionAsyncSocket()");
    Close();
    IpSimpleConnectionBase::DestroyAfxSocketInit();
}

void IpSimpleConnectionAsyncSocket::Attach(IpSimpleConnectionSocket* client) {
    client_ = client;
    for (; waiting_receive_messages_ > 0; --waiting_receive_messages_) {
        client_->OnReceive(0);
    }
    if (waiting_close_error_ >= 0) {
        int32_t error = waiting_close_error_;
        waiting_close_error_ = -1;
        client_->OnClose(error);
    }
}

void IpSimpleConnectionAsyncSocket::OnAccept(int32_t error) {
    if (server_ != nullptr) {
        server_->OnAccept(error);
    }
}

void IpSimpleConnectionAsyncSocket::OnConnect(int32_t error) {
    if (client_ != nullptr) {
        client_->OnConnect(error);
    }
}

void IpSimpleConnectionAsyncSocket::OnReceive(int32_t error) {
    FRELK_TRACE(DebugTracer::kNetwork, "IpSimpleConnectionAsyncSocket",
                "OnReceive() - nErrorCode=%ld, waiting_receive_messages=%ld, client=%p",
                static_cast<long>(error), static_cast<long>(waiting_receive_messages_),
                static_cast<void*>(client_));
    data_arrived_ = true;
    if (client_ != nullptr) {
        client_->OnReceive(error);
    } else {
        ++waiting_receive_messages_;
    }
}

void IpSimpleConnectionAsyncSocket::OnSend(int32_t error) {
    if (client_ != nullptr && error == 0) {
        client_->Flush();
    }
}

void IpSimpleConnectionAsyncSocket::OnClose(int32_t error) {
    if (client_ != nullptr) {
        client_->OnClose(error);
    } else {
        waiting_close_error_ = error;
    }
}
