#include "core/decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vek::core {

namespace {

using u128 = Decimal::u128;
// A ledger holds several values a row: a layout that pads again is a cost nobody sees.
static_assert(sizeof(Decimal) == 16);
constexpr u128 kDecMax = Decimal::kMaxCoefficient;

constexpr std::array<u128, 39> kPow10U128 = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

u128 dec_pow10(uint32_t n) {
  if (n < kPow10U128.size()) return kPow10U128[n];
  u128 r = 1;
  for (uint32_t i = 0; i < n; ++i) r *= 10;
  return r;
}

// The largest coefficient that, rescaled by 10^d, leaves room for a sum of two in 128 bits.
constexpr std::array<u128, 20> kAddableAt = [] {
  std::array<u128, 20> a{};
  for (size_t d = 0; d < a.size(); ++d) a[d] = (u128(1) << 126) / kPow10U128[d];
  return a;
}();

// 256-bit unsigned scratch number for products and dec_rescaled sums.
struct DecWide {
  std::array<uint64_t, 4> limb{};  // little-endian

  static DecWide of(u128 v) {
    DecWide w;
    w.limb[0] = static_cast<uint64_t>(v);
    w.limb[1] = static_cast<uint64_t>(v >> 64);
    return w;
  }
  bool is_zero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }
  bool fits_u128() const { return limb[2] == 0 && limb[3] == 0; }
  u128 low() const { return (u128(limb[1]) << 64) | limb[0]; }

  // this * m for m below 2^64; the callers stay far below 2^256.
  void mul_small(uint64_t m) {
    u128 carry = 0;
    for (auto& l : limb) {
      u128 p = u128(l) * m + carry;
      l = static_cast<uint64_t>(p);
      carry = p >> 64;
    }
  }
  // Divides by d below 2^64, returns the remainder.
  uint64_t div_small(uint64_t d) {
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      u128 cur = (rem << 64) | limb[i];
      limb[i] = static_cast<uint64_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<uint64_t>(rem);
  }
  void add(const DecWide& o) {
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
      u128 s = u128(limb[i]) + o.limb[i] + carry;
      limb[i] = static_cast<uint64_t>(s);
      carry = s >> 64;
    }
  }
  // Requires this >= o.
  void sub(const DecWide& o) {
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      u128 d = u128(limb[i]) - o.limb[i] - borrow;
      limb[i] = static_cast<uint64_t>(d);
      borrow = (d >> 64) ? 1 : 0;
    }
  }
  friend std::strong_ordering operator<=>(const DecWide& a, const DecWide& b) {
    for (int i = 3; i >= 0; --i)
      if (a.limb[i] != b.limb[i]) return a.limb[i] <=> b.limb[i];
    return std::strong_ordering::equal;
  }
  friend bool operator==(const DecWide&, const DecWide&) = default;

  static DecWide mul(u128 a, u128 b) {
    uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
    uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
    DecWide r;
    const uint64_t as[2] = {a0, a1}, bs[2] = {b0, b1};
    for (int i = 0; i < 2; ++i) {
      u128 carry = 0;
      for (int j = 0; j < 2; ++j) {
        u128 p = u128(as[i]) * bs[j] + r.limb[i + j] + carry;
        r.limb[i + j] = static_cast<uint64_t>(p);
        carry = p >> 64;
      }
      r.limb[i + 2] += static_cast<uint64_t>(carry);
    }
    return r;
  }

  std::string digits() const {
    if (is_zero()) return "0";
    DecWide w = *this;
    std::string out;
    while (!w.is_zero()) out.push_back(static_cast<char>('0' + w.div_small(10)));
    return {out.rbegin(), out.rend()};
  }
};

