#pragma once

namespace platform {

// The count of descriptors the process may have open at once (its soft limit); a large number
// when there is no limit.
int OpenDescriptorLimit();

}  // namespace platform
