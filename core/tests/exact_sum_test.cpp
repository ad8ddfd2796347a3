#include "core/exact_sum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::core {
namespace {

// Digit for digit, sign included: the walk's totals are shown and compared this way.
std::string digits(const Decimal& d) { return d.to_string() + (d.is_negative() ? " (neg)" : ""); }

// Values at the edges the walk meets: plain prices and quantities, the scales that sum past
// 28, coefficients past 64 bits and at the range's end, signs and zeros with scales.
const char* const kValues[] = {
    "0",
    "0.000",
    "12",
    "10.50",
    "-3.75",
    "1.0823",
    "0.00000000000001",
    "0.000000000000001",
    "0.1234567890123456789012345678",
    "18446744073709551616",  // 2^64
    "-18446744073709551615",
    "79228162514264337593543950335",
    "-79228162514264337593543950335",
    "7922816251426433759354395033.5",
    "281474976710656.25",
    "1.5",
    "34028236692",  // at 28 places just short of 2^128: an alignment past the range
};

TEST(ExactSum, ProductsAreCheckedMulsDigits) {
  for (const char* x : kValues)
    for (const char* y : kValues) {
      SCOPED_TRACE(std::string(x) + " × " + y);
      const std::optional<Decimal> want = dec(x).checked_mul(dec(y));
      exact::Digits got;
      ASSERT_EQ(exact::mul(exact::Digits::of(dec(x)), exact::Digits::of(dec(y)), got), want.has_value());
      if (want) {
        EXPECT_EQ(digits(got.decimal()), digits(*want));
      }
    }
}

// Every value added to every other, and to every running sum of the table in turn, and the sum of each
// value's products with the others as the walk adds a position's value through a rate: each step gives what
// checked_add gives, a step past the range leaves the sum as it was.
TEST(ExactSum, SumsAreCheckedAddsDigitsStepForStep) {
  std::vector<std::vector<Decimal>> runs;
  for (const char* first : kValues) {
    std::vector<Decimal> run{dec(first)};
    for (const char* next : kValues) run.push_back(dec(next));
    runs.push_back(std::move(run));
    for (const char* next : kValues) runs.push_back({dec(first), dec(next)});
  }
  for (const char* rate : kValues) {
    std::vector<Decimal> run;
    for (const char* q : kValues)
      for (const char* p : {"10.50", "0.0001", "-2", "123456789.123456789"}) {
        const auto amount = dec(q).checked_mul(dec(p));
        const auto in_base = amount ? amount->checked_mul(dec(rate)) : std::nullopt;
        if (in_base) run.push_back(*in_base);
      }
    runs.push_back(std::move(run));
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    Decimal want;
    exact::Sum got;
    for (size_t i = 0; i < runs[r].size(); ++i) {
      SCOPED_TRACE("run " + std::to_string(r) + " step " + std::to_string(i) + ": " + digits(want) + " + " +
                   digits(runs[r][i]));
      const std::optional<Decimal> sum = want.checked_add(runs[r][i]);
      EXPECT_EQ(got.add(exact::Digits::of(runs[r][i])), sum.has_value());
      if (sum) want = *sum;
      ASSERT_EQ(digits(got.value()), digits(want));
    }
  }
}

// The steps at the range's ends: a sum that cancels to a zero keeping its scale and no
// sign, one at the very end, one whose alignment leaves the range though its sum rounds
// into it, one a digit past it that rounds, and one past it at a scale of zero that cannot.
TEST(ExactSum, EdgesOfTheRange) {
  const struct {
    std::vector<const char*> terms;
    const char* total;
    size_t refused;  // terms left out
  } cases[] = {
      {{"1.5", "2.25", "-3.75"}, "0.00", 0},
      {{"79228162514264337593543950334", "1"}, "79228162514264337593543950335", 0},
      {{"79228162514264337593543950335", "-7922816251426433759354395033.5"},
       "71305346262837903834189555302",
       0},
      {{"7922816251426433759354395033.5", "-7922816251426433759354395033.5"}, "0.0", 0},
      {{"7922816251426433759354395033.5", "0.1"}, "7922816251426433759354395034", 0},
      {{"79228162514264337593543950335", "1", "-5"}, "79228162514264337593543950330", 1},
      {{"-79228162514264337593543950335", "-1"}, "-79228162514264337593543950335", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    exact::Sum sum;
    size_t refused = 0;
    for (const char* t : c.terms)
      if (!sum.add(exact::Digits::of(dec(t)))) ++refused;
    EXPECT_EQ(sum.value().to_string(), c.total);
    EXPECT_EQ(refused, c.refused);
  }
}

}  // namespace
}  // namespace vek::core
