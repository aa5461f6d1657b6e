#pragma once

#include "network/IpLinkCoding.h"
#include "network/IpSimpleConnectionSocket.h"

// A connection socket on the calling thread's loop whose stream is coded and labelled as its
// link coding says (plain and unlabelled until it is set).
class IpCodedSocket : public IpSimpleConnectionSocket {
public:
    IpLinkCoding& Coding() { return coding; }

protected:
    bool CodeData(const char* bytes, int length, const char*& out, int& outLength) override {
        return coding.CodeData(bytes, length, out, outLength);
    }
    bool DecodeData(const char* bytes, int length, const char*& out, int& outLength) override {
        return coding.DecodeData(bytes, length, out, outLength);
    }
    void GetLabel(TextString& label) override { coding.GetLabel(label); }
    bool ValidateLabel(TextString& received) override { return coding.ValidateLabel(received); }

private:
    IpLinkCoding coding;
};