std::string dec_u128_digits(u128 v) {
  if (v == 0) return "0";
  std::string out;
  while (v) {
    out.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return {out.rbegin(), out.rend()};
}

bool dec_round_up(RoundingMode mode, int round_digit, bool sticky, bool kept_odd) {
  switch (mode) {
    case RoundingMode::TowardZero: return false;
    case RoundingMode::HalfAwayFromZero: return round_digit >= 5;
    case RoundingMode::HalfEven: return round_digit > 5 || (round_digit == 5 && (sticky || kept_odd));
  }
  return false;
}

struct DecParts {
  u128 coef;
  uint32_t scale;
};

// Fits an exact value given as decimal digits (no sign, leading zeros allowed) and a
// scale that may be negative or above 28 into the range: drops fractional digits with
// rounding until the coefficient fits and the scale is at most 28. `sticky` says that
// nonzero digits were already dropped beyond the given ones.
std::optional<DecParts> dec_fit_digits(std::string_view digits, int64_t scale, RoundingMode mode,
                                       bool sticky = false) {
  size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    // Zero keeps its scale, capped at 28; a negative scale means no fractional digits.
    return DecParts{0, static_cast<uint32_t>(std::clamp<int64_t>(scale, 0, Decimal::kMaxScale))};
  }
  std::string d(digits.substr(first));
  if (scale < 0) {
    if (static_cast<int64_t>(d.size()) - scale > 29) return std::nullopt;
    d.append(static_cast<size_t>(-scale), '0');
    scale = 0;
  }
  const auto prefix_value = [&](size_t len) -> std::optional<u128> {
    if (len > 29) return std::nullopt;
    u128 v = 0;
    for (size_t i = 0; i < len; ++i) v = v * 10 + static_cast<unsigned>(d[i] - '0');
    if (v > kDecMax) return std::nullopt;
    return v;
  };
  int64_t drop = std::max<int64_t>(scale - Decimal::kMaxScale, 0);
  for (;; ++drop) {
    if (drop > scale) return std::nullopt;  // the whole part alone does not fit
    if (drop > static_cast<int64_t>(d.size())) {
      // Every digit lies below the rounding position: the value rounds to zero.
      return DecParts{0, static_cast<uint32_t>(scale - drop)};
    }
    size_t keep = d.size() - static_cast<size_t>(drop);
    auto kept = prefix_value(keep);
    if (!kept) continue;
    if (drop == 0) return DecParts{*kept, static_cast<uint32_t>(scale)};
    int round_digit = d[keep] - '0';
    bool rest = sticky || d.find_first_not_of('0', keep + 1) != std::string::npos;
    u128 v = *kept;
    if (dec_round_up(mode, round_digit, rest, (v & 1) != 0)) {
      if (v == kDecMax) continue;  // rounding carried past the range: drop one more digit
      ++v;
    }
    return DecParts{v, static_cast<uint32_t>(scale - drop)};
  }
}

Decimal dec_make(const DecParts& p, bool neg) {
  return *Decimal::from_parts(p.coef, p.scale, neg && p.coef != 0);
}

