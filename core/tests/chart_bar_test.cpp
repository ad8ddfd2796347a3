/*
 * Checks the conversion of a stored price bar with decimal prices into a chart bar with
 * whole-second times and floating-point prices.
 */
#include <gtest/gtest.h>

#include "core/chart/chart_bar.h"
#include "core/records.h"

namespace vek::core {
namespace {

// The parsed local time is taken as an Instant without any zone shift, so the expected seconds are
// the same on every machine.
PriceBar bar_at(const char* ts) {
  PriceBar b;
  auto t = parse_local_datetime(ts);
  EXPECT_TRUE(t.ok()) << ts;
  b.ts = Instant(t->time_since_epoch());
  return b;
}

TEST(ChartBar, Time) {
  struct Case {
    const char* ts;
    int64_t time;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00", 0},
      {"2024-01-02T00:00:00", 1704153600},
      {"2024-01-02T15:30:00.750", 1704209400},
      {"1969-12-31T00:00:00", -86400},
      {"1969-12-31T23:59:59", -1},
      {"1969-12-31T23:59:59.500", -1},  // the fraction is dropped, not rounded toward zero
  };
  for (const Case& c : cases) EXPECT_EQ(ChartBar::from_price_bar(bar_at(c.ts))->time, c.time) << c.ts;
}

TEST(ChartBar, Prices) {
  PriceBar b = bar_at("2024-01-02T00:00:00");
  b.open = dec("123.45");
  b.high = dec("100");
  b.low = dec("-2.5");
  // The excess over 1 is far below what a double can hold near 1, so the close becomes exactly
  // 1.0.
  b.close = dec("1.0000000000000000000000000001");
  b.adjclose = dec("0.5");
  b.volume = 0;
  auto c = ChartBar::from_price_bar(b);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->open, 123.45);
  EXPECT_EQ(c->high, 100.0);
  EXPECT_EQ(c->low, -2.5);
  EXPECT_EQ(c->close, 1.0);  // close, not adjclose
  EXPECT_EQ(c->volume, 0);
  // Nine billion does not fit in 32 bits, so a narrowed volume would show here.
  b.volume = 9'000'000'000;
  EXPECT_EQ(ChartBar::from_price_bar(b)->volume, 9'000'000'000);
}

}  // namespace
}  // namespace vek::core
