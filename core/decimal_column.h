#pragma once
// A column of decimals held in one word each: a price's coefficient and scale packed
// together, where a Decimal takes 16 bytes. Every bar of every security is held this way
// for the valuation, so the column is half a vector of Decimal. A value whose
// coefficient does not fit turns the whole column into plain Decimals.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/decimal.h"

namespace vek::core {

// Equal digit for digit: 1.0 and 1 are equal values but not the same digits.
inline bool same_digits(const Decimal& a, const Decimal& b) {
  return a.coefficient() == b.coefficient() && a.scale() == b.scale() && a.is_negative() == b.is_negative();
}

class DecimalColumn {
 public:
  size_t size() const { return wide_ ? whole_.size() : packed_.size(); }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return wide_ ? whole_.capacity() : packed_.capacity(); }
  void reserve(size_t n) { wide_ ? whole_.reserve(n) : packed_.reserve(n); }
  void shrink_to_fit() { wide_ ? whole_.shrink_to_fit() : packed_.shrink_to_fit(); }
  // The values in the opposite order, for a column read newest first.
  void reverse() {
    wide_ ? std::reverse(whole_.begin(), whole_.end()) : std::reverse(packed_.begin(), packed_.end());
  }
  void clear() {
    packed_.clear();
    whole_.clear();
    wide_ = false;
  }

  // The same digits as pushed: 1.50 stays 1.50.
  Decimal operator[](size_t i) const { return wide_ ? whole_[i] : unpack(packed_[i]); }
  Decimal front() const { return (*this)[0]; }
  Decimal back() const { return (*this)[size() - 1]; }

  void push_back(const Decimal& d) {
    if (!wide_) {
      if (fits(d)) {
        packed_.push_back(pack(d));
        return;
      }
      widen();
    }
    whole_.push_back(d);
  }

  // Fetches the value's word ahead of a read.
  void prefetch(size_t i) const {
    if (wide_)
      __builtin_prefetch(&whole_[i]);
    else
      __builtin_prefetch(&packed_[i]);
  }

  // Held one word a value (a test seam: the column stays packed for prices).
  bool packed() const { return !wide_; }

  // How many values from a's `i` and b's `j` on have the same digits, at most `n`: two
  // packed columns compare their words, which are equal exactly when the digits are.
  friend size_t same_run(const DecimalColumn& a, size_t i, const DecimalColumn& b, size_t j, size_t n) {
    size_t k = 0;
    if (!a.wide_ && !b.wide_) {
      const int64_t* x = a.packed_.data() + i;
      const int64_t* y = b.packed_.data() + j;
      while (k < n && x[k] == y[k]) ++k;
      return k;
    }
    while (k < n && same_digits(a[i + k], b[j + k])) ++k;
    return k;
  }

  // Equal values at equal places, whichever way each column holds them.
  friend bool operator==(const DecimalColumn& a, const DecimalColumn& b) {
    if (!a.wide_ && !b.wide_) return a.packed_ == b.packed_;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!same_digits(a[i], b[i])) return false;
    return true;
  }

 private:
  // Bits 0-4 the scale (at most 28), the rest the signed coefficient.
  static constexpr int kScaleBits = 5;
  static constexpr Decimal::u128 kPackedMax = (Decimal::u128(1) << (63 - kScaleBits)) - 1;

  static bool fits(const Decimal& d) { return d.coefficient() <= kPackedMax; }
  static int64_t pack(const Decimal& d) {
    const auto magnitude = static_cast<int64_t>(d.coefficient());
    const int64_t coefficient = d.is_negative() ? -magnitude : magnitude;
    return static_cast<int64_t>(static_cast<uint64_t>(coefficient) << kScaleBits) | d.scale();
  }
  static Decimal unpack(int64_t word) {
    const int64_t coefficient = word >> kScaleBits;  // arithmetic: keeps the sign
    const auto scale = static_cast<uint32_t>(word & ((1 << kScaleBits) - 1));
    const bool negative = coefficient < 0;
    const auto magnitude = static_cast<Decimal::u128>(negative ? -coefficient : coefficient);
    return *Decimal::from_parts(magnitude, scale, negative);
  }
  void widen() {
    whole_.reserve(packed_.capacity());
    for (int64_t w : packed_) whole_.push_back(unpack(w));
    packed_ = {};
    wide_ = true;
  }

  std::vector<int64_t> packed_;
  std::vector<Decimal> whole_;  // every value, once one did not fit
  bool wide_ = false;
};

}  // namespace vek::core