constexpr std::array<uint64_t, 20> kPow10U64 = [] {
  std::array<uint64_t, 20> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// What dec_fit_digits gives for the digits of `w` at a scale of zero or more, by
// division instead of through the text: products and sums come here on every call
// whose exact result leaves the range.
std::optional<DecParts> dec_fit_wide(const DecWide& w, int64_t scale, RoundingMode mode) {
  if (w.is_zero()) return DecParts{0, static_cast<uint32_t>(std::min<int64_t>(scale, Decimal::kMaxScale))};
  int bits = 0;
  for (int i = 3; i >= 0; --i)
    if (w.limb[i] != 0) {
      bits = 64 * i + 64 - std::countl_zero(w.limb[i]);
      break;
    }
  // At least this many digits, so fewer dropped digits leave more than the 29 that fit.
  const int64_t digits = int64_t(bits - 1) * 30102 / 100000 + 1;
  int64_t drop = std::max<int64_t>({scale - Decimal::kMaxScale, digits - 29, 0});
  for (;; ++drop) {
    if (drop > scale) return std::nullopt;  // the whole part alone does not fit
    DecWide kept = w;
    int round_digit = 0;
    bool rest = false;  // a nonzero digit below the rounding digit
    if (drop > 0) {
      for (int64_t below = drop - 1; below > 0;) {
        const int64_t k = std::min<int64_t>(below, 19);
        rest = kept.div_small(kPow10U64[static_cast<size_t>(k)]) != 0 || rest;
        below -= k;
      }
      round_digit = static_cast<int>(kept.div_small(10));
    }
    if (!kept.fits_u128() || kept.low() > kDecMax) continue;
    u128 v = kept.low();
    if (drop == 0) return DecParts{v, static_cast<uint32_t>(scale)};
    if (dec_round_up(mode, round_digit, rest, (v & 1) != 0)) {
      if (v == kDecMax) continue;  // rounding carried past the range: drop one more digit
      ++v;
    }
    return DecParts{v, static_cast<uint32_t>(scale - drop)};
  }
}

// What dec_fit_wide gives for a value that fits 128 bits, half-even, by one division:
// the usual rounding of a product with an exchange rate or of a sum at 28 places.
std::optional<DecParts> dec_fit_u128_half_even(u128 w, int64_t scale) {
  if (w <= kDecMax) {
    if (scale <= Decimal::kMaxScale) return DecParts{w, static_cast<uint32_t>(scale)};
  }
  const int bits = 128 - (static_cast<uint64_t>(w >> 64) ? std::countl_zero(static_cast<uint64_t>(w >> 64))
                                                         : 64 + std::countl_zero(static_cast<uint64_t>(w)));
  const int64_t digits = w == 0 ? 1 : int64_t(bits - 1) * 30102 / 100000 + 1;
  for (int64_t drop = std::max<int64_t>({scale - Decimal::kMaxScale, digits - 29, 0});; ++drop) {
    if (drop > scale) return std::nullopt;  // the whole part alone does not fit
    if (drop >= 39) return DecParts{0, static_cast<uint32_t>(scale - drop)};
    const u128 pow = kPow10U128[static_cast<size_t>(drop)];
    u128 kept = w / pow;
    const u128 rem = w - kept * pow;
    if (kept > kDecMax) continue;
    if (drop == 0) return DecParts{kept, static_cast<uint32_t>(scale)};
    const u128 half = pow / 2;
    if (rem > half || (rem == half && (kept & 1))) {
      if (kept == kDecMax) continue;  // rounding carried past the range: drop one more digit
      ++kept;
    }
    return DecParts{kept, static_cast<uint32_t>(scale - drop)};
  }
}

std::optional<Decimal> dec_from_wide(const DecWide& w, int64_t scale, bool neg, RoundingMode mode) {
  if (w.fits_u128() && w.low() <= kDecMax && scale >= 0 && scale <= Decimal::kMaxScale)
    return Decimal::from_parts(w.low(), static_cast<uint32_t>(scale), neg && !w.is_zero());
  auto p = scale >= 0 ? dec_fit_wide(w, scale, mode) : dec_fit_digits(w.digits(), scale, mode);
  if (!p) return std::nullopt;
  return dec_make(*p, neg);
}

// Coefficient of `x` at a larger scale, widened so it cannot overflow.
DecWide dec_rescaled(const Decimal& x, uint32_t to_scale) {
  DecWide w = DecWide::of(x.coefficient());
  for (uint32_t s = x.scale(); s < to_scale; ++s) w.mul_small(10);
  return w;
}

[[noreturn]] void dec_die(const char* what) {
  std::fprintf(stderr, "decimal: %s\n", what);
  std::abort();
}

// Sign, digits and the count of fractional digits of "[+-]digits[.digits]".
struct DecMantissa {
  bool neg = false;
  std::string digits;
  int64_t frac = 0;
};

Result<DecMantissa, DecimalParseError> dec_scan_mantissa(std::string_view text) {
  DecMantissa m;
  size_t i = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    m.neg = text[0] == '-';
    ++i;
  }
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      m.digits.push_back(c);
      if (point) ++m.frac;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return Err(DecimalParseError{"invalid character at position " + std::to_string(i)});
    }
  }
  if (m.digits.empty()) return Err(DecimalParseError{"no digits"});
  return m;
}

}  // namespace

