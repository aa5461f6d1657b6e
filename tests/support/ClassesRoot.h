#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/SystemError.h"
#include "platform/dispatch/Result.h"
#include "platform/registry/RegistryHive.h"
#include "platform/registry/RegistryKey.h"

// Calls an entry point of a component library, as a registration tool would.
inline platform::HRESULT CallLibraryEntryPoint(const std::string& libraryPath, const char* name) {
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        ADD_FAILURE() << dlerror();
        return platform::E_FAIL;
    }
    auto entryPoint = reinterpret_cast<platform::HRESULT (*)()>(dlsym(library, name));
    platform::HRESULT result = entryPoint ? entryPoint() : platform::E_FAIL;
    dlclose(library);
    return result;
}

// A value of a key under HKEY_CLASSES_ROOT up to its terminating zero; nothing when the key or
// the value is missing.
inline std::optional<std::string> ClassesRootValue(const std::string& keyPath,
                                                   std::string_view value = "") {
    try {
        const platform::RegistryKey key =
            platform::RegistryKey::Open(platform::RegistryHive::kClassesRoot, keyPath, true);
        const std::string data = key.QueryValue(value).data;
        return data.substr(0, data.find('\0'));
    } catch (const platform::SystemError&) {
        return std::nullopt;
    }
}

inline bool ClassesRootKeyExists(const std::string& key) {
    try {
        platform::RegistryKey::Open(platform::RegistryHive::kClassesRoot, key, true);
        return true;
    } catch (const platform::SystemError&) {
        return false;
    }
}
