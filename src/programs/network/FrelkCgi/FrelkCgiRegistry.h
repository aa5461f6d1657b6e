#pragma once

#include <cstdint>

#include "foundation/TextString.h"

// Where the entry of a token's identifier sends the extension.
struct FrelkCgiHostEntry {
    TextString host;
    int32_t port = 0;
    TextString group;
    TextString password;
};

// The registry entries that tokens name. A missing key or value throws the
// RegistryAccessException of the registry.
class FrelkCgiRegistry {
public:
    virtual ~FrelkCgiRegistry() = default;

    virtual void ReadEntry(const char* identifier, FrelkCgiHostEntry& entry) = 0;
};
