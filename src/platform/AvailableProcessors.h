#pragma once

namespace platform {

// The processors this process may run on (its affinity mask, so `taskset` and container
// limits count), at least 1.
int availableProcessors();

} // namespace platform
