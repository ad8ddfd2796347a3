// A security whose stored bars run across a split as traded: the page's tiles, the drawer's
// tiles, both price charts and their note read the prices one way.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/price_chart.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/split_adjust.h"
#include "reactive/reactive.h"

namespace vek::app::security {
namespace {

using core::dec;
using namespace std::chrono;

core::Date ymd(int y, unsigned m, unsigned d) { return core::Date{year{y}, month{m}, day{d}}; }

// Stamped 21:00 UTC, so the bar's UTC date stays the date given. Without an adjclose the bar
// carries only its traded close, the case where the code under test has to apply the split itself.
core::PriceBar bar(core::Date d, const char* close, const char* adjclose = nullptr) {
  core::PriceBar b;
  b.security_id = core::SecurityId("sec-XANP");
  b.ts = core::Instant(sys_days(d) + hours(21));
  b.close = dec(close);
  if (adjclose) b.adjclose = dec(adjclose);
  return b;
}

// 3:1 on 19 March 2026, the closes before it in the shares of their day.
std::vector<core::PriceBar> as_traded() {
  // Divided by three, the closes before the split become 200, 230 and 276.85, in line with the
  // 274.25 of the split day.
  return {bar(ymd(2025, 6, 30), "600"),    bar(ymd(2025, 12, 31), "690"), bar(ymd(2026, 3, 18), "830.55"),
          bar(ymd(2026, 3, 19), "274.25"), bar(ymd(2026, 6, 1), "270"),   bar(ymd(2026, 6, 30), "277.3")};
}
// The date is the first day priced in the new shares: the close of 18 March is divided, that of 19
// March is not.
const core::split_adjust::Splits kSplits{{ymd(2026, 3, 19), dec("3")}};

// The largest move from one drawn close to the next, as a ratio.
double largest_step(const charts::ChartSpec& spec) {
  // Each pair is taken both ways, so a fall counts like a rise and the result is never below 1. A
  // series of one point or none also gives 1, so a bound on this value alone does not prove
  // anything was drawn.
  double most = 1;
  const auto& points = *spec.series.at(0).points;
  for (size_t i = 1; i < points.size(); ++i)
    most = std::max({most, points[i - 1].y / points[i].y, points[i].y / points[i - 1].y});
  return most;
}

class SplitAdjustedPrices : public testing::UiContextTest {};

TEST_F(SplitAdjustedPrices, TilesDrawerAndChartsReadTheClosesAcrossTheSplit) {
  const core::Date today = ymd(2026, 6, 30);
  const auto expected = core::split_adjust::price_returns(as_traded(), kSplits, today);
  ASSERT_TRUE(expected && expected->returns.ytd);
  // 277.3 / (690 / 3) − 1 = 20.57 %. Left undivided, the 690 would give a loss of about 60 %.
  EXPECT_EQ(expected->returns.ytd->round_dp(2).to_string(), "20.57");

  auto research = std::make_shared<state::SecurityResearch>();
  research->symbol = "XANP";
  research->prices = as_traded();
  research->splits = kSplits;
  // The benchmark has no split; only the security's returns are compared below.
  research->benchmark_prices = {bar(ymd(2025, 12, 31), "500"), bar(ymd(2026, 6, 30), "550")};
  const PeriodReturnsInput page = period_returns_input(research.get(), std::nullopt, today);
  const auto* tiles = std::get_if<PeriodReturnsReady>(&page);
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->security, expected->returns);
  EXPECT_EQ(tiles->as_of, ymd(2026, 6, 30));