Decimal::Decimal(int64_t value) {
  neg_ = value < 0;
  set_coefficient(neg_ ? u128(-(value + 1)) + 1 : u128(value));
}

Decimal Decimal::from_u64(uint64_t value) { return *from_parts(value, 0, false); }

std::optional<Decimal> Decimal::from_parts(u128 coefficient, uint32_t scale, bool negative) {
  if (coefficient > kDecMax || scale > kMaxScale) return std::nullopt;
  Decimal d;
  d.set_coefficient(coefficient);
  d.scale_ = static_cast<uint8_t>(scale);
  d.neg_ = negative && coefficient != 0;
  return d;
}

Decimal Decimal::max_value() { return *from_parts(kDecMax, 0, false); }
Decimal Decimal::min_value() { return *from_parts(kDecMax, 0, true); }

Result<Decimal, DecimalParseError> Decimal::parse_plain(std::string_view text) {
  if (text.empty()) return Err(DecimalParseError{"empty text"});
  // A plain text whose digits fit the coefficient exactly, at most 28 places, takes no
  // detour through a digit string: every stored amount and price, up to the widest.
  if (text.size() <= 40) {
    size_t i = 0;
    const bool neg = text[0] == '-';
    if (neg || text[0] == '+') ++i;
    u128 v = 0;
    int digits = 0, frac = 0;
    bool point = false, plain = true;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        v = v * 10 + static_cast<unsigned>(c - '0');
        ++digits;
        frac += point;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        plain = false;
        break;
      }
    }
    // 38 digits cannot overflow 128 bits; a value past the range rounds below.
    if (plain && digits > 0 && digits <= 38 && v <= kDecMax && frac <= static_cast<int>(kMaxScale))
      return dec_make(DecParts{v, static_cast<uint32_t>(frac)}, neg);
  }
  VEK_TRY(const DecMantissa m, dec_scan_mantissa(text));
  auto p = dec_fit_digits(m.digits, m.frac, RoundingMode::HalfEven);
  if (!p) return Err(DecimalParseError{"number too large"});
  return dec_make(*p, m.neg);
}

Result<Decimal, DecimalParseError> Decimal::parse_scientific(std::string_view text) {
  size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos) return Err(DecimalParseError{"no exponent"});
  std::string_view mant = text.substr(0, e), ex = text.substr(e + 1);
  VEK_TRY(const DecMantissa m, dec_scan_mantissa(mant));
  size_t j = 0;
  bool eneg = false;
  if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) {
    eneg = ex[0] == '-';
    ++j;
  }
  if (j >= ex.size()) return Err(DecimalParseError{"empty exponent"});
  int64_t exponent = 0;
  for (; j < ex.size(); ++j) {
    char c = ex[j];
    if (c < '0' || c > '9')
      return Err(DecimalParseError{"invalid character at position " + std::to_string(e + 1 + j)});
    // Exponents beyond a few hundred cannot give a value in range either way.
    if (exponent < 100000) exponent = exponent * 10 + (c - '0');
  }
  int64_t scale = m.frac + (eneg ? exponent : -exponent);
  auto p = dec_fit_digits(m.digits, scale, RoundingMode::HalfEven);
  if (!p) return Err(DecimalParseError{"number too large"});
  return dec_make(*p, m.neg);
}

Result<Decimal, DecimalParseError> Decimal::parse(std::string_view text) {
  auto plain = parse_plain(text);
  if (plain.ok()) return plain;
  auto sci = parse_scientific(text);
  if (sci.ok()) return sci;
  // Report why the plain form failed unless the text was meant as scientific.
  return text.find_first_of("eE") != std::string_view::npos ? sci : plain;
}

