#include "core/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Products summed apart by scale give, in any order, the digits a Sum gives adding the
// checked_mul products one after another; a product or a whole that a step by step sum
// would round or refuse is told.
TEST(ExactSum, ProductSumsAreTheStepByStepSumsWhileExact) {
  const exact::u128 max64 = ~uint64_t{0};
  const struct {
    std::vector<std::pair<const char*, const char*>> products;
    std::optional<const char*> total;  // none: not to be read
  } cases[] = {
      {{{"12", "1"}, {"10.50", "3"}}, "43.50"},
      {{{"1.5", "14"}, {"3.000", "3.08625"}, {"2", "1"}}, "32.25875000"},
      {{{"0.000", "7"}, {"5", "1"}}, "5.000"},
      {{{"0.1", "1"}, {"0.01", "1"}, {"0.001", "1"}, {"0.02", "1"}, {"0.001", "1"}, {"0.0001", "1"}},
       "0.1321"},
      {{{"0", "0.00"}}, "0.00"},
      {{}, "0"},
      {{{"18446744073709551615", "4294967296"}, {"4294967295", "1"}}, "79228162514264337593543950335"},
      {{{"18446744073709551615", "4294967296"}, {"4294967296", "1"}}, std::nullopt},
      {{{"18446744073709551615", "4294967296"}, {"0.5", "1"}}, std::nullopt},
      {{{"0.1234567890123456789", "0.0000000001"}}, std::nullopt},
      {{{"18446744073709551615", "18446744073709551615"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total.value_or("none"));
    for (const bool reversed : {false, true}) {
      auto products = c.products;
      if (reversed) std::reverse(products.begin(), products.end());
      exact::ProductSum fast;
      exact::Sum step;
      bool added = true;
      for (const auto& [a, b] : products) {
        const exact::Digits x = exact::Digits::of(dec(a)), y = exact::Digits::of(dec(b));
        ASSERT_LE(x.magnitude, max64);
        ASSERT_LE(y.magnitude, max64);
        added = fast.add(static_cast<uint64_t>(x.magnitude), x.scale, static_cast<uint64_t>(y.magnitude),
                         y.scale) &&
                added;
        if (const auto product = dec(a).checked_mul(dec(b))) step.add(exact::Digits::of(*product));
      }
      const std::optional<Decimal> got = added ? fast.value() : std::nullopt;
      ASSERT_EQ(got.has_value(), c.total.has_value());
      if (got) {
        EXPECT_EQ(digits(*got), *c.total);
        EXPECT_EQ(digits(step.value()), *c.total);
      }
    }
  }
}

}  // namespace
}  // namespace vek::core
