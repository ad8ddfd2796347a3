// One name, one window: every view that offers "1M", "YTD", "1Y" and the rest starts it on
// the same day, counted back from today, whatever day of the week today is, however old the
// last close, across a leap day.

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/tools/perf_range.h"
#include "app/logic/kit/charts/frame.h"
#include "app/logic/pages/chart/chart_calendar_overlay.h"
#include "app/logic/pages/overview_grid/performance_widget.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/pages/performance/widgets/computations.h"
#include "app/logic/pages/security/price_chart.h"
#include "app/logic/pages/security/tiles.h"
#include "app/logic/pages/tags/modules/price_chart.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/services/workers/snapshot/gains.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/logic/window/performance/metrics_panel.h"
#include "core/chart/time_range.h"
#include "core/perf_widgets.h"
#include "core/perf_window.h"
#include "core/returns.h"
#include "core/split_adjust.h"
#include "core/tests/time_helpers.h"

namespace vek::app {
namespace {

using core::Date;
using core::time_testing::ymd;
using K = core::TimeRange::Kind;

Date day_of_seconds(int64_t seconds) { return core::utc_date(core::Instant(std::chrono::seconds(seconds))); }

// Each view's first day for `label` as of `today`, by the view's own name of the range;
// views that do not offer the label are left out.
std::vector<std::pair<std::string, std::optional<Date>>> first_days(std::string_view label, Date today) {
  std::vector<std::pair<std::string, std::optional<Date>>> out;
  const core::Instant now{std::chrono::sys_days(today) + std::chrono::hours(12)};
  const std::optional<core::TimeRange> range = core::time_range::parse_label(label);
  if (!range) return out;
  out.emplace_back("first_day", core::time_range::first_day(*range, today));
  const auto start = core::time_range::start_time(*range, now);
  out.emplace_back("Performance page",
                   start ? std::optional(day_of_seconds(static_cast<int64_t>(*start))) : std::nullopt);
  out.emplace_back("chart page", date_range_inputs::range_start_date(*range, today).first);

  const auto agent_range = agent::tools::parse_range(agent::tools::RangeParam{std::string(label), {}, {}});
  if (agent_range) {
    const auto w = agent::tools::window_of(*agent_range, now);
    out.emplace_back("agent get_performance",
                     w.start ? std::optional(day_of_seconds(*w.start)) : std::nullopt);
  }
  for (const auto& option : transactions::kRangeOptions)
    if (option.label == label && option.range) {
      const auto s = core::time_range::start_time(core::TimeRange{*option.range}, now);
      out.emplace_back("Transactions filter",
                       s ? std::optional(day_of_seconds(static_cast<int64_t>(*s))) : std::nullopt);
    }
  for (const auto& button : overview_grid::performance_range_buttons())
    if (button.label == label)
      out.emplace_back("Overview performance widget", core::time_range::first_day(button.range, today));
  if (const auto timeframe = performance::widgets::timeframe_of_label(label))
    out.emplace_back("Performance widgets", performance::widgets::window_start_date(*timeframe, now));
  for (const chart_calendar_overlay::QuickRange q : chart_calendar_overlay::kQuickRanges)
    if (chart_calendar_overlay::quick_range_label(q) == label)
      out.emplace_back("chart calendar's quick range",
                       chart_calendar_overlay::quick_range_dates(q, today, {}).first);
  for (const tags::TagChartRange r : tags::kTagChartRanges)
    if (tags::range_label(r) == label) out.emplace_back("tag chart", tags::range_start(r, today));
  for (const security::PriceChartRange r : security::kPriceChartRanges)
    if (security::price_range_label(r) == label) {
      const auto cutoff = security::range_cutoff(r, today);
      out.emplace_back("security price chart",
                       cutoff ? std::optional(day_of_seconds(*cutoff)) : std::nullopt);
    }
  const core::returns::PeriodStarts starts = core::returns::period_starts(today);
  if (label == "YTD") out.emplace_back("security return tiles", starts.ytd);
  if (label == "1Y") out.emplace_back("security return tiles", starts.one_year);
  if (label == "3Y") out.emplace_back("security return tiles", starts.three_year);
  if (label == "5Y") out.emplace_back("security return tiles", starts.five_year);
  return out;
}

TEST(TrailingWindow, EveryViewStartsANameOnTheSameDay) {
  const core::time_testing::ZoneForTest utc("UTC");
  struct Case {
    const char* label;
    Date today;
    std::optional<Date> first;
  };
  const Case cases[] = {
      // A Sunday: a year back is a Saturday, the window still starts on it.
      {"1Y", ymd(2026, 1, 4), ymd(2025, 1, 4)},
      {"1M", ymd(2026, 1, 4), ymd(2025, 12, 4)},
      {"YTD", ymd(2026, 1, 4), ymd(2026, 1, 1)},
      {"5D", ymd(2026, 1, 4), ymd(2025, 12, 30)},
      {"1D", ymd(2026, 1, 4), ymd(2026, 1, 3)},
      // Long after the seeded last close of 30 June 2026: still back from today.
      {"1Y", ymd(2027, 1, 3), ymd(2026, 1, 3)},
      {"6M", ymd(2027, 1, 3), ymd(2026, 7, 3)},
      {"YTD", ymd(2027, 1, 3), ymd(2027, 1, 1)},
      // Leap days: months held to the month's end; a year is twelve months, not 365 days.
      {"1Y", ymd(2024, 2, 29), ymd(2023, 2, 28)},
      {"3Y", ymd(2024, 2, 29), ymd(2021, 2, 28)},
      {"5Y", ymd(2024, 2, 29), ymd(2019, 2, 28)},
      {"1M", ymd(2024, 3, 31), ymd(2024, 2, 29)},
      {"3M", ymd(2024, 5, 29), ymd(2024, 2, 29)},
      {"1Y", ymd(2024, 3, 1), ymd(2023, 3, 1)},
      {"1Y", ymd(2025, 2, 28), ymd(2024, 2, 28)},
      {"MAX", ymd(2026, 1, 4), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto doors = first_days(c.label, c.today);
    ASSERT_GE(doors.size(), 4u) << c.label;
    for (const auto& [door, first] : doors)
      EXPECT_EQ(first, c.first) << c.label << " on " << core::format_date(c.today) << " in the " << door;
  }
}

core::PriceBar close_on(Date day, const char* close) {
  core::PriceBar b;
  b.ts = core::Instant(std::chrono::sys_days(day) + std::chrono::hours(21));
  b.close = core::Decimal::parse(close).value();
  return b;
}

// The return tiles read the windows that end today: a year back from a Saturday opens on the
// Friday's close, the last close stands for today however old, and a window no close has
// reached since it began has no return rather than 0 %.
TEST(TrailingWindow, PriceReturnsRunBackFromTodayOverAStaleLastClose) {
  const std::vector<core::PriceBar> bars = {
      close_on(ymd(2024, 12, 31), "80"), close_on(ymd(2025, 12, 31), "90"), close_on(ymd(2026, 1, 2), "100"),
      close_on(ymd(2026, 1, 5), "104"),  close_on(ymd(2026, 6, 30), "120"),
  };
  struct Case {
    Date today;
    Date to;
    std::optional<const char*> ytd, one_year;
  };
  const Case cases[] = {
      {ymd(2026, 6, 30), ymd(2026, 6, 30), "33.33", "50"},      // YTD from 31 Dec (90), 1Y from 31 Dec 2024
      {ymd(2027, 1, 3), ymd(2026, 6, 30), std::nullopt, "20"},  // 1Y from Sat 3 Jan 2026: Friday's 100
      {ymd(2027, 1, 5), ymd(2026, 6, 30), std::nullopt, "15.38"},       // from Mon 5 Jan 2026: 104
      {ymd(2027, 7, 1), ymd(2026, 6, 30), std::nullopt, std::nullopt},  // no close in the year
  };
  for (const Case& c : cases) {
    const auto r = core::split_adjust::price_returns(bars, {}, c.today);
    ASSERT_TRUE(r) << core::format_date(c.today);
    EXPECT_EQ(r->to, c.to) << core::format_date(c.today);
    const auto text = [](const std::optional<core::Decimal>& d) {
      return d ? std::optional(d->round_dp(2).normalize().to_string()) : std::nullopt;
    };
    const auto want = [](std::optional<const char*> s) {
      return s ? std::optional(std::string(*s)) : std::nullopt;
    };
    EXPECT_EQ(text(r->returns.ytd), want(c.ytd)) << core::format_date(c.today);
    EXPECT_EQ(text(r->returns.one_year), want(c.one_year)) << core::format_date(c.today);
  }
}

// A held security's trailing return on the Performance page (its figures, its chart, its
// movers) and the agent's opens where its price tile does: at the close standing on the
// range's first day, a Friday's for a Saturday, the year before's last for YTD. The history
// holds no dividend or trade here, so every door gives the one figure.
TEST(TrailingWindow, AHoldingsReturnOpensAtTheCloseItsPriceTileOpensAt) {
  const core::time_testing::ZoneForTest utc("UTC");
  const std::vector<core::PriceBar> bars = {
      close_on(ymd(2021, 7, 2), "50"),   close_on(ymd(2024, 1, 3), "75"),  close_on(ymd(2025, 12, 31), "90"),
      close_on(ymd(2026, 1, 2), "100"),  close_on(ymd(2026, 1, 5), "104"), close_on(ymd(2026, 3, 2), "110"),
      close_on(ymd(2026, 6, 30), "120"),
  };
  core::DatedSeries closes;
  std::vector<charts::Point> chart;
  core::perf_widgets::MoverInput held{"HELD", {}, 10, core::Currency::USD};
  for (const core::PriceBar& b : bars) {
    const int64_t t = std::chrono::duration_cast<std::chrono::seconds>(b.ts.time_since_epoch()).count();
    closes.push_back({t, b.close.to_double()});
    chart.push_back({static_cast<double>(t), b.close.to_double()});
    held.series.push_back({t, b.close.to_double()});
  }
  const core::performance::ScopeSeries whole{closes, closes};
  struct Case {
    K range;
    Date today;
    Date opens;  // the day of the close the figures start from
  };
  const Case cases[] = {
      {K::Year1, ymd(2027, 1, 3), ymd(2026, 1, 2)},   // a Saturday: the Friday's close
      {K::Year1, ymd(2027, 1, 5), ymd(2026, 1, 5)},   // a trading day: its own close
      {K::Ytd, ymd(2026, 6, 30), ymd(2025, 12, 31)},  // the year before's last
      {K::Month6, ymd(2026, 7, 4), ymd(2026, 1, 2)},  // 4 January, a Sunday
      {K::Year3, ymd(2027, 1, 3), ymd(2024, 1, 3)},   // a Wednesday
      {K::Year5, ymd(2026, 7, 4), ymd(2021, 7, 2)},   // 4 July, a Sunday
  };
  for (const Case& c : cases) {
    const std::string at = std::string(core::time_range::name(c.range)) + " on " + core::format_date(c.today);
    const core::Instant now{std::chrono::sys_days(c.today) + std::chrono::hours(12)};
    const core::TimeRange range{c.range};
    const auto w =
        core::performance::window_metrics(whole, std::nullopt, range, now, core::Currency::USD, {}, {});
    ASSERT_FALSE(w.growth.empty()) << at;
    EXPECT_EQ(day_of_seconds(w.growth.front().time), c.opens) << at;
    ASSERT_TRUE(w.metrics.total_return) << at;
    const double page = *w.metrics.total_return * 100;

    const auto tiles = core::split_adjust::price_returns(bars, {}, c.today);
    ASSERT_TRUE(tiles) << at;
    const std::optional<core::Decimal>& tile = c.range == K::Ytd     ? tiles->returns.ytd
                                               : c.range == K::Year1 ? tiles->returns.one_year
                                               : c.range == K::Year3 ? tiles->returns.three_year
                                               : c.range == K::Year5 ? tiles->returns.five_year
                                                                     : std::nullopt;
    if (c.range != K::Month6) {
      ASSERT_TRUE(tile) << at;
      EXPECT_NEAR(page, tile->to_double(), 1e-9) << at;
    }
    std::atomic<uint64_t> ids{0};
    const auto frame = charts::frame::frame_for_range(chart, range, true, 4, ids, now);
    ASSERT_TRUE(frame.points && !frame.points->empty()) << at;
    EXPECT_EQ(day_of_seconds(static_cast<int64_t>(frame.points->front().x)), c.opens) << at;
    EXPECT_NEAR(frame.points->back().y, page, 1e-9) << at;

    const std::optional<double> open = core::time_range::opens_before(range, now);
    const auto start = core::time_range::start_time(range, now);
    const auto movers = core::perf_widgets::window_movers(
        std::span(&held, 1), start ? std::optional(static_cast<int64_t>(*start)) : std::nullopt,
        open ? std::optional(static_cast<int64_t>(*open)) : std::nullopt);
    ASSERT_EQ(movers.size(), 1u) << at;
    EXPECT_NEAR(movers[0].window_return * 100, page, 1e-9) << at;
  }
  // A history that begins inside the window opens at its first point, as before.
  const core::DatedSeries late(closes.begin() + 4, closes.end());
  const core::Instant now{std::chrono::sys_days(ymd(2027, 1, 3)) + std::chrono::hours(12)};
  const auto w = core::performance::window_metrics({late, late}, std::nullopt, core::TimeRange{K::Year1}, now,
                                                   core::Currency::USD, {}, {});
  ASSERT_FALSE(w.growth.empty());
  EXPECT_EQ(day_of_seconds(w.growth.front().time), ymd(2026, 1, 5));
}

// The income of the trailing year, the Performance page's "Trailing 12M" tile and the
// Overview's Annual Income, counts the days its 1Y chip spans: across a leap day a year back
// from 1 March is 1 March, not 365 days back on the 2nd.
TEST(TrailingWindow, TheTrailingYearOfIncomeIsTheYearOneYSpans) {
  const core::time_testing::ZoneForTest utc("UTC");
  const Date today = ymd(2024, 3, 1);
  const core::Instant now{std::chrono::sys_days(today) + std::chrono::hours(12)};
  struct Paid {
    Date on;
    const char* amount;
  };
  const Paid paid[] = {{ymd(2023, 2, 28), "7"}, {ymd(2023, 3, 1), "5"}, {ymd(2024, 2, 29), "1"}};
  std::vector<state::TransactionRow> rows;
  std::vector<core::Transaction> ledger;
  for (const Paid& p : paid) {
    state::TransactionRow& r = rows.emplace_back();
    r.account_id = "a1";
    r.kind = core::TransactionKind::Dividend;
    r.trade_date = p.on;
    r.amount_in_base = core::Decimal::parse(p.amount).value();
    core::Transaction& t = ledger.emplace_back();
    t.kind = core::TransactionKind::Dividend;
    t.trade_date = p.on;
    t.amount = core::Money{-core::Decimal::parse(p.amount).value(), core::Currency::USD};
  }
  const auto year =
      performance::widgets::compute_dividends(rows, {}, performance::widgets::WidgetTimeframe::Year1, now);
  EXPECT_EQ(year.window_total, core::Decimal(6));
  EXPECT_EQ(year.trailing_12m_total, year.window_total);
  const auto ytd =
      performance::widgets::compute_dividends(rows, {}, performance::widgets::WidgetTimeframe::Ytd, now);
  EXPECT_EQ(ytd.trailing_12m_total, core::Decimal(6)) << "whichever chip is on";

  const services::snapshot::AnnualIncome income =
      services::snapshot::annual_income(ledger, core::FxRates{}, core::Currency::USD, today);
  EXPECT_EQ(income.from, ymd(2023, 3, 1));
  EXPECT_EQ(income.income, core::Decimal(6));
}

namespace stale_window {

// Weekday points from `from` to `to`, two days up and one down.
core::DatedSeries weekdays(Date from, Date to) {
  core::DatedSeries out;
  double v = 100;
  for (auto d = std::chrono::sys_days(from); d <= std::chrono::sys_days(to); d += std::chrono::days(1)) {
    const std::chrono::weekday wd{d};
    if (wd == std::chrono::Saturday || wd == std::chrono::Sunday) continue;
    out.push_back({core::utc_midnight(Date(d)), v});
    v *= out.size() % 3 == 0 ? 0.998 : 1.0025;
  }
  return out;
}

// Prices that stopped 187 days ago: every range of set length still carries the last value
// to today and says since when, but a range that begins after the prices stopped priced
// nothing: its returns are unknown, never 0 %, as a security's return tile leaves them.
TEST(TrailingWindow, PricesThatStoppedCarryForwardToTheRangesEndAndSaySince) {
  const core::DatedSeries stored = weekdays(ymd(2024, 1, 2), ymd(2026, 6, 30));
  const core::performance::ScopeSeries whole{stored, stored};
  const core::Instant now{std::chrono::sys_days(ymd(2027, 1, 3)) + std::chrono::hours(12)};
  const auto today = static_cast<double>(core::utc_midnight(ymd(2027, 1, 3)));
  const auto last = static_cast<double>(stored.back().time);
  struct Case {
    K range;
    bool carried;
    bool unpriced;  // opens at the last stored point, from before the range's first day
  };
  const Case cases[] = {
      {K::Month1, true, true}, {K::Month3, true, true}, {K::Month6, true, true}, {K::Ytd, true, true},
      {K::Year1, true, false}, {K::Year3, true, false}, {K::All, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::time_range::name(c.range)));
    const core::TimeRange range{c.range};
    const auto w =
        core::performance::window_metrics(whole, std::nullopt, range, now, core::Currency::USD, {}, {});
    const auto& m = w.metrics;
    ASSERT_GE(w.growth.size(), 2u) << "a range that begins after the prices stopped still has its line";
    ASSERT_TRUE(m.end_time && m.end_value);
    EXPECT_EQ(m.stale_from.has_value(), c.carried);
    EXPECT_EQ(core::performance::window_priced(stored, std::nullopt, range, now), !c.unpriced);
    if (c.carried) {
      EXPECT_EQ(*m.stale_from, last);
      EXPECT_EQ(*m.end_time, today);
      EXPECT_EQ(w.growth.back().value, stored.back().value);
      EXPECT_EQ(w.value.back().time, w.growth.back().time);
    } else {
      EXPECT_EQ(*m.end_time, last) << "MAX ends where the history does";
    }
    const auto shown = core::performance::range_return(whole.growth, std::nullopt, range, now);
    EXPECT_EQ(shown, m.total_return) << "the range's return the other views read is the window's";
    if (c.unpriced) {
      EXPECT_EQ(*m.start_time, last) << "opens at the value standing on the range's first day";
      EXPECT_FALSE(m.total_return) << "unknown, not 0 %";
      EXPECT_FALSE(m.annualized);
      EXPECT_FALSE(m.max_drawdown);
      EXPECT_FALSE(m.volatility);
      EXPECT_FALSE(m.period_change) << "two values standing since the last price: no change known";
      EXPECT_FALSE(core::performance::line_change(m, core::Currency::USD));
      EXPECT_EQ(app::performance::signed_percent_text(m.total_return), "\u2014");
      EXPECT_EQ(overview_grid::widgets::stat_tile_value(
                    overview_grid::widgets::StatTile::Period,
                    overview_grid::stat_tile_figure(overview_grid::widgets::StatTile::Period, m))
                    .text,
                "\u2014");
    } else {
      EXPECT_TRUE(m.total_return);
      EXPECT_TRUE(m.period_change);
    }
  }
  // 1Y: the year's return over the year, not half a year's scaled up to one.
  const auto year = core::performance::window_metrics(whole, std::nullopt, core::TimeRange{K::Year1}, now,
                                                      core::Currency::USD, {}, {});
  ASSERT_TRUE(year.metrics.annualized && year.metrics.total_return);
  EXPECT_NEAR(*year.metrics.annualized, *year.metrics.total_return, 0.002);
}

// The edges of a trailing return that cannot be known, for the window's growth and for a
// security's price tiles alike: none where the prices stop before the range, none from a
// single price, and none for a security's window that starts before its first bar.
TEST(TrailingWindow, AReturnThatCannotBeKnownIsNone) {
  const core::Instant now{std::chrono::sys_days(ymd(2027, 1, 4)) + std::chrono::hours(12)};
  const core::DatedSeries fresh = weekdays(ymd(2024, 1, 2), ymd(2027, 1, 4));
  const core::DatedSeries stale = weekdays(ymd(2024, 1, 2), ymd(2026, 9, 30));
  const core::DatedSeries young = weekdays(ymd(2026, 10, 1), ymd(2027, 1, 4));
  const core::DatedSeries one_fresh{fresh.back()};
  const core::DatedSeries one_stale{stale.back()};
  struct Case {
    const char* name;
    const core::DatedSeries& series;
    K range;
    bool known;
  };
  const Case cases[] = {
      {"fresh 6M", fresh, K::Month6, true},
      {"stale for three months, 1M", stale, K::Month1, false},
      {"stale for three months, 3M", stale, K::Month3, false},
      {"stale for three months, 6M", stale, K::Month6, true},  // its first months were priced
      {"stale for three months, YTD", stale, K::Ytd, false},
      {"stale for three months, 1Y", stale, K::Year1, true},
      {"one bar today, 6M", one_fresh, K::Month6, false},
      {"one bar months ago, 6M", one_stale, K::Month6, false},  // its copy carried to today is no price
      {"one bar months ago, 1M", one_stale, K::Month1, false},
      {"a history younger than 6M", young, K::Month6, true},  // counts from its first day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        core::performance::range_return(c.series, std::nullopt, core::TimeRange{c.range}, now).has_value(),
        c.known);
  }
  // A security's tiles: from the close standing on a window's first day, else none.
  const auto prices = [](const core::DatedSeries& s) {
    std::vector<core::returns::PricePoint> out;
    for (const core::DatedPoint& p : s)
      out.push_back({core::Date(std::chrono::floor<std::chrono::days>(
                         std::chrono::sys_seconds(std::chrono::seconds(p.time)))),
                     *core::Decimal::from_double_exact(p.value)});
    return out;
  };
  const core::Date today = ymd(2027, 1, 4);
  const auto stale_tiles = core::returns::period_returns(prices(stale), today);
  EXPECT_FALSE(stale_tiles.ytd) << "no close after the year began";
  EXPECT_TRUE(stale_tiles.one_year);
  const auto young_tiles = core::returns::period_returns(prices(young), today);
  EXPECT_FALSE(young_tiles.one_year) << "no close on the window's first day";
  EXPECT_EQ(core::returns::period_returns(prices(one_fresh), today), core::PeriodReturns{});
  for (const auto& r : {stale_tiles.ytd, young_tiles.one_year})
    EXPECT_EQ(security::return_tile_text(r).text, "\u2014");
}

// Fresh prices carry nothing, over a weekend too, and keep their rates; a history younger
// than the 1Y it is asked for runs its rate over the days it has.
TEST(TrailingWindow, FreshPricesCarryNothing) {
  const core::DatedSeries stored = weekdays(ymd(2024, 1, 2), ymd(2026, 12, 31));
  const core::performance::ScopeSeries whole{stored, stored};
  const core::Instant now{std::chrono::sys_days(ymd(2027, 1, 3)) + std::chrono::hours(12)};  // a Sunday
  const core::DatedSeries young(stored.end() - 150, stored.end());
  struct Case {
    const char* name;
    const core::DatedSeries& series;
    K range;
  };
  const Case cases[] = {
      {"6M", stored, K::Month6},
      {"1Y", stored, K::Year1},
      {"3Y", stored, K::Year3},
      {"MAX", stored, K::All},
      {"1Y of 150 days", young, K::Year1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::performance::RiskSettings risk;
    const auto w = core::performance::window_metrics(
        {c.series, c.series}, std::nullopt, core::TimeRange{c.range}, now, core::Currency::USD, risk, {});
    EXPECT_FALSE(w.metrics.stale_from) << "a weekend is no staleness";
    EXPECT_EQ(*w.metrics.end_time, static_cast<double>(stored.back().time));
    ASSERT_TRUE(w.metrics.annualized && w.metrics.start_time);
    const double days = std::round((*w.metrics.end_time - *w.metrics.start_time) / 86400);
    EXPECT_NEAR(*w.metrics.annualized, std::pow(1 + *w.metrics.total_return, 365.25 / days) - 1, 1e-12);
    EXPECT_TRUE(w.metrics.sortino);
  }
}

}  // namespace stale_window

}  // namespace
}  // namespace vek::app
