#include "network/statements/ReplyOutput.h"

#include <algorithm>
#include <chrono>
#include <limits>

// Woken by every byte that leaves; the free space of the file system is looked at again now
// and then, as other programs change it.
void ReplyOutput::WaitForRoom(std::int64_t bytes) {
    std::unique_lock guard(lock);
    while (!stopped && !HasRoomFor(bytes)) {
        changed.wait_for(guard, std::chrono::seconds(1));
    }
}

// Beyond the memory bound a reply goes to disk only once the replies placed there before have
// been taken by their connections, which write them to their files at once: so memory holds no
// more than the bound and one reply, however fast the script replies.
bool ReplyOutput::HasRoomFor(std::int64_t bytes) const {
    return memory <= bounds.memory || (diskOfUntaken == 0 && DiskRoom() >= bytes);
}

// Within the bound, and never the last tenth of what the file system has free, counting as free
// what the run's replies take there already.
std::int64_t ReplyOutput::DiskRoom() const {
    constexpr std::uint64_t kMost = std::numeric_limits<std::int64_t>::max() / 2;
    const auto free = static_cast<std::int64_t>(std::min(bounds.freeSpace(), kMost));
    const std::int64_t bySpace = free - (free + disk) / 10;
    return std::max<std::int64_t>(0, std::min(bounds.disk - disk, bySpace));
}

IpOutputPlacement ReplyOutput::Add(const void* reply, std::int64_t bytes) {
    std::lock_guard guard(lock);
    const std::int64_t memoryRoom = std::clamp<std::int64_t>(bounds.memory - memory, 0, bytes);
    IpOutputPlacement placement{static_cast<std::uint64_t>(bytes), 0};
    if (const std::int64_t beyond = bytes - memoryRoom; beyond > 0 && DiskRoom() >= beyond) {
        placement = {static_cast<std::uint64_t>(memoryRoom), static_cast<std::uint64_t>(beyond)};
        disk += beyond;
        diskOfUntaken += beyond;
    }
    memory += bytes;
    replies[reply] = Reply{bytes, static_cast<std::int64_t>(placement.disk)};
    return placement;
}

void ReplyOutput::Remove(const void* reply) {
    {
        std::lock_guard guard(lock);
        auto found = replies.find(reply);
        if (found == replies.end()) {
            return;
        }
        memory -= found->second.bytes;
        disk -= found->second.disk;
        diskOfUntaken -= found->second.disk;
        replies.erase(found);
    }
    changed.notify_all();
}

void ReplyOutput::Stop() {
    {
        std::lock_guard guard(lock);
        stopped = true;
    }
    changed.notify_all();
}

std::int64_t ReplyOutput::InMemory() {
    std::lock_guard guard(lock);
    return memory;
}

std::int64_t ReplyOutput::OnDisk() {
    std::lock_guard guard(lock);
    return disk;
}

void ReplyOutput::CountMemory(std::int64_t change) {
    Change(memory, change);
}

void ReplyOutput::CountDisk(std::int64_t change) {
    Change(disk, change);
}

void ReplyOutput::Change(std::int64_t& count, std::int64_t change) {
    {
        std::lock_guard guard(lock);
        count += change;
    }
    if (change < 0) {
        changed.notify_all();
    }
}
