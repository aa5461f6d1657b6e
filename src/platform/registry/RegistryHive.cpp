/*
 * Translates between hives and their names by searching one table in both directions, so the two
 * functions agree. An unknown name gives no value, and a number outside the table gives an empty
 * name.
 */
#include "platform/registry/RegistryHive.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// A new hive needs a row here and a larger array size, or neither function will know it.
constexpr std::array<std::pair<std::string_view, RegistryHive>, 7> kHives{{
    {"HKEY_CLASSES_ROOT", RegistryHive::kClassesRoot},
    {"HKEY_CURRENT_USER", RegistryHive::kCurrentUser},
    {"HKEY_LOCAL_MACHINE", RegistryHive::kLocalMachine},
    {"HKEY_USERS", RegistryHive::kUsers},
    {"HKEY_PERFORMANCE_DATA", RegistryHive::kPerformanceData},
    {"HKEY_CURRENT_CONFIG", RegistryHive::kCurrentConfig},
    {"HKEY_DYN_DATA", RegistryHive::kDynData},
}};

}  // namespace

std::optional<RegistryHive> RegistryHiveFromName(std::string_view name) {
    for (const auto& [hiveName, hive] : kHives) {
        if (hiveName == name) {
            return hive;
        }
    }
    return std::nullopt;
}

std::string_view RegistryHiveName(RegistryHive hive) {
    for (const auto& [hiveName, known] : kHives) {
        if (known == hive) {
            return hiveName;
        }
    }
    return {};
}

}  // namespace platform