std::optional<Decimal> Decimal::parse_stored(std::string_view text) {
  // "-"? digits ("." digits)?, at most 19 digits in all: they fit 64 bits, so no digit can
  // overflow and the value is in range. Other texts, wider ones among them, take parse.
  const size_t n = text.size();
  if (n > 0 && n <= 21) {
    const char* s = text.data();
    const bool neg = s[0] == '-';
    size_t i = neg ? 1 : 0;
    uint64_t v = 0;
    size_t digits = 0, point = 0;
    bool plain = i < n;
    for (; i < n && plain; ++i) {
      const auto d = static_cast<unsigned>(s[i]) - '0';
      if (d <= 9) {
        v = v * 10 + d;
        ++digits;
      } else if (s[i] == '.' && point == 0 && digits > 0 && i + 1 < n) {
        point = i;
      } else {
        plain = false;
      }
    }
    if (plain && digits <= 19) {
      Decimal out;
      out.lo_ = v;
      out.scale_ = static_cast<uint8_t>(point == 0 ? 0 : n - point - 1);
      out.neg_ = neg && v != 0;
      return out;
    }
  }
  auto parsed = parse(text);
  if (!parsed) return std::nullopt;
  return *parsed;
}

std::optional<Decimal> Decimal::from_double_exact(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value == 0) return Decimal();
  // glibc prints the exact decimal expansion of a double; 767 significant digits cover
  // every double, so this text is the exact value and the only rounding is ours.
  char buf[1100];
  int n = std::snprintf(buf, sizeof buf, "%.780e", value);
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) return std::nullopt;
  auto r = parse_scientific(std::string_view(buf, static_cast<size_t>(n)));
  if (!r) return std::nullopt;
  return r->normalize();
}