  state::PositionDetail held;
  held.security_id = "sec-XANP";
  held.ticker = "XANP";
  held.bars = as_traded();
  held.splits = kSplits;
  const auto drawer = trailing_returns_key(held, today);
  ASSERT_TRUE(drawer);
  // The whole result is compared, not just the year to date, so the drawer must also agree on
  // whether it adjusted.
  EXPECT_EQ(*drawer, *expected);

  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    PriceChartInputs in;
    in.detail = reactive::create_signal(std::shared_ptr<const state::SecurityResearch>(research));
    in.range = reactive::create_signal(PriceChartRange::Max);
    in.selected = reactive::create_signal(
        std::optional<state::RecentSecurity>(state::RecentSecurity{"XANP", "Xanp", std::nullopt}));
    in.transactions = reactive::create_signal(state::TransactionRows());
    in.security_id = reactive::create_signal(std::optional<std::string>("sec-XANP"));
    in.trade_markers = reactive::create_signal(false);
    in.network_state = reactive::create_signal(uint8_t{0});
    // A fixed day keeps the ranges from moving with the clock of the machine running the test.
    in.today = [today] { return today; };
    SpecSignal spec = reactive::create_signal(std::make_shared<const charts::ChartSpec>());
    NoteSignal note = reactive::create_signal<std::optional<std::string>>(std::nullopt);
    // Called once: the later range changes reach the spec and the note through the signals.
    price_chart_refresh(in, spec, note);
    // The largest adjusted step is 230 to 276.85, about 1.20; undivided, 830.55 to 274.25 would be
    // about 3.03.
    EXPECT_LT(largest_step(*spec.get_untracked()), 1.25) << "no cliff on the page's chart";
    EXPECT_EQ(spec.get_untracked()->series.at(0).points->front().y, 200.0);
    EXPECT_EQ(note.get_untracked(), "Split-adjusted: 3:1 on Mar 19, 2026");
    // A month back from today starts after the split: nothing drawn was divided.
    in.range.set(PriceChartRange::OneMonth);
    EXPECT_EQ(note.get_untracked(), std::nullopt);
    // Back to the full range, or the page's spec would hold only June's closes when the drawer's
    // points are compared with it.
    in.range.set(PriceChartRange::Max);

    auto data = reactive::create_signal(std::optional<state::PositionDetail>(held));
    auto range = reactive::create_signal(PriceChartRange::Max);
    SpecSignal drawer_spec = reactive::create_signal(std::make_shared<const charts::ChartSpec>());
    NoteSignal drawer_note = reactive::create_signal<std::optional<std::string>>(std::nullopt);
    drawer_price_history_refresh(in.network_state, data, drawer_spec, range, drawer_note, in.today);
    // Compares the points themselves, since the two charts build separate specs.
    EXPECT_EQ(*drawer_spec.get_untracked()->series.at(0).points, *spec.get_untracked()->series.at(0).points);
    EXPECT_EQ(drawer_note.get_untracked(), "Split-adjusted: 3:1 on Mar 19, 2026");
  });
  scope.dispose();
}

TEST_F(SplitAdjustedPrices, TheSourcesAdjustedClosesAndRatiosAsWritten) {
  // Bars a source adjusted keep its closes on the chart and its adjusted closes in the returns.
  std::vector<core::PriceBar> adjusted = {bar(ymd(2025, 12, 31), "230", "228"),
                                          bar(ymd(2026, 3, 18), "276.85", "275"),
                                          bar(ymd(2026, 3, 19), "274.25", "274.25")};
  // The split is in the list, yet 230 is not divided again: 276.85 to 274.25 already runs smoothly
  // across it.
  EXPECT_EQ(range_points(adjusted, kSplits, std::nullopt).front().y, 230.0);
  EXPECT_EQ(split_note(adjusted, kSplits, std::nullopt), std::nullopt);
  const auto r = core::split_adjust::price_returns(adjusted, kSplits, ymd(2026, 3, 19));
  ASSERT_TRUE(r && r->returns.ytd);
  // Measured from the plain close of 230 it would be 19.2391, so this figure shows which column
  // was read.
  EXPECT_EQ(r->returns.ytd->round_dp(4).to_string(), "20.2851");  // 274.25 / 228 − 1
  EXPECT_FALSE(r->split_adjusted);

  // Ratios as a person writes them, the two newest of the range.
  const std::vector<core::PriceBar> three = {bar(ymd(2020, 1, 2), "100"), bar(ymd(2020, 1, 3), "50"),
                                             bar(ymd(2022, 1, 3), "75"),  bar(ymd(2022, 1, 4), "50"),
                                             bar(ymd(2024, 1, 2), "5"),   bar(ymd(2024, 1, 3), "50")};
  // Each ratio is new shares per old one, matching the closes: 100 to 50, 75 to 50, and 5 to 50
  // for the reverse split.
  const core::split_adjust::Splits three_splits{
      {ymd(2020, 1, 3), dec("2")}, {ymd(2022, 1, 4), dec("1.5")}, {ymd(2024, 1, 3), dec("0.1")}};
  // The 2:1 of 2020 drops out as the oldest, and the two kept are listed in date order. 1.5 is
  // written in whole numbers as 3:2, and 0.1 as 1:10.
  EXPECT_EQ(split_note(three, three_splits, std::nullopt),
            "Split-adjusted: 3:2 on Jan 4, 2022; 1:10 on Jan 3, 2024");
}

}  // namespace
}  // namespace vek::app::security
