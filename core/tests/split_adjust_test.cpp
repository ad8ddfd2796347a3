// Prices read across the splits the ledger holds, for returns and price charts.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/split_adjust.h"

namespace vek::core::split_adjust {
namespace {

using namespace std::chrono_literals;

// One bar in short form; without `adjclose` the bar counts as one the source has not adjusted,
// which is what lets a split divide it.
struct BarSpec {
  Date day;
  const char* close;
  const char* adjclose = nullptr;
};

std::vector<PriceBar> bars_of(const std::vector<BarSpec>& specs) {
  std::vector<PriceBar> out;
  for (const BarSpec& s : specs) {
    PriceBar b;
    b.security_id = SecurityId("XANP");
    b.ts = std::chrono::sys_days{s.day} + std::chrono::hours{21};
    b.close = dec(s.close);
    if (s.adjclose) b.adjclose = dec(s.adjclose);
    out.push_back(std::move(b));
  }
  return out;
}

// Trailing zeros are stripped, so the tables compare numbers and not the scale a division happens
// to leave.
std::vector<std::string> texts(const std::vector<Decimal>& values) {
  std::vector<std::string> out;
  for (const Decimal& v : values) out.push_back(v.normalize().to_string());
  return out;
}

// `close` holds the closes after any division, `price` the adjusted close where the source gave
// one and the same close otherwise. A split divides only when the bars show its jump: 830.55 to
// 274.25 becomes 276.85 to 274.25, while 276.85 to 274.25 is left alone. Without a bar on or after
// the split there is no jump to see, and nothing is divided.
TEST(SplitAdjust, BarsWithoutAnAdjustedCloseAreReadInTheNewestShares) {
  struct Case {
    const char* what;
    std::vector<BarSpec> bars;
    Splits splits;
    std::vector<std::string> close;
    std::vector<std::string> price;
    bool adjusted;
  };
  // The split falls on `day`, whose own bar already trades in the new shares; only bars before it
  // are divided. Two splits multiply: 600 before a 2:1 and a 3:1 becomes 600 / 6 = 100, and 306
  // between them 306 / 3 = 102. A ratio below one raises the price: 2.5 / 0.1 = 25.
  const Date before = 2026y / 3 / 18d, day = 2026y / 3 / 19d, after = 2026y / 3 / 20d;
  const Case cases[] = {
      {"stored as traded across 3:1",
       {{before, "830.55"}, {day, "274.25"}, {after, "272.47"}},
       {{day, dec("3")}},
       {"276.85", "274.25", "272.47"},
       {"276.85", "274.25", "272.47"},
       true},
      {"already in the newest shares: no cliff to mend",
       {{before, "276.85"}, {day, "274.25"}},
       {{day, dec("3")}},
       {"276.85", "274.25"},
       {"276.85", "274.25"},
       false},
      {"the source's adjusted closes stand, and its closes too",
       {{before, "276.85", "270.1"}, {day, "274.25", "268"}},
       {{day, dec("3")}},
       {"276.85", "274.25"},
       {"270.1", "268"},
       false},
      {"a statement's price before the source's bars",
       {{before, "831"}, {day, "274.25", "274.25"}},
       {{day, dec("3")}},
       {"277", "274.25"},
       {"277", "274.25"},
       true},
      {"no bar on or after the split yet",
       {{2026y / 3 / 17d, "826.26"}, {before, "830.55"}},
       {{day, dec("3")}},
       {"826.26", "830.55"},
       {"826.26", "830.55"},
       false},
      {"a split before every bar",
       {{day, "274.25"}, {after, "272.47"}},
       {{before, dec("3")}},
       {"274.25", "272.47"},
       {"274.25", "272.47"},
       false},
      {"2:1 then 3:1: the oldest bars divided by both",
       {{2025y / 1 / 2d, "600"}, {2025y / 6 / 2d, "306"}, {before, "303"}, {day, "100"}},
       {{2025y / 6 / 1d, dec("2")}, {day, dec("3")}},
       {"100", "102", "101", "100"},
       {"100", "102", "101", "100"},
       true},
      {"a 1:10 reverse split",
       {{before, "2.5"}, {day, "24"}},
       {{day, dec("0.1")}},
       {"25", "24"},
       {"25", "24"},
       true},
  };
  for (const Case& c : cases) {
    const Prices p = adjust(bars_of(c.bars), c.splits);
    EXPECT_EQ(texts(p.close), c.close) << c.what;
    EXPECT_EQ(texts(p.price), c.price) << c.what;
    EXPECT_EQ(p.adjusted, c.adjusted) << c.what;
  }
}

TEST(SplitAdjust, PriceReturnsRunAcrossTheSplitToTheNewestBar) {
  // 3:1 on 19 March 2026, every bar as traded: 690 at the year's end is 230 in today's shares.
  const std::vector<PriceBar> bars = bars_of({{2025y / 6 / 30d, "600"},
                                              {2025y / 12 / 31d, "690"},
                                              {2026y / 3 / 18d, "830.55"},
                                              {2026y / 3 / 19d, "274.25"},
                                              {2026y / 6 / 30d, "277.3"}});
  const Splits splits{{2026y / 3 / 19d, dec("3")}};

  const std::optional<PriceReturns> r = price_returns(bars, splits, 2026y / 6 / 30d);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->to, 2026y / 6 / 30d);
  EXPECT_TRUE(r->split_adjusted);
  // Each figure is optional and must be present before it is read. The oldest bar is only one year
  // old, so `three_year` below has no start and stays empty.
  ASSERT_TRUE(r->returns.ytd && r->returns.one_year);
  EXPECT_EQ(r->returns.ytd->round_dp(4).to_string(), "20.5652");       // 277.3 / 230 − 1
  EXPECT_EQ(r->returns.one_year->round_dp(4).to_string(), "38.6500");  // 277.3 / 200 − 1
  EXPECT_FALSE(r->returns.three_year);

