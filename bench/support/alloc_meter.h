#pragma once
// Heap bytes in use and their peak, counted by the benchmark executables' own operator
// new, so a benchmark reports the memory one call needs without reading the process size.

#include <cstddef>

namespace vek::bench::alloc_meter {

size_t in_use();
// Starts a new peak at what is in use now; gives that starting figure.
size_t reset_peak();
size_t peak();

}  // namespace vek::bench::alloc_meter
