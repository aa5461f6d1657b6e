#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry/RegistryDatabase.h"
#include "platform/registry/RegistryHive.h"

namespace platform {

// The process's connections to the hive databases. Each hive is one SQLite file named after it
// ("HKEY_LOCAL_MACHINE.db", ...) in the registry directory. A connection is opened on first
// use and kept for the life of the process; all threads share it. When the process exits, the
// connections that no transaction is using are closed, so that no WAL files stay behind.
class RegistryStore {
public:
    // $FRELK_REGISTRY, else $XDG_DATA_HOME/frelk/registry, else ~/.local/share/frelk/registry.
    // Read at every call, so a changed variable takes effect at once.
    static std::string Directory();

    // The hive's database in the current directory, which its first write creates (with the
    // directory) when missing. Throws SystemError when it cannot be used.
    static RegistryDatabase& Database(RegistryHive hive);

private:
    RegistryStore();
    static RegistryStore& Instance();
    RegistryDatabase& Open(RegistryHive hive);
    static void CloseAtExit();

    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<RegistryDatabase>> databases;
    // Connections a forked child inherited from its parent. SQLite forbids using them in the
    // child, and closing them there could disturb the parent's locks, so they are only kept.
    std::vector<std::unique_ptr<RegistryDatabase>> inherited;
};

}  // namespace platform
