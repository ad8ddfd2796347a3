#pragma once
// The order in which lists of notes were read from the database. Workers read the list (a
// note's save, the vault's watcher, a snapshot's build) and post it later, so a list read
// before a save landed can reach the window after the list that holds the saved note, and
// would take it back: the open note then reads as deleted and closes. Each read takes a
// stamp before it begins; the window shows a list only when none read later was shown.

#include <atomic>
#include <cstdint>

#include "reactive/reactive.h"

namespace vek::app::state {

// A stamp for a read about to begin; later reads get larger ones. Process-wide, so every
// reader of the database takes its place in one order. Never 0.
inline uint64_t stamp_notes_read() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1) + 1;
}

// Whether a list read at `read_at` may replace one read at `shown`: not when it was read
// first. A list without a stamp (0) is always taken.
constexpr bool read_no_earlier(uint64_t read_at, uint64_t shown) { return read_at == 0 || read_at >= shown; }

// On the window's thread: true when the list read at `read_at` is to be shown, and then
// `shown` holds its stamp.
inline bool take_notes_read(const reactive::Signal<uint64_t>& shown, uint64_t read_at) {
  if (!read_no_earlier(read_at, shown.get_untracked())) return false;
  if (read_at != 0) shown.set(read_at);
  return true;
}

}  // namespace vek::app::state
