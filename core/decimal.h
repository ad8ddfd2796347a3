#pragma once
// Exact base-ten numbers for money, quantities, prices and rates.
//
// A value is sign × coefficient / 10^scale with a coefficient below 2^96 and a scale of
// 0..28, so every value has at least 28 significant digits. The scale is part of the
// value's text (12.50 prints as 12.50) but not of its identity: 5 == 5.00. Zero has no
// sign. Operations that could leave the range are checked: the checked_* forms give
// none, the operators stop the program (amounts the system handles stay far inside).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vek::core {

enum class RoundingMode {
  HalfEven,          // ties to the even neighbour (the system's default)
  HalfAwayFromZero,  // ties away from zero
  TowardZero,        // truncation
};

// Why a text is not a decimal number: a short reason ("no digits", "number too large").
struct DecimalParseError {
  std::string message;
  friend bool operator==(const DecimalParseError&, const DecimalParseError&) = default;
};

class Decimal {
 public:
  using u128 = unsigned __int128;
  static constexpr uint32_t kMaxScale = 28;
  // 2^96 - 1 = 79228162514264337593543950335
  static constexpr u128 kMaxCoefficient = (u128(1) << 96) - 1;

  constexpr Decimal() = default;
  Decimal(int64_t value);  // NOLINT: whole numbers convert implicitly
  Decimal(int value) : Decimal(static_cast<int64_t>(value)) {}
  static Decimal from_u64(uint64_t value);

  // None when the coefficient or the scale is out of range.
  static std::optional<Decimal> from_parts(u128 coefficient, uint32_t scale, bool negative);

  static Decimal max_value();
  static Decimal min_value();

  // Plain text first ("-12.50", "+3", ".5", "5."), then scientific ("1.5e3", "2E-4").
  // More fractional digits than 28 round half-even.
  static Result<Decimal, DecimalParseError> parse(std::string_view text);
  static Result<Decimal, DecimalParseError> parse_plain(std::string_view text);
  static Result<Decimal, DecimalParseError> parse_scientific(std::string_view text);
  // The text to_string writes, read without the general parser's result and error for the
  // usual widths; any other text is read by parse. None where parse fails.
  static std::optional<Decimal> parse_stored(std::string_view text);

  // The exact binary value of the double, kept to 28 places and 96 bits (0.1 becomes
  // 0.1000000000000000055511151231). None for NaN, infinities and |x| >= 2^96.
  static std::optional<Decimal> from_double_exact(double value);
  // The shortest text that reads back as the same double (0.1 becomes 0.1).
  static std::optional<Decimal> from_double_shortest(double value);

  // Nearest double: the integer part plus the fraction, rounded at the value's own scale.
  double to_double() const;

  // Canonical text: optional minus, digits, and a point with exactly `scale` digits.
  std::string to_string() const;

  u128 coefficient() const { return u128(hi_) << 64 | lo_; }
  uint32_t scale() const { return scale_; }
  bool is_zero() const { return (lo_ | hi_) == 0; }
  bool is_negative() const { return neg_; }  // strictly below zero
  bool is_positive() const { return !neg_ && !is_zero(); }
  bool is_integer() const;
  int signum() const { return is_zero() ? 0 : (neg_ ? -1 : 1); }

  std::optional<Decimal> checked_add(const Decimal& other) const;
  std::optional<Decimal> checked_sub(const Decimal& other) const;
  std::optional<Decimal> checked_mul(const Decimal& other) const;
  // None on division by zero or overflow.
  std::optional<Decimal> checked_div(const Decimal& other) const;

  Decimal abs() const;
  Decimal operator-() const;

  // Rounds to at most `dp` fractional digits; a value with fewer keeps its scale.
  Decimal round_dp(uint32_t dp, RoundingMode mode = RoundingMode::HalfEven) const;
  // Exactly `dp` fractional digits: pads with zeros or rounds. None when padding
  // would leave the range.
  std::optional<Decimal> rescale(uint32_t dp, RoundingMode mode = RoundingMode::HalfEven) const;
  // Trailing fractional zeros removed (1.500 becomes 1.5).
  Decimal normalize() const;
  Decimal trunc() const;
  Decimal floor() const;
  Decimal ceil() const;

  // Whole-number conversions truncate toward zero; none when out of range.
  std::optional<int64_t> to_i64() const;
  std::optional<uint64_t> to_u64() const;

  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  // The 96-bit coefficient as its low and high words beside the scale and sign: 16 bytes
  // a value, where a whole u128 would pad it to 32 (a ledger holds hundreds of thousands).
  void set_coefficient(u128 c) {
    lo_ = static_cast<uint64_t>(c);
    hi_ = static_cast<uint32_t>(c >> 64);
  }

  uint64_t lo_ = 0;
  uint32_t hi_ = 0;
  uint8_t scale_ = 0;
  bool neg_ = false;
};

// Arithmetic that stops the program on overflow or division by zero.
Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, const Decimal& b);
Decimal operator/(const Decimal& a, const Decimal& b);
Decimal& operator+=(Decimal& a, const Decimal& b);
Decimal& operator-=(Decimal& a, const Decimal& b);
Decimal& operator*=(Decimal& a, const Decimal& b);
Decimal& operator/=(Decimal& a, const Decimal& b);

// Parses a literal the program itself spells; stops the program when it is malformed.
Decimal dec(std::string_view literal);

}  // namespace vek::core
