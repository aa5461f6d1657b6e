#pragma once

#include <cstdint>
#include <limits>

// Where the bytes that a connection's system has not taken yet may wait, shared by several
// connections: a bound in memory, and beyond it a temporary file. The queue of each connection
// counts its bytes here as they come and go (IpOutputQueue::SetBudget).
class IpOutputBudget {
public:
    virtual ~IpOutputBudget() = default;
    // Bytes that wait in memory came (a positive change) or went.
    virtual void CountMemory(std::int64_t change) = 0;
    // Bytes that wait in a temporary file, or room kept for them there, came or went.
    virtual void CountDisk(std::int64_t change) = 0;
};

// How the bytes of the next output that the system does not take at once are to wait: the
// first up to memory in memory, the next up to disk in a temporary file, whose room the budget
// has already counted; what comes beyond waits in memory.
struct IpOutputPlacement {
    std::uint64_t memory = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t disk = 0;
};
