#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The top keys of the registry, with the numbers of their predefined key handles.
enum class RegistryHive : uint32_t {
    kClassesRoot = 0x80000000,
    kCurrentUser = 0x80000001,
    kLocalMachine = 0x80000002,
    kUsers = 0x80000003,
    kPerformanceData = 0x80000004,
    kCurrentConfig = 0x80000005,
    kDynData = 0x80000006,
};

// The hive named exactly (case-sensitive) "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", ...
std::optional<RegistryHive> RegistryHiveFromName(std::string_view name);

std::string_view RegistryHiveName(RegistryHive hive);

}  // namespace platform
