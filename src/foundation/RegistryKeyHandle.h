#pragma once

#include <optional>

#include "platform/registry/RegistryKey.h"

// One open registry key or none.
class RegistryKeyHandle {
public:
    RegistryKeyHandle() = default;
    explicit RegistryKeyHandle(platform::RegistryKey key) : key_(std::move(key)) {}

    bool IsOpen() const { return key_.has_value(); }
    // Closes the key when one is held and forgets it.
    void Close() { key_.reset(); }

    // The open key; only while one is held.
    platform::RegistryKey* operator->() { return &*key_; }
    const platform::RegistryKey* operator->() const { return &*key_; }

private:
    std::optional<platform::RegistryKey> key_;
};
