#pragma once

#include <atomic>
#include <cstdint>

// The connections one listener holds, against its limit. Each connection task counts itself
// from its preparation to its end; the listening server (on the listener's loop) adds the
// connections that wait to be accepted, and closes a new one when there is no room.
class IpConnectionCount {
public:
    explicit IpConnectionCount(int32_t limit) : limit(limit) {}
    IpConnectionCount(const IpConnectionCount&) = delete;
    IpConnectionCount& operator=(const IpConnectionCount&) = delete;

    bool HasRoom(int32_t waiting) const {
        return tasks.load(std::memory_order_relaxed) + waiting < limit;
    }
    void AddTask() { tasks.fetch_add(1, std::memory_order_relaxed); }
    void RemoveTask() { tasks.fetch_sub(1, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> tasks{0};
    const int32_t limit;
};
