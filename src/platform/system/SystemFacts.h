#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Memory of the system in bytes. The swap space stands in for the page file, which the system
// counts together with the physical memory.
struct MemoryFacts {
    uint64_t totalPhysical = 0;
    uint64_t freePhysical = 0;
    uint64_t totalPageFile = 0;
    uint64_t freePageFile = 0;
};

// From /proc/meminfo; all 0 when it cannot be read.
MemoryFacts ReadMemoryFacts();
// From the text of a meminfo file.
MemoryFacts ParseMemoryFacts(std::string_view meminfo);

// The number of processors the system has online (at least 1).
int32_t ProcessorCount();

// The login name of the account the process runs under; empty when it has none.
std::string CurrentUserName();

// The name of the operating system kernel and its release ("Linux", "6.1.0-18-amd64").
void OperatingSystemVersion(std::string& name, std::string& release);

}  // namespace platform
