#include "platform/process/LargeBlocks.h"

#include <malloc.h>

namespace platform {

// A fixed threshold also ends the library's own raising of it.
void ReturnLargeBlocksToTheSystem() {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
}

}  // namespace platform
