/*
 * Checks two ratio helpers against tables of optional decimals, where an unset input is a case of
 * its own. The price-earnings helper prefers the provider's figure and divides otherwise; the
 * yield helper works down a chain of rates and yields.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/overview_stats.h"

namespace vek::core {
namespace {

using OptDec = std::optional<Decimal>;

// Gives a table cell the optional type that the helpers take and return.
OptDec d(const char* s) { return dec(s); }
constexpr std::nullopt_t none = std::nullopt;

TEST(OverviewStats, TrailingPe) {
  struct Case {
    OptDec provider, price, eps, expected;
  };
  // The fallback is price over earnings, 100 / 4 = 25. The price must be above zero, while
  // earnings need only differ from zero.
  const Case cases[] = {
      {d("25.5"), d("100"), d("5"), d("25.5")},  // the provider's figure wins
      {none, d("100"), d("4"), d("25")},
      {none, d("100"), d("-4"), d("-25")},  // negative earnings, negative P/E
      {none, d("0"), d("4"), none},
      {none, d("-1"), d("4"), none},
      {none, d("100"), d("0"), none},
      {none, none, d("4"), none},
      {none, d("100"), none, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(overview::trailing_pe(c.provider, c.price, c.eps), c.expected);
  }
}

TEST(OverviewStats, DividendYield) {
  struct Case {
    OptDec rate, trailing_rate, trailing_yield, yield, price;
    bool summary;
    OptDec expected;
  };
  // The rate is divided by the price, 2 / 100 = 0.02. A plain yield above 0.25 is taken as a
  // percentage, so 0.2501 becomes 0.002501. With no figures at all the summary flag decides
  // between zero and unset, but negative yields give unset even with the flag.
  const Case cases[] = {
      {d("2"), none, none, none, d("100"), true, d("0.02")},
      {none, d("3"), none, none, d("100"), true, d("0.03")},    // trailing rate stands in
      {d("2"), d("3"), none, none, d("100"), true, d("0.02")},  // the dividend rate first
      {none, none, none, d("2.5"), none, true, d("0.025")},     // percent figure
      {none, none, none, d("0.25"), none, true, d("0.25")},     // a fraction as it stands
      {none, none, none, d("0.2501"), none, true, d("0.002501")},
      {none, none, d("0.015"), d("2.5"), none, true, d("0.015")},     // trailing yield before yield
      {d("2"), none, d("0.015"), none, d("0"), true, d("0.015")},     // no usable price
      {d("-1"), d("3"), d("0.01"), none, d("100"), true, d("0.01")},  // negative rate is not replaced
      {none, none, d("-0.01"), d("-1"), none, true, none},
      {none, none, none, none, d("100"), true, d("0")},
      {none, none, none, none, d("100"), false, none},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(
        overview::dividend_yield(c.rate, c.trailing_rate, c.trailing_yield, c.yield, c.price, c.summary),
        c.expected)
        << "case " << i;
  }
}

}  // namespace
}  // namespace vek::core
