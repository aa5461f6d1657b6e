#pragma once

#include "programs/network/FrelkCgi/FrelkCgiRegistry.h"

// The entries under the machine's key SOFTWARE\KELVARO\Frelk\FrelkCgi\ID: one sub key per
// identifier with the values HostIpAddress, HostPortNumber (a number, or text read as
// decimal), ExternalGroup and ExternalPassword.
class MachineCgiRegistry final : public FrelkCgiRegistry {
public:
    static constexpr const char* kIdentifierKey =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\KELVARO\\Frelk\\FrelkCgi\\ID\\";

    void ReadEntry(const char* identifier, FrelkCgiHostEntry& entry) override;
};
