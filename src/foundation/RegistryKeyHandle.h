#pragma once

#include <optional>

#include "platform/registry/RegistryKey.h"

// One open registry key or none.
class RegistryKeyHandle {
public:
    RegistryKeyHandle() = default;
    explicit RegistryKeyHandle(platform::RegistryKey key) : key(std::move(key)) {}

    bool IsOpen() const { return key.has_value(); }
    // Closes the key when one is held and forgets it.
    void Close() { key.reset(); }

    // The open key; only while one is held.
    platform::RegistryKey* operator->() { return &*key; }
    const platform::RegistryKey* operator->() const { return &*key; }

private:
    std::optional<platform::RegistryKey> key;
};