  // The same bars without splits show what the division is for: 277.3 / 690 − 1 is −59.81 per cent
  // instead of a gain.
  const std::optional<PriceReturns> raw = price_returns(bars, {}, 2026y / 6 / 30d);
  ASSERT_TRUE(raw && raw->returns.ytd);
  EXPECT_FALSE(raw->split_adjusted);
  EXPECT_EQ(raw->returns.ytd->round_dp(2).to_string(), "-59.81") << "the cliff read as a fall";

  // Point 1 belongs to the second bar and carries its divided price, 690 / 3 = 230.
  EXPECT_EQ(return_points(bars, splits)[1], (returns::PricePoint{2025y / 12 / 31d, dec("230")}));
  // No bars gives no result at all, even with splits on record.
  EXPECT_FALSE(price_returns({}, splits, 2026y / 6 / 30d));
}

// The flag speaks of the figures: a split older than every start they read moves none of
// them, though the bars before it were divided.
TEST(SplitAdjust, PriceReturnsAreSplitAdjustedOnlyWhereAFigureStartsBeforeTheSplit) {
  // A bar at each year's end, 3:1 on the last day of `split_year`, and the newest bar on
  // 30 June 2026: at 300 before the split, 100 after it, 110 at the end.
  const auto bars_split_in = [](int first_year, int split_year) {
    // The split day's own bar is already at 100, since only the years before `split_year` get 300.
    std::vector<BarSpec> rows;
    for (int y = first_year; y <= 2025; ++y)
      rows.push_back({std::chrono::year(y) / 12 / 31d, y < split_year ? "300" : "100"});
    // Every earlier bar is then worth 100 in today's shares, so each figure must come to 110 / 100
    // − 1, ten per cent, whether or not its start was divided.
    rows.push_back({2026y / 6 / 30d, "110"});
    return bars_of(rows);
  };
  // 2020: the five years start in June 2021, after it.
  const std::optional<PriceReturns> older =
      price_returns(bars_split_in(2016, 2020), {{2020y / 12 / 31d, dec("3")}}, 2026y / 6 / 30d);
  ASSERT_TRUE(older && older->returns.five_year);
  // The bars of 2016 to 2019 go from 300 to 100 here, but no figure starts at them.
  EXPECT_FALSE(older->split_adjusted);
  EXPECT_EQ(older->returns.five_year->round_dp(2), dec("10"));
  // 2023: the three and five years start from divided closes.
  const std::optional<PriceReturns> inside =
      price_returns(bars_split_in(2020, 2023), {{2023y / 12 / 31d, dec("3")}}, 2026y / 6 / 30d);
  ASSERT_TRUE(inside && inside->returns.three_year && inside->returns.five_year);
  EXPECT_TRUE(inside->split_adjusted);
  EXPECT_EQ(inside->returns.three_year->round_dp(2), dec("10"));
  EXPECT_EQ(inside->returns.five_year->round_dp(2), dec("10"));
}

// Candles read across a split: the whole bar is in the newest shares where its close is, a
// bar the source adjusted stays as given, and every close is the one `adjust` gives.
TEST(SplitAdjust, WholeBarsAreDividedWhereTheirCloseIs) {
  // The first two bars have no adjusted close and the third has one, so a single call meets a bar
  // to divide, the split day's own bar and one the source adjusted.
  std::vector<PriceBar> bars = bars_of(
      {{2026y / 3 / 18d, "830.55"}, {2026y / 3 / 19d, "274.25"}, {2026y / 3 / 20d, "272.47", "272.47"}});
  bars[0].open = dec("822");
  bars[0].high = dec("840");
  bars[0].low = dec("819");
  bars[0].volume = 1000;
  bars[1].open = bars[1].high = bars[1].low = dec("274.25");
  bars[1].volume = 3100;
  const Splits splits{{2026y / 3 / 19d, dec("3")}};

  const AdjustedBars adjusted = adjust_bars(bars, splits);
  const std::vector<PriceBar>& out = adjusted.bars;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(adjusted.divided, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(texts({out[0].open, out[0].high, out[0].low, out[0].close}),
            (std::vector<std::string>{"274", "280", "273", "276.85"}));
  // Volume goes the other way from price, 1000 × 3, so price times volume stays what was traded.
  EXPECT_EQ(out[0].volume, 3000) << "three shares now for each one traded then";
  EXPECT_EQ(out[1].close, bars[1].close);
  EXPECT_EQ(out[1].volume, 3100);
  EXPECT_EQ(out[2].close, bars[2].close);
  EXPECT_EQ(out[2].adjclose, bars[2].adjclose);

  // Both functions must agree bar by bar, or candles and a line of closes over the same days would
  // part at the split.
  const Prices prices = adjust(bars, splits);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].close, prices.close[i]) << i;
    EXPECT_EQ(out[i].price(), prices.price[i]) << i;
  }
  // With no splits the closes come back unchanged, and the flags still have one entry per bar.
  EXPECT_EQ(adjust_bars(bars, {}).bars[0].close, bars[0].close);
  EXPECT_EQ(adjust_bars(bars, {}).divided, std::vector<bool>(3, false));
}

}  // namespace
}  // namespace vek::core::split_adjust
