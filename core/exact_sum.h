#pragma once
// Products and sums of decimals as plain 128-bit numbers, giving the digits Decimal's
// checked_mul and checked_add give, step for step. A step that is exact and stays in
// range is done here without a Decimal made and checked for it; any other step is
// Decimal's own. The value walk adds every position of every day this way.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "core/decimal.h"

namespace vek::core::exact {

using u128 = Decimal::u128;
using i128 = __int128;

inline constexpr std::array<u128, Decimal::kMaxScale + 1> kPow10 = [] {
  std::array<u128, Decimal::kMaxScale + 1> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();
// The largest coefficient that stays in range at 10^k times itself.
inline constexpr std::array<u128, Decimal::kMaxScale + 1> kFitsAt = [] {
  std::array<u128, Decimal::kMaxScale + 1> f{};
  for (size_t i = 0; i < f.size(); ++i) f[i] = Decimal::kMaxCoefficient / kPow10[i];
  return f;
}();

// A decimal's digits by value: a coefficient in range, a scale of at most 28, and a sign
// that zero never has.
struct Digits {
  u128 magnitude = 0;
  uint32_t scale = 0;
  bool negative = false;

  static Digits of(const Decimal& d) { return {d.coefficient(), d.scale(), d.is_negative()}; }
  Decimal decimal() const { return *Decimal::from_parts(magnitude, scale, negative); }
};

// Out of the callers' loops, which then keep their numbers in registers.
[[gnu::noinline, gnu::cold]] inline bool mul_rounded(const Digits& a, const Digits& b, Digits& out) {
  const std::optional<Decimal> r = a.decimal().checked_mul(b.decimal());
  if (r) out = Digits::of(*r);
  return r.has_value();
}

// a × b into `out`: the exact product when it is in range at a scale of at most 28, as
// checked_mul gives it then; else checked_mul's rounding. False past the range. A flag
// rather than an optional, which the walk's loop would build and read back through memory.
inline bool mul(const Digits& a, const Digits& b, Digits& out) {
  const uint32_t s = a.scale + b.scale;
  if ((a.magnitude >> 64) == 0 && (b.magnitude >> 64) == 0 && s <= Decimal::kMaxScale) {
    const u128 p = u128(static_cast<uint64_t>(a.magnitude)) * static_cast<uint64_t>(b.magnitude);
    if (p <= Decimal::kMaxCoefficient) {
      out = Digits{p, s, p != 0 && a.negative != b.negative};
      return true;
    }
  }
  return mul_rounded(a, b, out);
}

// A running sum, starting at a plain zero as a Decimal does. While every step is exact it
// is held as one signed coefficient at the largest scale added so far, which is what
// checked_add keeps; a step that would round goes through checked_add.
class Sum {
 public:
  // False when the sum would leave the decimal range; it is then as before.
  bool add(const Digits& d) {
    static constexpr u128 kMax = Decimal::kMaxCoefficient;
    i128 a = coefficient_;
    u128 b = d.magnitude;
    uint32_t s = scale_;
    bool aligned = true;
    if (d.scale > s) {
      const uint32_t k = d.scale - s;
      aligned = static_cast<u128>(a < 0 ? -a : a) <= kFitsAt[k];
      if (aligned) a *= static_cast<i128>(kPow10[k]);
      s = d.scale;
    } else if (d.scale < s) {
      const uint32_t k = s - d.scale;
      aligned = b <= kFitsAt[k];
      if (aligned) b *= kPow10[k];
    }
    if (aligned) {
      const i128 sum = d.negative ? a - static_cast<i128>(b) : a + static_cast<i128>(b);
      if (sum <= static_cast<i128>(kMax) && sum >= -static_cast<i128>(kMax)) {
        coefficient_ = sum;
        scale_ = s;
        return true;
      }
    }
    return add_rounded(d);
  }

  Decimal value() const {
    const bool negative = coefficient_ < 0;
    return *Decimal::from_parts(static_cast<u128>(negative ? -coefficient_ : coefficient_), scale_, negative);
  }

 private:
  [[gnu::noinline, gnu::cold]] bool add_rounded(const Digits& d) {
    const std::optional<Decimal> r = value().checked_add(d.decimal());
    if (!r) return false;
    coefficient_ =
        r->is_negative() ? -static_cast<i128>(r->coefficient()) : static_cast<i128>(r->coefficient());
    scale_ = r->scale();
    return true;
  }

  i128 coefficient_ = 0;  // at most the largest coefficient either way
  uint32_t scale_ = 0;
};

// Whether a × b of two coefficients of 64 bits is in range at a scale of at most 28: then
// checked_mul gives that product exactly.
inline bool product_fits(uint64_t a, uint32_t a_scale, uint64_t b, uint32_t b_scale) {
  return a_scale + b_scale <= Decimal::kMaxScale && u128(a) * b <= Decimal::kMaxCoefficient;
}

// Products of none below zero added in any order: the products of each scale summed apart,
// the whole brought to the largest scale at the end. A Sum adding the same products one
// after another holds the exact sum at that scale while none of its steps rounds or leaves
// the range; with no term below zero every running sum is at most the whole, so that is so
// exactly when the whole is in range, which value() tells. Fewer than 2^32 products.
class ProductSum {
 public:
  // False for a product out of range or past a scale of 28 (checked_mul would round it);
  // the sum is then not to be read.
  bool add(uint64_t a, uint32_t a_scale, uint64_t b, uint32_t b_scale) {
    const u128 p = u128(a) * b;
    const uint32_t s = a_scale + b_scale;
    if (p > Decimal::kMaxCoefficient || s > Decimal::kMaxScale) return false;
    by_scale_[s] += p;
    scales_ |= uint32_t{1} << s;
    return true;
  }
  bool empty() const { return scales_ == 0; }

  // The sum at the largest scale added (a plain zero when nothing was); none when it is out
  // of range there.
  std::optional<Decimal> value() const {
    if (scales_ == 0) return Decimal(0);
    const auto top = static_cast<uint32_t>(31 - std::countl_zero(scales_));
    u128 total = 0;
    for (uint32_t bits = scales_; bits != 0; bits &= bits - 1) {
      const auto s = static_cast<uint32_t>(std::countr_zero(bits));
      const u128 part = by_scale_[s];
      if (part > kFitsAt[top - s]) return std::nullopt;
      total += part * kPow10[top - s];
      if (total > Decimal::kMaxCoefficient) return std::nullopt;
    }
    return Decimal::from_parts(total, top, false);
  }

 private:
  std::array<u128, Decimal::kMaxScale + 1> by_scale_{};
  uint32_t scales_ = 0;
};

}  // namespace vek::core::exact
