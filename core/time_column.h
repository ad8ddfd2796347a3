#pragma once
// A column of instants held in 32 bits each: whole seconds after the column's first time,
// where an Instant takes 64. Every bar of every security is held this way for the
// valuation. A time off the whole second, or over 68 years from the first, turns the
// whole column into plain Instants, so every time reads back as pushed.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/by_index.h"
#include "core/datetime.h"

namespace vek::core {

class TimeColumn {
 public:
  // Walks the indexes, handing out each time by value, so the standard binary searches
  // see a random-access range.
  using Iterator = by_index::Iterator<TimeColumn, Instant>;

  size_t size() const { return wide_ ? whole_.size() : packed_.size(); }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return wide_ ? whole_.capacity() : packed_.capacity(); }
  void reserve(size_t n) { wide_ ? whole_.reserve(n) : packed_.reserve(n); }
  void shrink_to_fit() { wide_ ? whole_.shrink_to_fit() : packed_.shrink_to_fit(); }
  // The times in the opposite order, for a column read newest first.
  void reverse() {
    wide_ ? std::reverse(whole_.begin(), whole_.end()) : std::reverse(packed_.begin(), packed_.end());
    std::swap(rising_, falling_);
  }
  // Whether no time is before the one ahead of it: kept by the two mutators, so every
  // valuation's order check of every security's bars is a read, not a pass over them.
  bool ascending() const { return rising_; }

  Instant operator[](size_t i) const { return wide_ ? whole_[i] : base_ + std::chrono::seconds(packed_[i]); }
  Instant front() const { return (*this)[0]; }
  Instant back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  void push_back(Instant t) {
    if (!empty()) {
      const Instant last = back();
      if (t < last) rising_ = false;
      if (last < t) falling_ = false;
    }
    if (!wide_) {
      if (packed_.empty()) base_ = std::chrono::floor<std::chrono::seconds>(t);
      const auto offset = t - base_;
      const auto seconds = std::chrono::floor<std::chrono::seconds>(offset);
      if (seconds == offset && seconds.count() >= INT32_MIN && seconds.count() <= INT32_MAX) {
        packed_.push_back(static_cast<int32_t>(seconds.count()));
        return;
      }
      widen();
    }
    whole_.push_back(t);
  }

  // Fetches the time's word ahead of a read.
  void prefetch(size_t i) const {
    if (wide_)
      __builtin_prefetch(&whole_[i]);
    else
      __builtin_prefetch(&packed_[i]);
  }

  // Held 32 bits a time (a test seam: the column stays packed for daily bars).
  bool packed() const { return !wide_; }

  // How many times from a's `i` and b's `j` on are equal, at most `n`. Two packed columns
  // compare their offsets, moved by the whole seconds between their first times.
  friend size_t same_run(const TimeColumn& a, size_t i, const TimeColumn& b, size_t j, size_t n) {
    size_t k = 0;
    if (!a.wide_ && !b.wide_) {
      const int64_t gap = std::chrono::duration_cast<std::chrono::seconds>(a.base_ - b.base_).count();
      const int32_t* x = a.packed_.data() + i;
      const int32_t* y = b.packed_.data() + j;
      while (k < n && int64_t{x[k]} + gap == int64_t{y[k]}) ++k;
      return k;
    }
    while (k < n && a[i + k] == b[j + k]) ++k;
    return k;
  }

  // Equal times at equal places, whichever way each column holds them.
  friend bool operator==(const TimeColumn& a, const TimeColumn& b) {
    if (!a.wide_ && !b.wide_ && a.base_ == b.base_) return a.packed_ == b.packed_;
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void widen() {
    whole_.reserve(packed_.capacity());
    for (int32_t offset : packed_) whole_.push_back(base_ + std::chrono::seconds(offset));
    packed_ = {};
    wide_ = true;
  }

  std::vector<int32_t> packed_;
  std::vector<Instant> whole_;  // every time, once one did not pack
  Instant base_{};              // the first time pushed, to the whole second
  bool wide_ = false;
  bool rising_ = true;   // no time before the one ahead of it
  bool falling_ = true;  // no time after the one ahead of it
};

}  // namespace vek::core
