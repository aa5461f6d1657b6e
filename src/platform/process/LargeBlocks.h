#pragma once

#include <cstddef>

namespace platform {

// Blocks of at least this many bytes are taken from the system one by one and given back to
// it as they are freed.
constexpr std::size_t kLargeBlock = 1024 * 1024;

// Makes every block of kLargeBlock or more go back to the system as soon as it is freed. The C
// library otherwise learns from each large block freed to keep the next ones of that size in
// its heaps, where the room they leave stays with the process: a server that makes and sends
// replies of megabytes, a block freed on one thread and the next taken on another, would hold
// several times the memory its bounds count. Every program calls it as it starts, and the
// engine library as it is loaded.
void ReturnLargeBlocksToTheSystem();

}  // namespace platform
