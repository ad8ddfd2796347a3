/*
 * Pins down how chart values and decimal amounts become short money labels, and which height a
 * crosshair guide takes when charts are linked. The label tests compare exact strings, so a change
 * in rounding, unit choice, sign or symbol spacing fails them. The crosshair test compares whole
 * guide values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/chart/line_chart.h"
#include "core/money_fmt_compact.h"

namespace vek::core {
namespace {

struct LabelCase {
  double amount;
  Currency currency;
  const char* expected;
};

TEST(LineChartMoneyLabel, CompactMoneyOfChartValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // The unit is picked before rounding, yet 999995 still reads $1.00M, not $1,000.00K. A tiny
  // negative keeps its sign while negative zero loses it. NaN, infinities and 1e29, which is past
  // the decimal range, give an empty label.
  const LabelCase cases[] = {
      {1500, Currency::USD, "$1.50K"},
      {1005, Currency::USD, "$1.01K"},  // midpoint away from zero
      {1049.95, Currency::USD, "$1.05K"},
      {3e9, Currency::USD, "$3.00B"},
      {1.5e12, Currency::USD, "$1.50T"},
      {-1500, Currency::USD, "-$1.50K"},
      {0.0, Currency::USD, "$0.00"},
      {-0.0, Currency::USD, "$0.00"},
      {2.675, Currency::USD, "$2.67"},        // the double lies just below 2.675
      {999.995, Currency::USD, "$1,000.00"},  // below 1e3 before rounding: written whole
      {999995, Currency::USD, "$1.00M"},
      {2'500'000, Currency::EUR, "€2.50M"},
      {500, Currency::JPY, "¥500"},
      {1500, Currency::CHF, "CHF 1.50K"},
      {1500, Currency::GBX, "1.50Kp"},
      {12, Currency::PLN, "zł12.00"},  // a symbol with a non-ASCII letter takes no space
      {12, Currency::SEK, "kr 12.00"},
      {-0.001, Currency::USD, "-$0.00"},
      {std::nan(""), Currency::USD, ""},
      {inf, Currency::USD, ""},
      {-inf, Currency::USD, ""},
      {1e29, Currency::USD, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(line_chart::money_label(c.currency, c.amount), c.expected)
        << c.amount << " " << code(c.currency);
}

TEST(LineChartMoneyLabel, DecimalAmountsAtTheThresholds) {
  EXPECT_EQ(money_fmt::format_money_compact(dec("1234567.891"), Currency::USD), "$1.23M");
  // 12.345K is an exact midpoint here, so it rounds away from zero to 12.35K.
  EXPECT_EQ(money_fmt::format_money_compact(dec("-12345"), Currency::USD), "-$12.35K");
  EXPECT_EQ(money_fmt::format_money_compact(dec("999.999"), Currency::JPY), "¥1,000");
  EXPECT_EQ(money_fmt::format_money_compact(dec("0.0042"), Currency::EUR), "€0.00");
  // The largest decimal: T is the last unit, and the scaled number gets no thousands separators.
  EXPECT_EQ(money_fmt::format_money_compact(dec("79228162514264337593543950335"), Currency::USD),
            "$79228162514264337.59T");
  EXPECT_EQ(money_fmt::format_grouped(dec("1234567.005"), 2), "1,234,567.01");
}

TEST(LineChartLinkedCrosshair, GuideFollowsSharedHeightThenOwnPointer) {
  // Three different values, so a result shows which input its height came from.
  const double x = 42, a = 10, h = 77;
  using Shared = std::optional<std::optional<double>>;
  struct Case {
    bool own_present;
    Shared shared;
    line_chart::CrosshairGuide expected;
  };
  // A shared height wins even when the own pointer is present. An outer optional without a value
  // and one holding an empty height behave alike: the height stays a, and the flag follows
  // own_present.
  const Case cases[] = {
      {true, Shared{}, {x, true, a}},
      {false, Shared{}, {x, false, a}},
      {true, Shared{h}, {x, true, h}},
      {false, Shared{h}, {x, true, h}},
      {true, Shared{std::optional<double>{}}, {x, true, a}},
      {false, Shared{std::optional<double>{}}, {x, false, a}},
  };
  for (const auto& c : cases) {
    const auto got = line_chart::linked_crosshair(c.own_present, a, c.shared, x);
    EXPECT_EQ(got, c.expected) << "own " << c.own_present << " signal " << c.shared.has_value();
  }
}

}  // namespace
}  // namespace vek::core
