/*
 * Routes the global operator new and delete through malloc and free, keeping two atomic counters
 * on the way. An allocation adds the block's usable size and lifts the peak if the new total
 * passes it; a delete subtracts the same size. To measure a call, take the figure from
 * `reset_peak` first and subtract it from `peak` afterwards.
 */
#include "bench/support/alloc_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace vek::bench::alloc_meter {

namespace {

std::atomic<size_t> g_in_use{0};
std::atomic<size_t> g_peak{0};

void* counted(size_t n) {
  // malloc(0) may return null, which would look like a failure, so an empty request takes one
  // byte.
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  const size_t now =
      g_in_use.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads `peak`, so the loop ends once another thread has stored a higher
  // one.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
  return p;
}

void uncounted(void* p) {
  if (!p) return;
  // The size has to be read before the block is freed.
  g_in_use.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

size_t in_use() { return g_in_use.load(std::memory_order_relaxed); }
size_t reset_peak() {
  const size_t now = in_use();
  g_peak.store(now, std::memory_order_relaxed);
  return now;
}
size_t peak() { return g_peak.load(std::memory_order_relaxed); }

}  // namespace vek::bench::alloc_meter

// Aligned forms are left to the library: nothing measured here asks for them.
void* operator new(size_t n) { return vek::bench::alloc_meter::counted(n); }
void* operator new[](size_t n) { return vek::bench::alloc_meter::counted(n); }
void operator delete(void* p) noexcept { vek::bench::alloc_meter::uncounted(p); }
void operator delete[](void* p) noexcept { vek::bench::alloc_meter::uncounted(p); }
void operator delete(void* p, size_t) noexcept { vek::bench::alloc_meter::uncounted(p); }
void operator delete[](void* p, size_t) noexcept { vek::bench::alloc_meter::uncounted(p); }
