#pragma once
// How far the database has caught up with the window's tag edits. An edit is shown at once
// and written later on a worker, so a snapshot read before the write commits still holds
// the old tags: a snapshot carries the count of writes landed when its build began, and the
// window keeps the tags it has while that count is behind the edits it asked for.

#include <atomic>
#include <cstdint>

namespace vek::app::state {

class TagWrites {
 public:
  // The window's thread, as an edit is launched (before its write can land).
  void asked() { asked_.fetch_add(1); }

  // A worker, once the edit's write has committed or failed. `stale`: the stored tags are
  // not what the window shows (a failed write, a merge the window does not guess). True
  // when a fresh snapshot should bring the stored tags now: this was the last edit asked,
  // and a stale one or a held-back snapshot since the window last took stored tags.
  bool landed(bool stale) {
    if (stale) refresh_.store(true);
    const uint64_t stored = stored_.fetch_add(1) + 1;
    return stored == asked_.load() && refresh_.exchange(false);
  }

  // Read by a snapshot build before it reads the tag rows.
  uint64_t stored() const { return stored_.load(); }

  // The window's thread, applying a snapshot whose build began at `stored_then`: true when
  // every edit asked so far was stored before its tag rows were read. A false answer means
  // the snapshot's tags are held back, so the last write to land asks for a fresh one.
  bool take_snapshot_tags(uint64_t stored_then) {
    if (stored_then >= asked_.load()) {
      refresh_.store(false);
      return true;
    }
    refresh_.store(true);
    return false;
  }

 private:
  std::atomic<uint64_t> asked_{0};
  std::atomic<uint64_t> stored_{0};
  std::atomic<bool> refresh_{false};
};

}  // namespace vek::app::state
