#pragma once
// How many processors this process may run on, for work split beside itself.

#include <cstddef>

namespace vek::core {

// The processors of the process's affinity (pinned to two of fifteen: two), else the
// machine's; at least one.
size_t available_processors();

}  // namespace vek::core
