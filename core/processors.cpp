/*
 * Counts the processors in the calling thread's affinity mask; if that fails, uses the hardware
 * count, raised from a possible zero.
 */
#include "core/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vek::core {

size_t available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0)
    if (const int n = CPU_COUNT(&set); n > 0) return static_cast<size_t>(n);
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace vek::core
