/*
 * Joins a socket to its connection handle: the entry holds a socket subclass whose overridden
 * hooks call the handle, and gives it out only as the base type.
 */
#pragma once

#include "network/IpSimpleConnectionSocket.h"

class IpConnectionHandle;

// The socket of a connection handle, whose hooks are the handle's.
class IpSocketEntry {
public:
    explicit IpSocketEntry(IpConnectionHandle* handle);

    IpSimpleConnectionSocket& Socket() { return socket; }
    const IpSimpleConnectionSocket& Socket() const { return socket; }

private:
    class HandleSocket : public IpSimpleConnectionSocket {
    public:
        explicit HandleSocket(IpConnectionHandle* handle);

        // Not owned, and used by the hooks without a null check, so it must stay alive as long as
        // a hook can run.
        IpConnectionHandle* handle;

    protected:
        bool CodeData(const char* bytes, int length, const char*& out, int& outLength) override;
        bool DecodeData(const char* bytes, int length, const char*& out, int& outLength) override;
        void GetLabel(TextString& label) override;
        bool ValidateLabel(TextString& received) override;
    };

    HandleSocket socket;
};
