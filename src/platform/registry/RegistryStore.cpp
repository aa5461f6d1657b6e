/*
 * Finds the registry directory from the environment and hands out one shared database connection
 * for each hive file, opened at the first request. The connections are kept in a map under their
 * full path, so a changed directory variable leads to a new connection while the old one stays in
 * the map. One mutex guards the map and the inherited connections, and the fork and exit handlers
 * take that same mutex. The local machine hive is opened with a callback that stores the
 * processor's values through RegistryKey.
 */
#include "platform/registry/RegistryStore.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/SystemError.h"
#include "platform/registry/ProcessorIdentifier.h"
#include "platform/registry/RegistryKey.h"

namespace platform {

namespace {

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with a null result for a user without an entry, so both are tested. The
    // entry's strings lie in buffer, and the returned string copies the directory before buffer
    // goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/tmp";
}

// Any SystemError, such as the one for a missing value, counts as no match, so the caller goes on
// to write the value.
bool HasValue(const RegistryKey& key, std::string_view name, std::string_view data) {
    try {
        return key.QueryValue(name).data == data;
    } catch (const SystemError&) {
        return false;
    }
}

// Keeps the processor's description and clock where programs look for them, refreshed at each
// connection; a clock the system does not give is not stored.
void DescribeProcessor(RegistryDatabase& database) {
    bool created = false;
    RegistryKey key = RegistryKey::Create(
        database, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", {}, created);
    std::string identifier = ProcessorIdentifier();
    // The closing zero is part of the stored data, so it has to be there for the comparison as
    // well as for the write.
    identifier.push_back('\0');
    if (!HasValue(key, "Identifier", identifier)) {
        key.SetValue("Identifier", kRegistryString, identifier);
    }
    const uint32_t megahertz = ProcessorMegahertz();
    const std::string clock = RegistryDwordData(megahertz);
    if (megahertz != 0 && !HasValue(key, "~Mhz", clock)) {
        key.SetValue("~Mhz", kRegistryDword, clock);
    }
}

}  // namespace

RegistryStore::RegistryStore() {
    // A fork while another thread holds the cache would leave the child's copy locked.
    pthread_atfork([] { Instance().mutex.lock(); }, [] { Instance().mutex.unlock(); },
                   [] { Instance().mutex.unlock(); });
}

void RegistryStore::CloseAtExit() {
    RegistryStore& store = Instance();
    // Exit must not wait for a thread that may hold the mutex for long; the connections then
    // simply stay open.
    const std::unique_lock lock(store.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return;
    }
    for (auto& [file, database] : store.databases) {
        // In a forked child the map may still hold the parent's connections, since only Open moves
        // them out.
        if (database->OwnerPid() == getpid()) {
            database->CloseIfIdle();
        }
    }
}

RegistryStore& RegistryStore::Instance() {
    // Never destroyed: other threads may still use a connection while the process exits.
    static RegistryStore* const store = new RegistryStore();
    return *store;
}

std::string RegistryStore::Directory() {
    if (const char* configured = std::getenv("FRELK_REGISTRY");
        configured != nullptr && *configured != '\0') {
        return configured;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return std::string(data) + "/frelk/registry";
    }
    return HomeDirectory() + "/.local/share/frelk/registry";
}

RegistryDatabase& RegistryStore::Database(RegistryHive hive) {
    return Instance().Open(hive);
}

RegistryDatabase& RegistryStore::Open(RegistryHive hive) {
    const std::string directory = Directory();
    const std::string fileName = std::string(RegistryHiveName(hive)) + ".db";
    std::string file = directory + "/" + fileName;
    // Held until the new connection is in the map, so two threads asking for the same hive cannot
    // open it twice.
    std::lock_guard lock(mutex);
    auto found = databases.find(file);
    if (found != databases.end()) {
        if (found->second->OwnerPid() == getpid()) {
            return *found->second;
        }
        inherited.push_back(std::move(found->second));
        databases.erase(found);
    }
    auto database = std::make_unique<RegistryDatabase>(
        directory, fileName,
        hive == RegistryHive::kLocalMachine ? DescribeProcessor : RegistryDatabase::Contents());
    // As a static's initialiser this registers the handler once, however many databases are opened
    // later.
    [[maybe_unused]] static const bool closesAtExit = std::atexit(CloseAtExit) == 0;
    return *databases.emplace(std::move(file), std::move(database)).first->second;
}

}  // namespace platform
