#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "network/IpOutputBudget.h"
#include "network/TakingRate.h"
#include "platform/files/AnonymousTemporaryFile.h"

// The bytes of the replies that a run's LISTEN connections have been handed and have not handed
// to the system yet, all clients together, and where they wait: up to a bound in memory, and
// beyond it in temporary files (one per connection that needs one, which no other process can
// open and which goes with its connection or the process however either ends), up to a bound on
// disk that also never takes the last tenth of the file system's free space. A connection sends
// its reply in the background, reading back from its file as its client takes the bytes
// before; REPLY waits only when a reply fits neither bound, so that the script never waits on
// a client's reading while there is room, and never for one client's reply. While it waits, the
// connections go on: each ends its own client when it fails the taking rule (TakingRate), which
// frees its room, and so does every reply that goes out.
class ReplyOutput : public IpOutputBudget {
public:
    static constexpr std::int64_t kMemoryLimit = 64 * 1024 * 1024;
    static constexpr std::int64_t kDiskLimit = 1024 * 1024 * 1024;
    // The least a client must take of its reply each second (ListenerConnectionTask): a quarter
    // of a megabit.
    static constexpr std::int64_t kLeastRate = 32 * 1024;

    struct Bounds {
        std::int64_t memory = kMemoryLimit;
        std::int64_t disk = kDiskLimit;
        // What the file system of the temporary files has free.
        std::function<std::uint64_t()> freeSpace = platform::TemporaryFolderFreeSpace;
        TakingRate::Rule taking{kLeastRate};
    };

    ReplyOutput() : ReplyOutput(Bounds{}) {}
    // Tests give smaller bounds.
    explicit ReplyOutput(Bounds bounds) : bounds(std::move(bounds)) {}
    ReplyOutput(const ReplyOutput&) = delete;
    ReplyOutput& operator=(const ReplyOutput&) = delete;

    // Waits while a reply of the bytes would find room neither in memory nor on disk, or until
    // Stop. While memory has room, a reply still goes, beyond it if need be.
    void WaitForRoom(std::int64_t bytes);
    // The reply, known by its key until it is removed, waits for its connection, counted in
    // memory; where the connection is to keep its bytes: in memory up to the room left there,
    // the rest on disk when all of it fits there, else in memory as well.
    IpOutputPlacement Add(const void* reply, std::int64_t bytes);
    // The connection has taken the reply into its queue, which counts its bytes from now on, or
    // it has ended.
    void Remove(const void* reply);
    // Any thread: every wait ends, now and later.
    void Stop();
    // What waits in memory and on disk.
    std::int64_t InMemory();
    std::int64_t OnDisk();
    // What a client must keep to while its reply goes out.
    const TakingRate::Rule& TakingRule() const { return bounds.taking; }

    void CountMemory(std::int64_t change) override;
    void CountDisk(std::int64_t change) override;

private:
    struct Reply {
        std::int64_t bytes = 0;
        std::int64_t disk = 0;
    };

    bool HasRoomFor(std::int64_t bytes) const;
    std::int64_t DiskRoom() const;
    void Change(std::int64_t& count, std::int64_t change);

    const Bounds bounds;
    std::mutex lock;
    std::condition_variable changed;
    std::int64_t memory = 0;
    std::int64_t disk = 0;
    // The room on disk of replies that no connection has taken yet.
    std::int64_t diskOfUntaken = 0;
    bool stopped = false;
    std::unordered_map<const void*, Reply> replies;
};
