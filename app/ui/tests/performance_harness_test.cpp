// The performance figures in the real window on the seeded portfolio: once start-up has
// applied its snapshot and filled the history cache, the whole portfolio over all history
// ends at the value (securities and the cash the accounts' rows leave) and time-weighted
// return the generator's own figures give, and a benchmark configured with blanks and in
// lower case still draws its line.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/series.h"
#include "app/tests/vek_harness.h"
#include "bench/support/portfolio.h"
#include "core/ledger_cash.h"
#include "core/theme/theme.h"
#include "data/history/value_series.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"

namespace vek::app::testing {
namespace {

// A year of weekday closes for the benchmark, up to the seeded portfolio's last day.
std::vector<core::PriceBar> benchmark_bars(core::Date last_day) {
  std::vector<core::PriceBar> bars;
  const std::chrono::sys_days end(last_day);
  for (int i = 365; i >= 0; --i) {
    const std::chrono::sys_days d = end - std::chrono::days(i);
    const std::chrono::weekday wd(d);
    if (wd == std::chrono::Saturday || wd == std::chrono::Sunday) continue;
    core::PriceBar b;
    b.security_id = data::repo::benchmark_series_id("spy");
    b.ts = core::Instant(d.time_since_epoch());
    b.close = b.open = b.high = b.low = core::Decimal(400 + i % 17);
    b.source = "test";
    bars.push_back(b);
  }
  return bars;
}

// The cash the generator's accounts hold on `day`, in US dollars at that day's rates: none
// of them states a balance or records a deposit, so each holds what its own rows leave.
double ledger_cash_in_usd(const bench::Portfolio& p, core::Date day) {
  const core::FxRates fx = p.fx_rates();
  const core::ledger_cash::LedgerCash held =
      core::ledger_cash::ledger_cash(p.accounts, p.holdings, p.transactions, p.security_map());
  double sum = 0;
  for (const core::Account& a : held.accounts) {
    if (held.outside.accounts.count(a.id.str()) || !a.cash_balance.is_positive()) continue;
    const std::optional<core::Decimal> rate = fx.cross_rate_on(a.cash_currency, core::Currency::USD, day);
    EXPECT_TRUE(rate) << "a rate for " << a.id.str();
    if (rate) sum += a.cash_balance.checked_mul(*rate).value_or(core::Decimal()).to_double();
  }
  return sum;
}

TEST(PerformanceEndToEnd, TheSeededPortfolioGivesTheGeneratorsValueAndReturn) {
  const bench::Portfolio p = bench::generate(bench::Size::S);
  const data::history::TwrSeries expected =
      data::history::total_twr_series(p.holdings, p.transactions, p.security_map(),
                                      core::valuation::series_map(p.bars), p.fx_rates(), core::Currency::USD);
  ASSERT_GE(expected.return_points.size(), 2u);
  core::Date first_trade = p.transactions.front().trade_date;
  for (const core::Transaction& t : p.transactions) first_trade = std::min(first_trade, t.trade_date);
  const double first_second = double(std::chrono::sys_days(first_trade).time_since_epoch().count()) * 86400;
  double first_index = 0;
  for (const data::history::SeriesPoint& pt : expected.return_points)
    if (pt.x >= first_second) {
      first_index = pt.y;
      break;
    }
  const double expected_twr = expected.return_points.back().y / first_index - 1;
  const double last_second = expected.value_points.back().x;
  const core::Date last_point_day{std::chrono::sys_days(std::chrono::days(int64_t(last_second) / 86400))};
  const double cash = ledger_cash_in_usd(p, last_point_day);
  ASSERT_GT(cash, 0) << "the sales and dividends leave cash";
  const double expected_value = expected.value_points.back().y + cash;

  Harness harness(HarnessOptions{.seed = Seed::S, .user_toml = "[charts]\nbenchmark_symbol = \" spy \"\n"});
  ASSERT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    core::Security row;
    row.id = data::repo::benchmark_series_id("spy");
    row.ticker = "SPY";
    row.name = "SPY";
    row.security_type = core::SecurityType::Etf;
    ASSERT_TRUE(data::repo::upsert_security(repo, row));
    ASSERT_TRUE(data::repo::store_bars(repo, benchmark_bars(p.last_day)));
  }));

  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] {
      const auto& snap = s.portfolio.portfolio_snapshot.get_untracked();
      return !snap.series.empty() && s.history.series_version.get_untracked() == snap.series_fingerprint;
    })) << "the snapshot's series reach the cache";
    const state::PortfolioSnapshot snap = s.portfolio.portfolio_snapshot.get_untracked();
    const performance::CacheHandle history{s.history.series.get_untracked()};
    const performance::FirstActivityDates first =
        performance::first_activity_dates(snap.transaction_rows, state::outside_money_of(snap));
    const core::theme::Theme theme = core::theme::built_in_default();

    performance::ReportOptions all;
    all.range = {core::TimeRange::Kind::All};
    const performance::PerformanceReport value =
        performance::compute_report(snap, history, all, first, theme, core::now_utc());
    ASSERT_TRUE(value.metrics.end_value && value.metrics.total_return);
    EXPECT_NEAR(*value.metrics.end_value, expected_value, 0.005) << "in whole cents";
    // The time-weighted return is the investments' growth: idle cash earns nothing and is
    // left out, so it stays the securities' own return.
    EXPECT_NEAR(*value.metrics.total_return, expected_twr, 1e-9);
    ASSERT_FALSE(value.series.empty());
    EXPECT_EQ(value.series[0].label, "Portfolio");

    performance::ReportOptions with_benchmark = all;
    with_benchmark.show_benchmark = true;
    const performance::PerformanceReport growth =
        performance::compute_report(snap, history, with_benchmark, first, theme, core::now_utc());
    ASSERT_EQ(growth.series.size(), 2u) << "the portfolio and the benchmark";
    EXPECT_EQ(growth.series[1].label, snap.benchmark_symbol);
    EXPECT_EQ(growth.series[1].style, charts::SeriesStyle::Dashed);
    EXPECT_TRUE(growth.metrics.alpha);

    const performance::OverviewWindowSummary summary = performance::overview_window_summary(
        snap, history, snap.transaction_rows, all, theme, core::now_utc());
    EXPECT_EQ(summary.metrics.end_value, value.metrics.end_value);
    EXPECT_TRUE(summary.flows_computed);
    EXPECT_TRUE(summary.metrics.market_gain);
  });
  ASSERT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