std::optional<Decimal> Decimal::from_double_shortest(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  if (res.ec != std::errc()) return std::nullopt;
  auto r = parse(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
  if (!r) return std::nullopt;
  return *r;
}

double Decimal::to_double() const {
  if (scale_ == 0) {
    double v = static_cast<double>(coefficient());
    return neg_ ? -v : v;
  }
  u128 p = dec_pow10(scale_);
  u128 ip = coefficient() / p, fp = coefficient() % p;
  double pd = static_cast<double>(p);
  double v;
  if (fp == 0) {
    v = static_cast<double>(ip);
  } else {
    double whole = (static_cast<double>(ip) + static_cast<double>(fp) / pd) * pd;
    v = std::round(whole) / pd;  // std::round rounds halves away from zero
  }
  return neg_ ? -v : v;
}

std::string Decimal::to_string() const {
  std::string d = dec_u128_digits(coefficient());
  if (scale_ > 0) {
    if (d.size() <= scale_) d.insert(0, scale_ + 1 - d.size(), '0');
    d.insert(d.size() - scale_, 1, '.');
  }
  if (neg_) d.insert(0, 1, '-');
  return d;
}

bool Decimal::is_integer() const { return scale_ == 0 || coefficient() % dec_pow10(scale_) == 0; }

std::optional<Decimal> Decimal::checked_add(const Decimal& o) const {
  // Both coefficients at the larger scale in 128 bits, and a sum that stays in range: the
  // usual case of amounts and prices, without the wide arithmetic below.
  if (scale_ == o.scale_ || std::max(scale_, o.scale_) - std::min(scale_, o.scale_) <= 19) {
    const uint32_t s = std::max(scale_, o.scale_);
    const u128 fa = kPow10U128[s - scale_], fb = kPow10U128[s - o.scale_];
    if (coefficient() < kAddableAt[s - scale_] && o.coefficient() < kAddableAt[s - o.scale_]) {
      const u128 a = coefficient() * fa, b = o.coefficient() * fb;
      // The sum may pass 96 bits before the range check, so it is held whole until then.
      u128 sum = 0;
      bool neg = false;
      if (neg_ == o.neg_) {
        sum = a + b;
        neg = neg_;
      } else if (a >= b) {
        sum = a - b;
        neg = neg_;
      } else {
        sum = b - a;
        neg = o.neg_;
      }
      if (sum <= kDecMax) {
        Decimal r;
        r.set_coefficient(sum);
        r.scale_ = static_cast<uint8_t>(s);
        r.neg_ = neg && sum != 0;
        return r;
      }
      auto fit = dec_fit_u128_half_even(sum, s);
      if (!fit) return std::nullopt;
      return dec_make(*fit, neg);
    }
  }
  uint32_t s = std::max(scale_, o.scale_);
  DecWide a = dec_rescaled(*this, s), b = dec_rescaled(o, s);
  if (neg_ == o.neg_) {
    a.add(b);
    return dec_from_wide(a, s, neg_, RoundingMode::HalfEven);
  }
  if (a >= b) {
    a.sub(b);
    return dec_from_wide(a, s, neg_, RoundingMode::HalfEven);
  }
  b.sub(a);
  return dec_from_wide(b, s, o.neg_, RoundingMode::HalfEven);
}

std::optional<Decimal> Decimal::checked_sub(const Decimal& o) const { return checked_add(-o); }

std::optional<Decimal> Decimal::checked_mul(const Decimal& o) const {
  // Two coefficients of 64 bits multiply within 128; a product in range at a scale of
  // at most 28 is the exact result.
  if ((coefficient() >> 64) == 0 && (o.coefficient() >> 64) == 0 && scale_ + o.scale_ <= kMaxScale) {
    const u128 p = u128(static_cast<uint64_t>(coefficient())) * static_cast<uint64_t>(o.coefficient());
    if (p <= kDecMax) {
      Decimal r;
      r.set_coefficient(p);
      r.scale_ = static_cast<uint8_t>(scale_ + o.scale_);
      r.neg_ = neg_ != o.neg_ && p != 0;
      return r;
    }
  }
  // A product that fits 128 bits but not the range, rounded by one division.
  {
    u128 p = 0;
    if (!__builtin_mul_overflow(coefficient(), o.coefficient(), &p)) {
      auto fit = dec_fit_u128_half_even(p, int64_t(scale_) + o.scale_);
      if (!fit) return std::nullopt;
      return dec_make(*fit, neg_ != o.neg_);
    }
  }
  DecWide p = DecWide::mul(coefficient(), o.coefficient());
  return dec_from_wide(p, int64_t(scale_) + o.scale_, neg_ != o.neg_, RoundingMode::HalfEven);
}

std::optional<Decimal> Decimal::checked_div(const Decimal& o) const {
  if (o.coefficient() == 0) return std::nullopt;
  const bool neg = neg_ != o.neg_;
  const u128 d = o.coefficient();
  const uint32_t preferred = scale_ > o.scale_ ? scale_ - o.scale_ : 0;
  u128 q = coefficient() / d, r = coefficient() % d;
  int64_t scale = int64_t(scale_) - o.scale_;
  // Bring the quotient to its preferred scale; past the range there is no result.
  while (scale < 0) {
    q = q * 10 + (r * 10) / d;
    r = (r * 10) % d;
    ++scale;
    if (q > kDecMax) return std::nullopt;
  }
  // Inexact: add digits while they fit, up to 28 places, stopping early when exact.
  while (r != 0 && scale < static_cast<int64_t>(kMaxScale)) {
    u128 next = q * 10 + (r * 10) / d;
    if (next > kDecMax) break;
    q = next;
    r = (r * 10) % d;
    ++scale;
  }
  if (r == 0) return from_parts(q, static_cast<uint32_t>(scale), neg);
  const bool twice = 2 * r > d, tie = 2 * r == d;
  if (twice || (tie && (q & 1))) {
    if (q == kDecMax) {
      // The rounded quotient does not fit at this scale: one digit fewer, and as the
      // remainder was not zero a dropped 5 always rounds up.
      if (scale == 0) return std::nullopt;
      const int last = static_cast<int>(q % 10);
      q /= 10;
      --scale;
      if (last >= 5) ++q;
    } else {
      ++q;
    }
  }
  while (scale > preferred && q % 10 == 0) {
    q /= 10;
    --scale;
  }
  return from_parts(q, static_cast<uint32_t>(scale), neg);
}

Decimal Decimal::abs() const {
  Decimal d = *this;
  d.neg_ = false;
  return d;
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.neg_ = !neg_ && !is_zero();
  return d;
}

Decimal Decimal::round_dp(uint32_t dp, RoundingMode mode) const {
  if (scale_ <= dp) return *this;
  const u128 p = dec_pow10(scale_ - dp);
  u128 kept = coefficient() / p, rest = coefficient() % p;
  const u128 half = p / 2;
  bool up = false;
  switch (mode) {
    case RoundingMode::TowardZero: up = false; break;
    case RoundingMode::HalfAwayFromZero: up = rest >= half; break;
    case RoundingMode::HalfEven: up = rest > half || (rest == half && (kept & 1)); break;
  }
  if (up) ++kept;  // cannot exceed the range: kept < coefficient() / 10
  return *from_parts(kept, dp, neg_);
}

std::optional<Decimal> Decimal::rescale(uint32_t dp, RoundingMode mode) const {
  if (dp > kMaxScale) return std::nullopt;
  if (dp <= scale_) return round_dp(dp, mode);
  DecWide w = dec_rescaled(*this, dp);
  if (!w.fits_u128() || w.low() > kDecMax) return std::nullopt;
  return from_parts(w.low(), dp, neg_);
}

Decimal Decimal::normalize() const {
  u128 c = coefficient();
  uint32_t scale = scale_;
  while (scale > 0 && c % 10 == 0) {
    c /= 10;
    --scale;
  }
  return *from_parts(c, c == 0 ? 0 : scale, neg_);
}

Decimal Decimal::trunc() const { return round_dp(0, RoundingMode::TowardZero); }

Decimal Decimal::floor() const {
  Decimal t = trunc();
  if (neg_ && !is_integer()) t = t - Decimal(1);
  return t;
}

Decimal Decimal::ceil() const {
  Decimal t = trunc();
  if (!neg_ && !is_integer()) t = t + Decimal(1);
  return t;
}

std::optional<int64_t> Decimal::to_i64() const {
  u128 w = coefficient() / dec_pow10(scale_);
  if (neg_) {
    if (w > u128(INT64_MAX) + 1) return std::nullopt;
    return w == u128(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(w);
  }
  if (w > u128(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(w);
}

std::optional<uint64_t> Decimal::to_u64() const {
  u128 w = coefficient() / dec_pow10(scale_);
  if (neg_ && w != 0) return std::nullopt;
  if (w > u128(UINT64_MAX)) return std::nullopt;
  return static_cast<uint64_t>(w);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.signum() != b.signum()) return a.signum() <=> b.signum();
  if (a.is_zero()) return std::strong_ordering::equal;
  uint32_t s = std::max(a.scale(), b.scale());
  auto ord = dec_rescaled(a, s) <=> dec_rescaled(b, s);
  if (a.is_negative()) return 0 <=> ord;
  return ord;
}

bool operator==(const Decimal& a, const Decimal& b) {
  // Figures compared with each other mostly carry one scale: no rescaling then.
  if (a.scale() == b.scale()) return a.signum() == b.signum() && a.coefficient() == b.coefficient();
  return (a <=> b) == 0;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  auto r = a.checked_add(b);
  if (!r) dec_die("addition overflow");
  return *r;
}
Decimal operator-(const Decimal& a, const Decimal& b) {
  auto r = a.checked_sub(b);
  if (!r) dec_die("subtraction overflow");
  return *r;
}
Decimal operator*(const Decimal& a, const Decimal& b) {
  auto r = a.checked_mul(b);
  if (!r) dec_die("multiplication overflow");
  return *r;
}
Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.is_zero()) dec_die("division by zero");
  auto r = a.checked_div(b);
  if (!r) dec_die("division overflow");
  return *r;
}
Decimal& operator+=(Decimal& a, const Decimal& b) { return a = a + b; }
Decimal& operator-=(Decimal& a, const Decimal& b) { return a = a - b; }
Decimal& operator*=(Decimal& a, const Decimal& b) { return a = a * b; }
Decimal& operator/=(Decimal& a, const Decimal& b) { return a = a / b; }

Decimal dec(std::string_view literal) {
  auto r = Decimal::parse(literal);
  if (!r) dec_die("malformed literal");
  return *r;
}

}  // namespace vek::core
