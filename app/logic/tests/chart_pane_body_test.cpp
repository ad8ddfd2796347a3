// The chart pane body over hand-made signals: which series a pane draws, what it asks the
// history queue for, its indicator lines through the shared cache, and the chart
// specification it publishes; and the pane helpers and series operations beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/charts/chart_area.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/pane_body.h"
#include "app/logic/pages/chart/pane_history.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/pages/chart/pane_plot.h"
#include "app/logic/pages/chart/pane_pointer.h"
#include "app/logic/pages/chart/pane_records.h"
#include "app/logic/services/workers/history_worker.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/chart_fixture.h"
#include "app/logic/window/charts/chart_pane.h"
#include "core/perf_window.h"
#include "core/split_adjust.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {
namespace chart_pane_body_test {

using chart_pane::PaneLoadKey;
using core::PaneSubject;
using TK = core::TimeRange::Kind;
constexpr int64_t kDay = 86400;

core::Date ymd(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}
int64_t midnight(core::Date d) { return std::chrono::sys_days(d).time_since_epoch().count() * kDay; }

class FakeScheduler final : public animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds delay, std::function<void()> fn) override {
    pending.emplace_back(delay, std::move(fn));
  }
  bool fire() {
    if (pending.empty()) return false;
    auto fn = std::move(pending.front().second);
    pending.erase(pending.begin());
    fn();
    return true;
  }
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
};

core::Security security(const std::string& ticker) {
  core::Security s;
  s.id = core::SecurityId(ticker);
  s.ticker = ticker;
  s.name = ticker + " Inc.";
  return s;
}

// Daily closes from `first` on, one a day.
state::CachedSeries daily(core::Date first, size_t days, const std::function<double(size_t)>& value,
                          bool with_bars = true) {
  state::CachedSeries c;
  for (size_t i = 0; i < days; ++i) {
    const int64_t t = midnight(first) + static_cast<int64_t>(i) * kDay;
    const double v = value(i);
    c.points.push_back({t, v});
    if (with_bars) c.bars.push_back({t, v, v + 1, v - 1, v, 1000});
  }
  return c;
}

PaneSubject ticker(const std::string& s) { return {PaneSubject::Kind::Ticker, s}; }
state::SeriesKey sec_key(const std::string& id) { return {state::SeriesKind::Security, id}; }

core::IndicatorInstance indicator(core::IndicatorKind kind, std::map<std::string, std::string> params,
                                  core::IndicatorTarget target = core::IndicatorTarget::Main) {
  core::IndicatorInstance i;
  i.kind = kind;
  i.params = std::move(params);
  i.target = target;
  return i;
}

struct Fetch {
  std::vector<std::pair<std::string, std::string>> items;
  core::Instant from;
  core::Instant to;
};

// Today is 2024-06-28, noon UTC.
class PaneBody : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    scope.run([&] { in = chart_pane::make_pane_inputs(0); });
    in.scheduler = scheduler;
    in.clock = clock;
    in.history_generation = generation;
    in.history_fetch = [this](std::vector<std::pair<std::string, std::string>> items, core::Instant from,
                              core::Instant to) {
      fetches.push_back({std::move(items), from, to});
    };
    in.securities.set({security("AAPL"), security("MSFT"), security("SPY")});
  }
  void TearDown() override { scope.dispose(); }

  // One pane with these subjects, the workspace on `range`.
  void show(std::vector<PaneSubject> subjects, core::TimeRange range = {TK::Month1},
            const std::function<void(core::Pane&)>& edit = {}) {
    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId("w1");
    ws.time_range = range;
    core::Pane pane;
    pane.symbols = std::move(subjects);
    if (edit) edit(pane);
    ws.panes.push_back(std::move(pane));
    in.workspace.set(std::move(ws));
  }
  void edit_pane(const std::function<void(core::Pane&)>& edit) {
    in.workspace.update([&](std::optional<core::ChartWorkspace>& ws) { edit(ws->panes[0]); });
  }
  void cache(std::map<state::SeriesKey, state::CachedSeries> map) {
    in.history.set(state::series_cache_of(std::move(map)));
  }
  PaneLoadKey run() {
    key = chart_pane::update_pane_chart(in, key);
    return *key;
  }
  charts::ChartSpec spec() const { return in.spec.get_untracked(); }
  std::vector<chart_pane::LegendRow> legend() const { return in.legend.get_untracked(); }
  std::vector<std::string> requested() const {
    std::vector<std::string> out;
    for (const Fetch& f : fetches)
      for (const auto& [id, label] : f.items) out.push_back(id);
    return out;
  }

  reactive::Scope scope;
  chart_pane::PaneBodyInputs in;
  std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days(ymd(2024, 6, 28)) + std::chrono::hours(12));
  std::shared_ptr<std::atomic<uint64_t>> generation = std::make_shared<std::atomic<uint64_t>>(1);
  std::vector<Fetch> fetches;
  std::optional<PaneLoadKey> key;
};

TEST(PaneSeriesOps, PercentChangeAndWindow) {
  const std::vector<Point> prices{{1, 50}, {2, 55}, {3, 45}};
  const charts::SharedPoints changed = chart_pane::percent_change_points(prices, 50);
  ASSERT_EQ(changed->size(), 3u);
  const std::vector<double> want{0, 10, -10};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*changed)[i].x, prices[i].x);
    EXPECT_NEAR((*changed)[i].y, want[i], 1e-9);
  }
  EXPECT_TRUE(chart_pane::percent_change_points({}, 50)->empty());
  EXPECT_TRUE(std::isinf(chart_pane::percent_change_points(prices, 0)->front().y));

  const std::vector<Point> pts{{5, 1}, {10, 2}, {15, 3}, {20, 4}, {25, 5}};
  struct Case {
    double from, to;
    std::vector<double> times;
  };
  for (const Case& c : std::vector<Case>{{10, 20, {10, 15, 20}},
                                         {21, 24, {}},
                                         {20, 10, {}},
                                         {-100, 100, {5, 10, 15, 20, 25}},
                                         {25, 25, {25}}}) {
    std::vector<double> got;
    const charts::SharedPoints kept = chart_pane::points_in_window(pts, c.from, c.to);
    for (const Point& p : *kept) got.push_back(p.x);
    EXPECT_EQ(got, c.times) << c.from << ".." << c.to;
  }
  EXPECT_EQ(chart_pane::points_in_window(std::vector<Point>{{7, 1}}, 7, 7)->size(), 1u);
  EXPECT_TRUE(chart_pane::points_in_window(std::vector<Point>{{7, 1}}, 8, 9)->empty());
}

TEST(PaneHelpers, StyleColourTextsAndFallbacks) {
  using core::IndicatorKind;
  const theme::Color dodger{0x1E, 0x90, 0xFF, 0xFF};
  struct Case {
    std::optional<std::string> text;
    IndicatorKind kind;
    theme::Color want;
  };
  for (const Case& c : std::vector<Case>{
           {"#1E90FF", IndicatorKind::Sma, dodger},
           {"  ##1e90ff ", IndicatorKind::Sma, dodger},
           {"#1E90F", IndicatorKind::Sma, theme::series_color(1)},
           {"#GG90FF", IndicatorKind::Ema, theme::series_color(2)},
           {std::nullopt, IndicatorKind::Rsi, theme::series_color(6)},
           {std::nullopt, IndicatorKind::BollingerBands, theme::series_color(5)},
           {std::nullopt, IndicatorKind::RollingCorrelation, theme::series_color(12)},
       }) {
    core::IndicatorInstance i = indicator(c.kind, {});
    i.style.color = c.text;
    EXPECT_EQ(chart_pane::style_color(i), c.want) << c.text.value_or("(none)");
  }
}

std::vector<state::SeriesBar> bars_of(const std::vector<double>& closes, int64_t t0 = 0) {
  std::vector<state::SeriesBar> out;
  for (size_t i = 0; i < closes.size(); ++i)
    out.push_back(
        {t0 + static_cast<int64_t>(i) * kDay, closes[i], closes[i] + 1, closes[i] - 1, closes[i], 10});
  return out;
}

TEST(PaneIndicatorSeries, UncomputableInputsGiveOneEmptyLine) {
  using core::IndicatorKind;
  auto sma = indicator(IndicatorKind::Sma, {{"window", "3"}});
  // No bars; a NaN close; a window longer than the bars.
  for (const auto& bars :
       {bars_of({}), bars_of({1, 2, std::numeric_limits<double>::quiet_NaN(), 4, 5}), bars_of({1, 2})}) {
    const auto out = chart_pane::indicator_series(sma, bars, {});
    EXPECT_EQ(out.kind, chart_pane::IndicatorLines::Kind::Single);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_TRUE(out.lines[0]->empty());
  }
  const auto ok = chart_pane::indicator_series(sma, bars_of({1, 2, 3, 4}), {});
  EXPECT_EQ(*ok.lines[0], (charts::PointList{{2.0 * kDay, 2}, {3.0 * kDay, 3}}));
  const auto bb = chart_pane::indicator_series(indicator(IndicatorKind::BollingerBands, {{"window", "2"}}),
                                               bars_of({1, 2, 3}), {});
  EXPECT_EQ(bb.kind, chart_pane::IndicatorLines::Kind::Bands);
  EXPECT_EQ(bb.lines.size(), 3u);
}

TEST(PaneIndicatorSeries, CorrelationReadsTheCompanionAsOfEachBar) {
  auto corr = indicator(core::IndicatorKind::RollingCorrelation, {{"window", "3"}});
  const auto bars = bars_of({1, 3, 2, 5, 4, 6, 8, 7});
  auto times = [](const chart_pane::IndicatorLines& l) {
    std::vector<int64_t> out;
    for (const Point& p : *l.lines[0]) out.push_back(static_cast<int64_t>(p.x) / kDay);
    return out;
  };
  // Every bar covered: the line starts once the window is full (bar 2).
  std::vector<state::DatedPoint> all;
  for (int64_t i = 0; i < 8; ++i) all.push_back({i * kDay, static_cast<double>((i * 7) % 5)});
  EXPECT_EQ(times(chart_pane::indicator_series(corr, bars, all)).front(), 2);
  // A companion starting at bar 3 exactly (as of: at or before counts) and a companion
  // point between bars 2 and 3: both start the line at bar 3 + warm-up.
  const std::vector<state::DatedPoint> late{
      {3 * kDay, 1}, {4 * kDay, 2}, {5 * kDay, 1}, {6 * kDay, 3}, {7 * kDay, 2}};
  EXPECT_EQ(times(chart_pane::indicator_series(corr, bars, late)).front(), 5);
  std::vector<state::DatedPoint> between = late;
  between.front().time = 2 * kDay + 3600;
  EXPECT_EQ(times(chart_pane::indicator_series(corr, bars, between)).front(), 5);
  // No companion point at or before any bar.
  const std::vector<state::DatedPoint> after{{9 * kDay, 1}};
  EXPECT_TRUE(chart_pane::indicator_series(corr, bars, after).lines[0]->empty());
}

TEST_F(PaneBody, HelpersReadThePrimarySeries) {
  show({{PaneSubject::Kind::Tag, "t1"}});
  cache({{sec_key("AAPL"), daily(ymd(1969, 12, 31), 2, [](size_t) { return 1.0; })}});
  EXPECT_TRUE(chart_pane::pane_bar_times(in.workspace, 0, in.history.get_untracked(), {}).empty());
  edit_pane([](core::Pane& p) { p.symbols = {ticker("MSFT")}; });
  EXPECT_TRUE(chart_pane::pane_bar_times(in.workspace, 0, in.history.get_untracked(), {}).empty());
  edit_pane([](core::Pane& p) { p.symbols = {ticker("aapl")}; });
  const auto times =
      chart_pane::pane_bar_times(in.workspace, 0, in.history.get_untracked(), in.securities.get_untracked());
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(times[0], (chart_pane::BarTime{ymd(1969, 12, 31), 0}));
  EXPECT_EQ(chart_pane::pane_ticker(in.workspace, 0), "aapl");
  EXPECT_EQ(chart_pane::pane_ticker(in.workspace, 1), std::nullopt);

  int calls = 0;
  size_t drawn = 0;
  auto changed = [&](size_t, std::vector<core::Drawing> list) {
    ++calls;
    drawn = list.size();
  };
  chart_pane::append_drawing(1, core::Drawing{}, in.workspace, changed);
  EXPECT_EQ(calls, 0);
  chart_pane::append_drawing(0, core::Drawing{}, in.workspace, changed);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(drawn, 1u);
}

TEST_F(PaneBody, CrosshairTickerRunsWhileActive) {
  chart_pane::CrosshairTicker t;
  scope.run([&] {
    t = {scheduler, reactive::create_signal(false), reactive::create_signal(uint32_t{0}),
         reactive::create_signal(false)};
    reactive::create_effect([t] { chart_pane::start_ticker(t); });
  });
  EXPECT_TRUE(scheduler->pending.empty());
  t.active.set(true);
  ASSERT_EQ(scheduler->pending.size(), 1u);
  EXPECT_EQ(scheduler->pending[0].first, std::chrono::milliseconds(160));
  scheduler->fire();
  scheduler->fire();
  EXPECT_EQ(t.tick.get_untracked(), 2u);
  t.active.set(false);
  scheduler->fire();  // the tick after the flag dropped stops the chain
  EXPECT_FALSE(t.running.get_untracked());
  EXPECT_TRUE(scheduler->pending.empty());
  t.active.set(true);  // and the effect starts it again
  EXPECT_EQ(scheduler->pending.size(), 1u);
}

TEST_F(PaneBody, SubjectsResolveOnceInPaneOrder) {
  auto tags = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*tags)[core::SecurityId("MSFT")] =
      std::make_shared<const std::vector<core::TagId>>(std::vector{core::TagId("t1")});
  (*tags)[core::SecurityId("AAPL")] =
      std::make_shared<const std::vector<core::TagId>>(std::vector{core::TagId("t1")});
  in.symbol_tags.set(tags);
  show({ticker("AAPL"), {PaneSubject::Kind::Tag, "t1"}, {PaneSubject::Kind::Tag, "empty"}});
  run();
  const auto rows = legend();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "AAPL");
  EXPECT_EQ(rows[0].origin, ticker("AAPL"));
  EXPECT_EQ(rows[1].label, "MSFT");
  EXPECT_EQ(rows[1].origin.kind, PaneSubject::Kind::Tag);
}

TEST_F(PaneBody, DegenerateCases) {
  run();
  EXPECT_EQ(spec().empty_text, "No pane to render");
  EXPECT_FALSE(in.show_empty.get_untracked());
  show({ticker("AAPL")});
  in.pane_index = 3;
  run();
  EXPECT_EQ(spec().empty_text, "No pane to render");
  EXPECT_FALSE(in.show_empty.get_untracked());
  in.pane_index = 0;
  show({});
  run();
  EXPECT_EQ(spec().empty_text, std::nullopt);
  EXPECT_TRUE(in.show_empty.get_untracked());
  EXPECT_TRUE(legend().empty());
  EXPECT_TRUE(fetches.empty());
}

TEST_F(PaneBody, KeyChangesStartGenerationsAndResetSelections) {
  show({ticker("AAPL")});
  run();
  EXPECT_EQ(generation->load(), 1u);
  run();  // same key
  EXPECT_EQ(generation->load(), 1u);

  // No selection: a scale change counts a generation and resets nothing.
  edit_pane([](core::Pane& p) { p.normalize = core::Normalize::Percent; });
  run();
  EXPECT_EQ(generation->load(), 2u);
  EXPECT_TRUE(scheduler->pending.empty());

  // With a selection: a scale change resets it one turn later.
  in.interaction.selection_active.set(true);
  in.interaction.committed_window.set(std::pair{1.0, 2.0});
  edit_pane([](core::Pane& p) { p.normalize = core::Normalize::Absolute; });
  run();
  EXPECT_EQ(generation->load(), 3u);
  EXPECT_TRUE(in.interaction.selection_active.get_untracked());
  ASSERT_TRUE(scheduler->fire());
  EXPECT_FALSE(in.interaction.selection_active.get_untracked());
  EXPECT_EQ(in.interaction.committed_window.get_untracked(), std::nullopt);

  // A range change to the selection's own range keeps it.
  const core::TimeRange own{TK::Custom, ymd(2024, 6, 1), ymd(2024, 6, 10)};
  in.interaction.selection_active.set(true);
  in.interaction.selection_range.set(own);
  edit_pane([&](core::Pane& p) { p.time_range = own; });
  run();
  EXPECT_EQ(generation->load(), 4u);
  EXPECT_TRUE(scheduler->pending.empty());
}

TEST_F(PaneBody, BackfillToleranceAndRequestWindows) {
  struct Case {
    const char* name;
    core::TimeRange range;
    core::Date first_cached;
    std::optional<core::Date> earliest_known;
    bool extend;
  };
  // Month1 on 2024-06-28 starts 2024-05-28.
  for (const Case& c : std::vector<Case>{
           {"3 days late", {TK::Month1}, ymd(2024, 5, 31), std::nullopt, false},
           {"4 days late", {TK::Month1}, ymd(2024, 6, 1), std::nullopt, true},
           {"earliest known later", {TK::Month1}, ymd(2024, 6, 4), ymd(2024, 6, 2), false},
           {"All", {TK::All}, ymd(2024, 6, 1), std::nullopt, false},
       }) {
    fetches.clear();
    key.reset();
    cache({{sec_key("AAPL"), daily(c.first_cached, 20, [](size_t i) { return 100.0 + i; })}});
    auto dates = std::make_shared<std::map<std::string, core::Instant>>();
    if (c.earliest_known) (*dates)["AAPL"] = std::chrono::sys_days(*c.earliest_known);
    in.first_dates.set(dates);
    show({ticker("AAPL")}, c.range);
    run();
    EXPECT_EQ(fetches.size(), c.extend ? 1u : 0u) << c.name;
  }
  // Extending under Month1 reaches 60 days back; nothing cached under All asks 1,855 days.
  cache({{sec_key("AAPL"), daily(ymd(2024, 6, 1), 20, [](size_t i) { return 100.0 + i; })}});
  show({ticker("AAPL")}, {TK::Month1});
  fetches.clear();
  run();
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_EQ(fetches[0].items, (std::vector<std::pair<std::string, std::string>>{{"AAPL", "AAPL"}}));
  EXPECT_EQ(fetches[0].to - fetches[0].from, std::chrono::days(60));
  cache({});
  show({ticker("AAPL")}, {TK::All});
  fetches.clear();
  run();
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_EQ(fetches[0].to - fetches[0].from, std::chrono::days(1855));
  EXPECT_EQ(spec().empty_text, "Loading AAPL…");

  // Offline, a read that found nothing stored ends the loading and the asking; offline
  // without that answer, or online with it, the pane still loads.
  struct Offline {
    uint8_t network;
    bool none_stored;
    std::string text;
  };
  for (const Offline& c : {Offline{2, false, "Loading AAPL…"},
                           Offline{2, true, "Vek is offline; no price history is stored for AAPL yet"},
                           Offline{1, true, "Loading AAPL…"}, Offline{0, true, "Loading AAPL…"}}) {
    in.network_state.set(c.network);
    in.none_stored.set(c.none_stored ? std::set<std::string>{"AAPL"} : std::set<std::string>{});
    fetches.clear();
    run();
    EXPECT_EQ(spec().empty_text, c.text) << int(c.network) << c.none_stored;
    EXPECT_EQ(fetches.empty(), c.text != "Loading AAPL…") << int(c.network) << c.none_stored;
  }
  in.network_state.set(0);
  in.none_stored.set({});

  // A finished fetch is not asked again.
  in.no_history.set({"AAPL"});
  fetches.clear();
  run();
  EXPECT_TRUE(fetches.empty());
}

TEST_F(PaneBody, StatusTextCountsTheRequestsAndThenStays) {
  show({ticker("AAPL"), ticker("MSFT"), ticker("ZZZZ")});
  run();
  EXPECT_EQ(requested(), (std::vector<std::string>{"AAPL", "MSFT", "ZZZZ"}));
  EXPECT_EQ(in.status_text.get_untracked(), "Fetching 3 series…");
  cache({{sec_key("AAPL"), daily(ymd(2024, 5, 1), 59, [](size_t) { return 1.0; })},
         {sec_key("MSFT"), daily(ymd(2024, 5, 1), 59, [](size_t) { return 1.0; })},
         {sec_key("ZZZZ"), daily(ymd(2024, 5, 1), 59, [](size_t) { return 1.0; })}});
  fetches.clear();
  run();
  EXPECT_TRUE(fetches.empty());
  EXPECT_EQ(in.status_text.get_untracked(), "Fetching 3 series…");
  EXPECT_EQ(spec().series.size(), 3u);
}

// A security whose ledger holds a 2:1 split, its bars stored as traded: the series the
// history worker hands the window is read across the split, so the pane's change over a year
// spanning it is the security page's one-year price return, not the cliff, and its candles
// and moving average are in today's shares too.
TEST_F(PaneBody, AChangeAcrossALedgerSplitIsTheSecurityPagesReturn) {
  const core::Date first = ymd(2023, 1, 2), split_day = ymd(2024, 1, 16), today = ymd(2024, 6, 28);
  std::vector<core::PriceBar> bars;
  for (auto d = std::chrono::sys_days(first); d <= std::chrono::sys_days(today); d += std::chrono::days(1)) {
    const double days = static_cast<double>((d - std::chrono::sys_days(first)).count());
    core::PriceBar b;
    b.security_id = core::SecurityId("AAPL");
    b.ts = d + std::chrono::hours(21);
    // 100 rising a cent a day in today's shares; twice that before the split, as traded.
    const core::Decimal price =
        core::Decimal(10000 + static_cast<int64_t>(days)).checked_div(core::Decimal(100)).value();
    b.close = d < std::chrono::sys_days(split_day) ? price.checked_mul(core::Decimal(2)).value() : price;
    b.open = b.high = b.low = b.close;
    b.volume = 100;
    bars.push_back(b);
  }
  const core::split_adjust::Splits splits{{split_day, core::Decimal(2)}};
  const services::HistorySeries series = services::history_series(bars, splits);
  cache({{sec_key("AAPL"), state::CachedSeries{series.points, series.bars}}});
  in.bars_wanted.set({"AAPL"});
  show({ticker("AAPL")}, {TK::Year1}, [](core::Pane& p) {
    p.indicators.push_back(indicator(core::IndicatorKind::Sma, {{"period", "20"}}));
  });
  run();

  const std::optional<core::split_adjust::PriceReturns> page =
      core::split_adjust::price_returns(bars, splits, today);
  ASSERT_TRUE(page && page->returns.one_year);
  ASSERT_EQ(legend().size(), 1u);
  EXPECT_NEAR(legend()[0].change_pct, page->returns.one_year->to_double(), 1e-9);
  EXPECT_GT(legend()[0].change_pct, 0) << "a rising price, not the split's halving";
  ASSERT_FALSE(spec().bars.empty());
  for (const core::ChartBar& b : spec().bars) EXPECT_LT(b.high, 106.0) << b.time;
  EXPECT_EQ(spec().bars.back().close, 105.43);
  ASSERT_EQ(spec().series.size(), 2u) << "the price and its average";
  for (const charts::ChartSeries& line : spec().series)
    for (const charts::Point& p : *line.points) EXPECT_LT(p.y, 106.0) << line.key << " " << p.x;

  // Without the ledger's split the same bars read the cliff.
  const services::HistorySeries raw = services::history_series(bars);
  cache({{sec_key("AAPL"), state::CachedSeries{raw.points, raw.bars}}});
  run();
  EXPECT_LT(legend()[0].change_pct, -40);
}

TEST_F(PaneBody, SeriesShaping) {
  // Two tickers start 0 % at the later first date; one ticker in Absolute is not rebased.
  cache({{sec_key("AAPL"), daily(ymd(2024, 6, 1), 20, [](size_t i) { return 100.0 + i; })},
         {sec_key("MSFT"), daily(ymd(2024, 6, 5), 16, [](size_t i) { return 200.0 + 2 * i; })}});
  show({ticker("AAPL"), ticker("MSFT")});
  run();
  auto s = spec();
  ASSERT_EQ(s.series.size(), 2u);
  EXPECT_TRUE(in.rebased.get_untracked());
  for (const auto& series : s.series) {
    EXPECT_EQ(series.points->front().x, static_cast<double>(midnight(ymd(2024, 6, 5))));
    EXPECT_DOUBLE_EQ(series.points->front().y, 0.0);
  }
  EXPECT_EQ(s.value_kind, charts::ChartValueKind::signed_percent());
  ASSERT_TRUE(s.rebase_source);
  EXPECT_EQ(s.rebase_source->at("AAPL")->front().y, 104.0);
  EXPECT_NEAR(legend()[0].change_pct, 100.0 * (119.0 - 104.0) / 104.0, 1e-9);
  EXPECT_EQ(legend()[0].last, 119.0);

  show({ticker("AAPL")});
  run();
  EXPECT_FALSE(in.rebased.get_untracked());
  EXPECT_EQ(spec().series[0].points->front().y, 100.0);
  EXPECT_NEAR(legend()[0].change_pct, 19.0, 1e-9);

  // A first value of 0 in Percent: unrebased, change 0.
  cache({{sec_key("AAPL"), daily(ymd(2024, 6, 1), 5, [](size_t i) { return static_cast<double>(i); })}});
  show({ticker("AAPL")}, {TK::Month1}, [](core::Pane& p) { p.normalize = core::Normalize::Percent; });
  run();
  EXPECT_EQ(spec().series[0].points->back().y, 4.0);
  EXPECT_EQ(legend()[0].change_pct, 0.0);

  // Hidden amounts: the portfolio is in percent in every scale, the log axis off.
  cache({{{state::SeriesKind::Total, {}}, daily(ymd(2024, 6, 1), 10, [](size_t i) { return 1000.0 + i; })}});
  in.hide_amounts.set(true);
  show({{PaneSubject::Kind::Portfolio, {}}}, {TK::Month1},
       [](core::Pane& p) { p.normalize = core::Normalize::LogScale; });
  run();
  EXPECT_TRUE(in.rebased.get_untracked());
  EXPECT_FALSE(spec().log_scale);
  EXPECT_EQ(spec().series[0].points->front().y, 0.0);
  in.hide_amounts.set(false);
}

TEST_F(PaneBody, ChartTypesBarsAndClipping) {
  using CT = core::ChartType::Kind;
  cache({{sec_key("AAPL"), daily(ymd(2024, 5, 1), 58, [](size_t i) { return i < 30 ? 0.0 : 10.0 + i; })},
         {sec_key("MSFT"), daily(ymd(2024, 6, 1), 20, [](size_t i) { return 50.0 + i; })}});
  show({ticker("AAPL")}, {TK::Month1}, [](core::Pane& p) { p.chart_type.kind = CT::Candlestick; });
  run();
  EXPECT_EQ(spec().style, charts::ChartStyle::Candles);
  EXPECT_FALSE(spec().bars.empty());
  for (const auto& b : spec().bars) EXPECT_GE(b.time, midnight(ymd(2024, 5, 28)));
  EXPECT_FALSE(in.rebased.get_untracked());

  edit_pane([](core::Pane& p) { p.symbols.push_back(ticker("MSFT")); });
  run();
  EXPECT_EQ(spec().series.size(), 2u);
  EXPECT_EQ(spec().style, charts::ChartStyle::Line);
  EXPECT_TRUE(spec().bars.empty());
  EXPECT_FALSE(in.rebased.get_untracked());

  // Log Line drops values of 0 and below, unless clipping is off.
  show({ticker("AAPL")}, {TK::Month1}, [](core::Pane& p) { p.chart_type.kind = CT::LogLine; });
  run();
  EXPECT_TRUE(spec().log_scale);
  const charts::SharedPoints logged = spec().series[0].points;
  for (const Point& p : *logged) EXPECT_GT(p.y, 0);
  const size_t clipped = spec().series[0].points->size();
  in.settings.update([](chart_pane::PaneSettings& s) { s.clip_non_positive = false; });
  run();
  EXPECT_GT(spec().series[0].points->size(), clipped);

  // A baseline anchored before the data has none; the first bar gives the first close.
  show({ticker("MSFT")}, {TK::Month1}, [](core::Pane& p) {
    p.chart_type.kind = CT::Baseline;
    p.chart_type.anchor = {core::BaselineAnchor::Kind::ExactDate, ymd(2024, 1, 2), {}};
  });
  run();
  EXPECT_EQ(spec().baseline, std::nullopt);
  edit_pane([](core::Pane& p) {
    p.chart_type.anchor = {core::BaselineAnchor::Kind::ExactDate, ymd(2024, 6, 3), {}};
  });
  run();
  EXPECT_EQ(spec().baseline, 52.0);
  edit_pane([](core::Pane& p) { p.chart_type.anchor = {core::BaselineAnchor::Kind::FirstBar, {}, {}}; });
  run();
  EXPECT_EQ(spec().baseline, 50.0);
}

// The window's cache keeps a security's bars only once a chart asks for them. A line pane
// reads points alone; a candle pane over points alone asks for the bars once, as far back as
// a first load of the range, and draws the points as a line until they come.
TEST_F(PaneBody, ACandlePaneAsksOnceForTheBarsTheCacheDoesNotHold) {
  using CT = core::ChartType::Kind;
  const auto closes = [](size_t i) { return 10.0 + static_cast<double>(i); };
  cache({{sec_key("AAPL"), daily(ymd(2024, 5, 1), 58, closes, false)}});
  show({ticker("AAPL")});
  run();
  EXPECT_TRUE(fetches.empty());
  EXPECT_TRUE(in.bars_wanted.get_untracked().empty());

  edit_pane([](core::Pane& p) { p.chart_type.kind = CT::Candlestick; });
  run();
  EXPECT_EQ(requested(), std::vector<std::string>{"AAPL"});
  const auto days = chart_pane::request_lookback_days(TK::Month1, chart_pane::HistoryRequestKind::Initial);
  ASSERT_TRUE(days);
  EXPECT_EQ(fetches[0].to - fetches[0].from, std::chrono::days(*days));
  EXPECT_EQ(in.bars_wanted.get_untracked(), std::set<std::string>{"AAPL"});
  EXPECT_TRUE(spec().bars.empty());
  EXPECT_EQ(spec().series.size(), 1u) << "the points drawn meanwhile";
  EXPECT_EQ(in.status_text.get_untracked(), "") << "a series on screen is not being fetched";
  run();
  EXPECT_EQ(fetches.size(), 1u) << "asked once";

  cache({{sec_key("AAPL"), daily(ymd(2024, 5, 1), 58, closes)}});
  run();
  EXPECT_EQ(fetches.size(), 1u);
  EXPECT_FALSE(spec().bars.empty());

  // Indicators read bars as well; a series not cached yet is marked by its first request.
  fetches.clear();
  show({ticker("MSFT")}, {TK::Month1}, [](core::Pane& p) {
    p.indicators = {indicator(core::IndicatorKind::Sma, {{"period", "5"}})};
  });
  run();
  EXPECT_EQ(requested(), std::vector<std::string>{"MSFT"});
  EXPECT_EQ(in.bars_wanted.get_untracked(), (std::set<std::string>{"AAPL", "MSFT"}));
}

TEST_F(PaneBody, ThinningFollowsThePaneWidth) {
  EXPECT_EQ(chart_pane::thinning_limit(std::nullopt), 800u);
  EXPECT_EQ(chart_pane::thinning_limit(-5.0), 800u);
  cache(
      {{sec_key("AAPL"), daily(ymd(2010, 1, 1), 5000, [](size_t i) { return 100.0 + std::sin(i * 0.1); })}});
  show({ticker("AAPL")}, {TK::All});
  for (auto [width, points] :
       std::vector<std::pair<double, size_t>>{{300, 800}, {1000, 2000}, {2000, 2500}}) {
    in.pane_width.set(width);
    run();
    EXPECT_EQ(spec().series[0].points->size(), points) << width;
  }
}

// Ten years of bars on a 1205 px pane are thinned; every readout of a hover still names one
// day: the bar the tooltip snaps to holds the price and every line begun by then, the 200-day
// average (under the thinning limit) among them, and each sub-pane's nearest bar is that day.
TEST_F(PaneBody, OneHoverReadsOneDayWhenTheBarsAreThinned) {
  using I = core::IndicatorKind;
  cache({{sec_key("AAPL"), daily(ymd(2016, 6, 30), 2609, [](size_t i) {
            const double d = static_cast<double>(i);
            return 100.0 + 10 * std::sin(d * 0.05) + 3 * std::sin(d * 0.9) + 0.01 * d;
          })}});
  show({ticker("AAPL")}, {TK::All}, [](core::Pane& p) {
    p.indicators = {indicator(I::BollingerBands, {{"window", "20"}, {"num_std", "2"}}),
                    indicator(I::Sma, {{"window", "200"}}),
                    indicator(I::Rsi, {{"period", "14"}}, core::IndicatorTarget::Separate),
                    indicator(I::Macd, {}, core::IndicatorTarget::Separate)};
  });
  in.pane_width.set(1205.0);
  run();
  const charts::ChartSpec main = spec();
  ASSERT_GE(main.series.size(), 5u) << "the price, three bands and the average";
  ASSERT_LT(main.series[0].points->size(), 2609u) << "the price is thinned";
  ASSERT_EQ(in.sub_pane_count.get_untracked(), 2u);
  const std::vector<charts::ChartSpec> subs = {in.sub_panes[0].spec.get_untracked(),
                                               in.sub_panes[1].spec.get_untracked()};
  const auto begun = [](const charts::ChartSeries& s, double bar) {
    return s.points && !s.points->empty() && s.points->front().x <= bar;
  };
  const charts::PointList& price = *main.series[0].points;
  size_t checked = 0;
  for (int k = 0; k <= 1205; ++k) {
    const double t = price.front().x + (price.back().x - price.front().x) * k / 1205.0;
    const std::optional<double> bar = chart_pane::bar_at(main, t);
    ASSERT_TRUE(bar);
    const std::map<std::string, double> values = chart_pane::values_on_bar(main, *bar);
    for (const charts::ChartSeries& s : main.series) {
      if (!begun(s, *bar)) continue;
      EXPECT_TRUE(values.contains(s.key)) << s.key << " has no value on the hovered day";
    }
    for (const charts::ChartSpec& sub : subs) {
      const std::map<std::string, double> figures = chart_pane::values_on_bar(sub, *bar);
      for (const charts::ChartSeries& s : sub.series) {
        if (!begun(s, *bar)) continue;
        EXPECT_TRUE(figures.contains(s.key)) << s.key << " has no value on the hovered day";
        EXPECT_EQ(chart_pane::bar_at(sub, t), bar) << s.key << " names another day than the price";
      }
    }
    ++checked;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(checked, 1206u);
}

// Stored prices that end before the range begins (the last stored four weeks ago) leave the
// range with fewer than two points to draw: the pane says so and that a longer range shows
// them, as every other chart does, instead of an empty chart without a word. A range that
// reaches them draws them.
TEST_F(PaneBody, ARangePastTheLastStoredPriceSaysToTryALongerOne) {
  // Closes from Feb 1 to May 30, and one stored on today's date for the one-point case.
  state::CachedSeries ended = daily(ymd(2024, 2, 1), 120, [](size_t i) { return 100.0 + i; });
  state::CachedSeries one_today = ended;
  one_today.points.push_back({midnight(ymd(2024, 6, 28)), 131});
  struct Case {
    std::vector<PaneSubject> subjects;
    TK range;
    std::optional<std::string> text;
  };
  for (const Case& c : std::vector<Case>{
           {{ticker("AAPL")}, TK::Day1, "Not enough data for 1D. Try a longer range."},
           {{ticker("AAPL")}, TK::Day5, "Not enough data for 5D. Try a longer range."},
           {{ticker("AAPL"), ticker("MSFT")}, TK::Day5, "Not enough data for 5D. Try a longer range."},
           {{ticker("SPY")}, TK::Day1, "Not enough data for 1D. Try a longer range."},
           {{ticker("AAPL")}, TK::Custom, "Not enough data for this range. Try a longer range."},
           {{ticker("AAPL")}, TK::Month1, std::nullopt},
           {{ticker("AAPL")}, TK::Month3, std::nullopt},
       }) {
    SCOPED_TRACE(std::string(charts::range_label(c.range)));
    cache({{sec_key("AAPL"), ended}, {sec_key("MSFT"), ended}, {sec_key("SPY"), one_today}});
    show(c.subjects, c.range == TK::Custom ? core::TimeRange{TK::Custom, ymd(2024, 6, 3), ymd(2024, 6, 20)}
                                           : core::TimeRange{c.range});
    fetches.clear();
    run();
    EXPECT_EQ(spec().empty_text, c.text) << c.subjects.size();
    EXPECT_EQ(spec().series.empty(), c.text.has_value());
    EXPECT_TRUE(fetches.empty()) << "the stored history covers the range's start";
  }
}

TEST_F(PaneBody, EmptyTextsAndHashes) {
  in.unavailable.set({"ZZZZ"});
  in.no_history.set({"ZZZZ"});
  cache({{sec_key("ZZZZ"), state::CachedSeries{}}});
  show({ticker("ZZZZ")});
  run();
  EXPECT_EQ(spec().empty_text, "No data available");
  EXPECT_FALSE(legend()[0].has_data);
  // An indicator's empty line is no data either.
  edit_pane([](core::Pane& p) { p.indicators = {indicator(core::IndicatorKind::Sma, {{"window", "5"}})}; });
  run();
  EXPECT_EQ(spec().empty_text, "No data available");

  cache({{sec_key("AAPL"), daily(ymd(2024, 5, 1), 58, [](size_t i) { return 100.0 + i; })}});
  show({ticker("AAPL")});
  run();
  const uint64_t first = spec().content_hash;
  run();
  EXPECT_EQ(spec().content_hash, first);
  in.settings.update([](chart_pane::PaneSettings& s) { s.fib_extend_to_end = true; });
  run();
  EXPECT_EQ(spec().content_hash, first + 0xf1b0e17dULL);
  EXPECT_TRUE(spec().fib_extend_to_end);
}

TEST_F(PaneBody, IndicatorCacheComputesOnlyWhatChanged) {
  using core::IndicatorKind;
  auto aapl = daily(ymd(2024, 1, 1), 150, [](size_t i) { return 100.0 + (i % 7); });
  cache({{sec_key("AAPL"), aapl}});
  show({ticker("AAPL")}, {TK::Month1}, [](core::Pane& p) {
    p.indicators = {indicator(IndicatorKind::Sma, {{"window", "20"}})};
  });
  run();
  const auto& counter = *in.indicator_cache;
  EXPECT_EQ(counter.computations(), 1u);
  run();
  EXPECT_EQ(counter.computations(), 1u);
  // Colour is outside the key; the window is in it.
  edit_pane([](core::Pane& p) { p.indicators[0].style.color = "#ff0000"; });
  run();
  EXPECT_EQ(counter.computations(), 1u);
  edit_pane([](core::Pane& p) { p.indicators[0].params["window"] = "21"; });
  run();
  EXPECT_EQ(counter.computations(), 2u);
  // One more bar computes again.
  auto longer = aapl;
  const int64_t t = aapl.bars[aapl.bars.size() - 1].time + kDay;
  longer.points.push_back({t, 101});
  longer.bars.push_back({t, 101, 102, 100, 101, 1000});
  cache({{sec_key("AAPL"), longer}});
  run();
  EXPECT_EQ(counter.computations(), 3u);

  // A full cache is cleared by the next miss.
  indicator_cache::IndicatorCache full;
  for (uint64_t i = 0; i < indicator_cache::IndicatorCache::kMaxEntries; ++i)
    full.get_or_compute({"X", i, 0, 0, IndicatorKind::Sma}, [] { return chart_pane::IndicatorLines{}; });
  EXPECT_EQ(full.size(), 256u);
  full.get_or_compute({"Y", 0, 0, 0, IndicatorKind::Sma}, [] { return chart_pane::IndicatorLines{}; });
  EXPECT_EQ(full.size(), 1u);
}

TEST_F(PaneBody, PaneSmaEqualsTheComputationOverTheWholeHistory) {
  auto aapl = daily(ymd(2024, 1, 1), 180, [](size_t i) { return 100.0 + 3 * std::sin(i * 0.3) + i * 0.1; });
  cache({{sec_key("AAPL"), aapl}});
  show({ticker("AAPL")}, {TK::Month1}, [](core::Pane& p) {
    p.indicators = {indicator(core::IndicatorKind::Sma, {{"window", "20"}})};
  });
  run();
  const auto s = spec();
  ASSERT_EQ(s.series.size(), 2u);
  EXPECT_EQ(s.series[1].label, "SMA(20)");
  std::vector<core::Decimal> closes;
  for (const auto& b : aapl.bars) closes.push_back(*core::Decimal::from_double_shortest(b.close));
  const core::IndicatorLine direct = core::indicator::sma(closes, 20);
  const double window_start = static_cast<double>(midnight(ymd(2024, 5, 28)));
  size_t checked = 0;
  for (const Point& p : *s.series[1].points) {
    const auto i = static_cast<size_t>((static_cast<int64_t>(p.x) - aapl.bars[0].time) / kDay);
    ASSERT_TRUE(direct[i]);
    EXPECT_DOUBLE_EQ(p.y, direct[i]->to_double());
    EXPECT_GE(p.x, window_start);
    ++checked;
  }
  EXPECT_GT(checked, 25u);
}

TEST_F(PaneBody, IndicatorTargetsScalesAndSubPanes) {
  using core::IndicatorKind;
  using core::IndicatorTarget;
  cache({{sec_key("AAPL"), daily(ymd(2024, 1, 1), 180, [](size_t i) { return 100.0 + (i % 11); })}});
  // Percent scale: the SMA shares the price's base; an RSI on the main chart stays as is.
  show({ticker("AAPL")}, {TK::Month1}, [](core::Pane& p) {
    p.normalize = core::Normalize::Percent;
    p.indicators = {indicator(IndicatorKind::Sma, {{"window", "50"}}),
                    indicator(IndicatorKind::Rsi, {{"period", "14"}})};
  });
  run();
  auto s = spec();
  ASSERT_EQ(s.series.size(), 3u);
  const double base = s.rebase_source->at("AAPL")->front().y;
  const double window_start = static_cast<double>(midnight(ymd(2024, 5, 28)));
  const state::CachedSeries* cached = in.history.get_untracked()->at(sec_key("AAPL")).get();
  const auto raw_sma = chart_pane::indicator_series(indicator(IndicatorKind::Sma, {{"window", "50"}}),
                                                    cached->bars.unpack(), {});
  const auto in_window = chart_pane::points_in_window(*raw_sma.lines[0], window_start, 1e18);
  EXPECT_EQ(*s.series[1].points, *chart_pane::percent_change_points(*in_window, base));
  EXPECT_EQ(s.series[2].label, "RSI(14)");
  for (const Point& p : *s.series[2].points) EXPECT_GE(p.y, 0.0);

  // Nine separate panels: eight show.
  edit_pane([](core::Pane& p) {
    p.normalize = core::Normalize::Absolute;
    p.indicators.clear();
    for (int i = 0; i < 9; ++i)
      p.indicators.push_back(
          indicator(IndicatorKind::Rsi, {{"period", std::to_string(5 + i)}}, IndicatorTarget::Separate));
  });
  run();
  EXPECT_EQ(in.sub_pane_count.get_untracked(), 8u);
  EXPECT_EQ(in.sub_panes[7].labels.get_untracked().at(0).label, "RSI(12)");
  EXPECT_EQ(in.sub_panes[0].spec.get_untracked().y_rule->kind, charts::YRangeRule::Kind::Fixed);
  ASSERT_TRUE(in.sub_panes[0].spec.get_untracked().x_range);

  // A price that starts at 0 in a rebased display: no SMA on the chart, the RSI panel stays.
  cache({{sec_key("AAPL"), daily(ymd(2024, 1, 1), 180, [](size_t i) { return i < 170 ? 0.0 : 5.0; })}});
  edit_pane([](core::Pane& p) {
    p.normalize = core::Normalize::Percent;
    p.indicators = {indicator(IndicatorKind::Sma, {{"window", "5"}}),
                    indicator(IndicatorKind::Rsi, {{"period", "5"}}, IndicatorTarget::Separate)};
  });
  run();
  EXPECT_EQ(spec().series.size(), 1u);
  EXPECT_EQ(in.sub_pane_count.get_untracked(), 1u);
}

// The value axis of each indicator's own panel, painted at a sub-pane's height and a tall
// one: readings in the indicator's units, one precision down the axis, no tick twice.
TEST_F(PaneBody, IndicatorPanelAxesReadInTheirOwnUnits) {
  using I = core::IndicatorKind;
  // A wandering price with varying volume, and a companion for the correlation.
  state::CachedSeries price;
  for (size_t i = 0; i < 180; ++i) {
    const int64_t t = midnight(ymd(2024, 1, 1)) + static_cast<int64_t>(i) * kDay;
    const double v = 100.0 + 12 * std::sin(static_cast<double>(i) / 6) + 0.2 * static_cast<double>(i);
    price.points.push_back({t, v});
    price.bars.push_back({t, v, v + 1, v - 1, v, 1000 + 350 * static_cast<int64_t>(i % 9)});
  }
  cache({{sec_key("AAPL"), price},
         {sec_key("SPY"), daily(ymd(2024, 1, 1), 180, [](size_t i) { return 400.0 + (i % 13); })}});
  struct Case {
    I kind;
    std::vector<std::string> must_read;  // ticks the axis shows at the tall height
  };
  const std::vector<Case> cases = {
      {I::Rsi, {"0", "50", "100"}},
      {I::RollingCorrelation, {"-1.0", "0.0", "1.0"}},
      {I::Drawdown, {"0%"}},
      {I::Obv, {}},
      {I::VolumeMa, {}},
      {I::Macd, {}},
      {I::Atr, {}},
      {I::Sma, {}},
      {I::BollingerBands, {}},
  };
  auto places = [](const std::string& t) {
    const size_t point = t.find('.');
    if (point == std::string::npos) return size_t{0};
    size_t end = point + 1;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    return end - point - 1;
  };
  for (const Case& c : cases) {
    show({ticker("AAPL")}, {TK::Month6},
         [&](core::Pane& p) { p.indicators = {indicator(c.kind, {}, core::IndicatorTarget::Separate)}; });
    run();
    ASSERT_EQ(in.sub_pane_count.get_untracked(), 1u) << static_cast<int>(c.kind);
    const charts::ChartSpec sub = in.sub_panes[0].spec.get_untracked();
    for (const double height : {90.0, 320.0}) {
      charts::ChartAreaState state;
      const charts::ChartPaint paint = charts::paint_chart_area(
          state, sub, {}, 600, height, {}, true, testing::test_look(), testing::fake_measure());
      ASSERT_TRUE(paint.scale) << static_cast<int>(c.kind);
      std::vector<std::string> axis;
      for (const auto& t : testing::ops_of<charts::DrawText>(paint.scene))
        if (t.top_left.x > paint.scale->right && t.top_left.y < paint.scale->bottom) axis.push_back(t.text);
      const std::string where = std::to_string(static_cast<int>(c.kind)) + " at " + std::to_string(height);
      ASSERT_GE(axis.size(), 2u) << where;
      EXPECT_EQ(std::set<std::string>(axis.begin(), axis.end()).size(), axis.size()) << where;
      std::set<size_t> precisions;
      for (const std::string& t : axis) {
        EXPECT_EQ(t.find('+'), std::string::npos) << where << ": " << t;
        precisions.insert(places(t));
      }
      EXPECT_LE(precisions.size(), 1u) << where << ": " << ::testing::PrintToString(axis);
      if (height > 300) {
        for (const std::string& want : c.must_read)
          EXPECT_NE(std::find(axis.begin(), axis.end(), want), axis.end())
              << where << " lacks " << want << ": " << ::testing::PrintToString(axis);
      }
    }
  }
}

// A portfolio in euros: a security's prices read in its own currency in the legend, on the
// value axis, in the footer's readout and on a MACD panel; the portfolio's value in euros;
// two securities in different currencies on one absolute axis write bare numbers there
// while each legend row keeps its own sign; a chart-only ticker's first history, in the
// currency its answer named.
TEST_F(PaneBody, PricesReadInTheirSecuritysOwnCurrency) {
  in.base_currency.set(core::Currency::EUR);
  auto priced = [](const std::string& t, core::Currency c) {
    core::Security s = security(t);
    s.currency = c;
    return s;
  };
  in.securities.set({priced("XUSD", core::Currency::USD), priced("XGBP", core::Currency::GBP)});
  auto climb = [](double from) {
    return daily(ymd(2024, 1, 1), 180, [from](size_t i) {
      return from + 5 * std::sin(static_cast<double>(i) / 5) + static_cast<double>(i);
    });
  };
  // Two chart-only tickers the snapshot does not list yet: one whose answer named its
  // currency, one whose answer named none.
  state::CachedSeries named = climb(30);
  named.currency = core::Currency::GBP;
  cache({{sec_key("XUSD"), climb(1300)},
         {sec_key("XGBP"), climb(30)},
         {sec_key("XNEW"), named},
         {sec_key("XANY"), climb(30)},
         {state::SeriesKey{state::SeriesKind::Total, {}}, climb(5000)}});
  auto axis_of = [](const charts::ChartSpec& s) {
    charts::ChartAreaState state;
    const charts::ChartPaint paint = charts::paint_chart_area(state, s, {}, 600, 320, {}, true,
                                                              testing::test_look(), testing::fake_measure());
    std::vector<std::string> axis;
    if (!paint.scale) return axis;
    for (const auto& t : testing::ops_of<charts::DrawText>(paint.scene))
      if (t.top_left.x > paint.scale->right && t.top_left.y < paint.scale->bottom) axis.push_back(t.text);
    return axis;
  };
  auto all_carry = [](const std::vector<std::string>& texts, const std::string& sign) {
    return !texts.empty() && std::all_of(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.find(sign) != std::string::npos;
    });
  };
  auto none_carry = [](const std::vector<std::string>& texts) {
    return std::none_of(texts.begin(), texts.end(), [](const std::string& t) {
      return t.find("$") != std::string::npos || t.find("\u20ac") != std::string::npos ||
             t.find("\u00a3") != std::string::npos;
    });
  };
  struct Case {
    std::vector<PaneSubject> subjects;
    std::string sign;  // the axis's and the readout's; empty for bare numbers
    std::vector<std::string> legend_signs;
    core::ChartType::Kind type = core::ChartType::Kind::Line;
  };
  const std::vector<Case> cases = {
      {{ticker("XUSD")}, "$", {"$"}},
      {{ticker("XGBP")}, "\u00a3", {"\u00a3"}},
      {{ticker("XNEW")}, "\u00a3", {"\u00a3"}},
      {{ticker("XANY")}, "\u20ac", {"\u20ac"}},
      {{{PaneSubject::Kind::Portfolio, ""}}, "\u20ac", {"\u20ac"}},
      // Candles keep prices as they are, so the two share an axis unrebased.
      {{ticker("XUSD"), ticker("XGBP")}, "", {"$", "\u00a3"}, core::ChartType::Kind::Candlestick},
  };
  for (const Case& c : cases) {
    const std::string where = c.subjects.front().text + " +" + std::to_string(c.subjects.size() - 1);
    show(c.subjects, {TK::Month6}, [&](core::Pane& p) { p.chart_type.kind = c.type; });
    run();
    const charts::ChartSpec main = spec();
    const std::vector<std::string> axis = axis_of(main);
    EXPECT_NE(main.value_kind, charts::ChartValueKind::signed_percent()) << where;
    // The footer writes each series' figure in the chart's kind.
    const std::vector<std::string> readout{chart_pane::readout_text(main.value_kind, 1405.71)};
    if (c.sign.empty()) {
      EXPECT_TRUE(none_carry(axis)) << where << ": " << ::testing::PrintToString(axis);
      EXPECT_TRUE(none_carry(readout)) << where << ": " << ::testing::PrintToString(readout);
    } else {
      EXPECT_TRUE(all_carry(axis, c.sign)) << where << ": " << ::testing::PrintToString(axis);
      EXPECT_TRUE(all_carry(readout, c.sign)) << where << ": " << ::testing::PrintToString(readout);
    }
    const std::vector<chart_pane::LegendRow> rows = legend();
    ASSERT_EQ(rows.size(), c.legend_signs.size()) << where;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string value = chart_pane::legend_row_texts(rows[i], false).value;
      EXPECT_NE(value.find(c.legend_signs[i]), std::string::npos) << where << ": " << value;
    }
  }

  // MACD's panel is in price units but no amount: its axis writes bare numbers, as its label
  // row does, never "£5" beside "MACD 5.00".
  show({ticker("XGBP")}, {TK::Month6}, [](core::Pane& p) {
    p.indicators = {indicator(core::IndicatorKind::Macd, {}, core::IndicatorTarget::Separate)};
  });
  run();
  ASSERT_EQ(in.sub_pane_count.get_untracked(), 1u);
  const std::vector<std::string> macd = axis_of(in.sub_panes[0].spec.get_untracked());
  ASSERT_FALSE(macd.empty());
  EXPECT_TRUE(none_carry(macd)) << ::testing::PrintToString(macd);
}

TEST_F(PaneBody, CorrelationAsksForItsCompanionInUpperCase) {
  cache({{sec_key("AAPL"), daily(ymd(2024, 1, 1), 150, [](size_t i) { return 100.0 + (i % 5); })}});
  show({ticker("AAPL")}, {TK::Month1}, [](core::Pane& p) {
    p.indicators = {indicator(core::IndicatorKind::RollingCorrelation, {{"against", "qqq"}, {"window", "20"}},
                              core::IndicatorTarget::Separate)};
  });
  run();
  EXPECT_EQ(requested(), std::vector<std::string>{"QQQ"});
  EXPECT_EQ(fetches[0].items[0].second, "QQQ");
  EXPECT_EQ(in.sub_pane_count.get_untracked(), 1u);
  EXPECT_TRUE(in.sub_panes[0].spec.get_untracked().series[0].points->empty());
  // The companion arrives: its fingerprint changes and the line fills.
  cache({{sec_key("AAPL"), daily(ymd(2024, 1, 1), 150, [](size_t i) { return 100.0 + (i % 5); })},
         {sec_key("QQQ"), daily(ymd(2024, 1, 1), 150, [](size_t i) { return 300.0 + (i % 3); })}});
  fetches.clear();
  run();
  EXPECT_TRUE(fetches.empty());
  EXPECT_FALSE(in.sub_panes[0].spec.get_untracked().series[0].points->empty());
}

TEST_F(PaneBody, HiddenAmountsFeedIndicatorsPercentValues) {
  cache({{{state::SeriesKind::Total, {}},
          daily(ymd(2024, 1, 1), 150, [](size_t i) { return 50000.0 + 10 * i; })}});
  in.hide_amounts.set(true);
  show({{PaneSubject::Kind::Portfolio, {}}}, {TK::Month1}, [](core::Pane& p) {
    p.indicators = {indicator(core::IndicatorKind::Sma, {{"window", "5"}})};
  });
  run();
  // The portfolio has no symbol, so no indicator draws; amounts never reach a computation.
  EXPECT_EQ(spec().series.size(), 1u);
  EXPECT_EQ(in.indicator_cache->computations(), 0u);
  const charts::SharedPoints shown = spec().series[0].points;
  for (const Point& p : *shown) EXPECT_LT(std::abs(p.y), 100.0);
}

// An indicator's own panel draws its lines or says why it has none, as the price chart does:
// a range too short for a line, a history too short for the indicator, prices without
// volume, a price still loading.
TEST_F(PaneBody, AnIndicatorPanelWithNothingToDrawSaysWhy) {
  using I = core::IndicatorKind;
  // Closes through yesterday and one stored today; a young listing of ten days; closes
  // without bars.
  state::CachedSeries long_history = daily(ymd(2024, 1, 1), 179, [](size_t i) { return 100.0 + (i % 9); });
  long_history.points.push_back({midnight(ymd(2024, 6, 28)), 104});
  const state::CachedSeries young = daily(ymd(2024, 6, 19), 10, [](size_t i) { return 20.0 + (i % 3); });
  const state::CachedSeries closes_only = daily(
      ymd(2024, 1, 1), 180, [](size_t i) { return 100.0 + (i % 9); }, false);
  struct Case {
    std::string what;
    std::string symbol;
    I kind;
    core::TimeRange range;
    std::optional<std::string> text;  // none: the panel draws its lines
  };
  const std::vector<Case> cases = {
      {"a month of RSI", "AAPL", I::Rsi, {TK::Month1}, std::nullopt},
      {"one day", "AAPL", I::Rsi, {TK::Day1}, "Not enough data for 1D. Try a longer range."},
      {"a custom day",
       "AAPL",
       I::Macd,
       {TK::Custom, ymd(2024, 6, 27), ymd(2024, 6, 27)},
       "Not enough data for this range. Try a longer range."},
      {"ten days of prices", "YNG", I::Rsi, {TK::All}, "Not enough price history for RSI(14)"},
      {"ten days of MACD", "YNG", I::Macd, {TK::All}, "Not enough price history for MACD(12,26,9)"},
      {"volume from bars", "AAPL", I::VolumeMa, {TK::Month1}, std::nullopt},
      {"closes only", "CLS", I::VolumeMa, {TK::Month1}, "No volume data for CLS"},
      {"closes only, OBV", "CLS", I::Obv, {TK::Month1}, "No volume data for CLS"},
      {"closes only, RSI", "CLS", I::Rsi, {TK::Month1}, std::nullopt},
      {"still loading", "MSFT", I::Rsi, {TK::Month1}, "Loading MSFT…"},
  };
  in.securities.set({security("AAPL"), security("MSFT"), security("YNG"), security("CLS")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cache({{sec_key("AAPL"), long_history}, {sec_key("YNG"), young}, {sec_key("CLS"), closes_only}});
    show({ticker(c.symbol)}, c.range,
         [&](core::Pane& p) { p.indicators = {indicator(c.kind, {}, core::IndicatorTarget::Separate)}; });
    run();
    ASSERT_EQ(in.sub_pane_count.get_untracked(), 1u);
    const charts::ChartSpec sub = in.sub_panes[0].spec.get_untracked();
    EXPECT_EQ(sub.empty_text, c.text);
    EXPECT_EQ(charts::line_chart::has_data(sub), !c.text.has_value());
    // What it says is painted where its lines would be.
    if (c.text) {
      charts::ChartAreaState state;
      const charts::ChartPaint paint = charts::paint_chart_area(
          state, sub, {}, 600, 120, {}, true, testing::test_look(), testing::fake_measure());
      bool painted = false;
      for (const auto& t : testing::ops_of<charts::DrawText>(paint.scene)) painted |= t.text == *c.text;
      EXPECT_TRUE(painted);
    }
  }
}

}  // namespace chart_pane_body_test
}  // namespace
}  // namespace vek::app

namespace vek::app {
namespace {
namespace chart_pane_body_test {

// The portfolio's and an account's change is their time-weighted return over the range, the
// figure the Performance page names for it, never the value's change, which counts a
// deposit as a gain; an account's growth index is no amount.
TEST_F(PaneBody, ThePortfoliosChangeIsItsTimeWeightedReturnOverTheRange) {
  in.base_currency.set(core::Currency::EUR);
  // 10 000 grows 0.1 % a day; 5 000 more is deposited on 2024-05-01.
  const core::Date first = ymd(2023, 12, 1);
  const int64_t deposit_day = midnight(ymd(2024, 5, 1));
  const auto growth_at = [](size_t i) { return std::pow(1.001, static_cast<double>(i)); };
  const state::CachedSeries value = daily(
      first, 211,
      [&](size_t i) {
        const int64_t t = midnight(first) + static_cast<int64_t>(i) * kDay;
        return 10000 * growth_at(i) + (t >= deposit_day ? 5000 * growth_at(i) : 0.0);
      },
      false);
  const state::CachedSeries growth = daily(first, 211, growth_at, false);
  const state::CachedSeries account = daily(
      first, 211, [](size_t i) { return 1 + 0.002 * i; }, false);
  cache({{{state::SeriesKind::Total, {}}, value},
         {{state::SeriesKind::Investment, {}}, growth},
         {{state::SeriesKind::Named, "acc-1"}, account},
         {sec_key("AAPL"), daily(first, 211, [](size_t i) { return 100.0 + i; })}});
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock->wall());
  // The Performance page's figure for the same range.
  const auto performance_return = [&](const state::CachedSeries& g, const state::CachedSeries& v,
                                      core::TimeRange range) {
    const core::performance::ScopeSeries whole{v.points.unpack(), g.points.unpack()};
    return *core::performance::window_metrics(whole, std::nullopt, range, now, core::Currency::EUR, {}, {})
                .metrics.total_return *
           100;
  };
  const PaneSubject portfolio{PaneSubject::Kind::Portfolio, {}};
  const PaneSubject acc{PaneSubject::Kind::Account, "acc-1"};
  struct Case {
    std::string what;
    std::vector<PaneSubject> subjects;
    core::Normalize normalize;
    core::TimeRange range;
    bool percent_axis;
  };
  const std::vector<Case> cases = {
      {"portfolio alone, 3M", {portfolio}, core::Normalize::Absolute, {TK::Month3}, false},
      {"portfolio alone, 6M", {portfolio}, core::Normalize::Absolute, {TK::Month6}, false},
      {"portfolio in percent, 3M", {portfolio}, core::Normalize::Percent, {TK::Month3}, true},
      {"portfolio beside a ticker, YTD",
       {portfolio, ticker("AAPL")},
       core::Normalize::Absolute,
       {TK::Ytd},
       true},
      {"portfolio, a custom range",
       {portfolio},
       core::Normalize::Absolute,
       {TK::Custom, ymd(2024, 4, 1), ymd(2024, 6, 1)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show(c.subjects, c.range, [&](core::Pane& p) { p.normalize = c.normalize; });
    run();
    const std::vector<chart_pane::LegendRow> rows = legend();
    ASSERT_EQ(rows.size(), c.subjects.size());
    const chart_pane::LegendRow& row = rows.front();
    EXPECT_DOUBLE_EQ(row.change_pct, performance_return(growth, value, c.range));
    const chart_pane::LegendRowTexts texts = chart_pane::legend_row_texts(row, false);
    EXPECT_EQ(texts.change_hint, chart_pane::kTimeWeightedHint);
    EXPECT_EQ(spec().value_kind == charts::ChartValueKind::signed_percent(), c.percent_axis);
    if (c.percent_axis) {
      // Compared, the line is the growth too: it ends where the legend says.
      const charts::PointList& line = *spec().series.front().points;
      const charts::PointList window =
          chart_pane::window_points(growth.points, chart_pane::window_bounds(c.range, ymd(2024, 6, 28)));
      ASSERT_GE(window.size(), 2u);
      EXPECT_NEAR(line.back().y, (window.back().y / window.front().y - 1) * 100, 1e-9);
    } else {
      EXPECT_NE(texts.value.find("\u20ac"), std::string::npos) << texts.value;
    }
  }
  // An account's series is its growth: a percent axis, no amount, its own return.
  show({acc}, {TK::Month3});
  run();
  ASSERT_EQ(legend().size(), 1u);
  EXPECT_EQ(spec().value_kind, charts::ChartValueKind::signed_percent());
  EXPECT_EQ(chart_pane::legend_row_texts(legend().front(), false).value, "");
  EXPECT_DOUBLE_EQ(legend().front().change_pct, performance_return(account, account, {TK::Month3}));

  // A narrower window reads the growth between its ends.
  show({portfolio}, {TK::Month6});
  run();
  std::vector<chart_pane::LegendRow> rows = legend();
  const double from = static_cast<double>(midnight(ymd(2024, 4, 10)));
  const double to = static_cast<double>(midnight(ymd(2024, 5, 20)));
  ASSERT_TRUE(chart_pane::legend_change_over_window(rows, spec(), {from, to}));
  EXPECT_DOUBLE_EQ(rows.front().change_pct, std::round((std::pow(1.001, 40) - 1) * 10000) / 100);
}

}  // namespace chart_pane_body_test
}  // namespace
}  // namespace vek::app

namespace vek::app {
namespace {
namespace chart_pane_body_test {

// With no rate into the base, the portfolio's and an account's amounts are unknown: the
// chart says why, as every page does, and the legend shows no figure, never a line at ¥0
// and +0.00%. A ticker beside them keeps its prices.
TEST_F(PaneBody, AmountsWithNoRateIntoTheBaseShowNoFigure) {
  const std::string wait = "No USD\u2192JPY rate stored yet; figures show once rates arrive";
  in.base_currency.set(core::Currency::JPY);
  const state::CachedSeries zeros = daily(
      ymd(2024, 1, 1), 180, [](size_t) { return 0.0; }, false);
  cache({{{state::SeriesKind::Total, {}}, zeros},
         {{state::SeriesKind::Investment, {}},
          daily(
              ymd(2024, 1, 1), 180, [](size_t) { return 1.0; }, false)},
         {{state::SeriesKind::Named, "acc-1"}, zeros},
         {sec_key("AAPL"), daily(ymd(2024, 1, 1), 180, [](size_t i) { return 100.0 + i; })}});
  const PaneSubject portfolio{PaneSubject::Kind::Portfolio, {}};
  const PaneSubject account{PaneSubject::Kind::Account, "acc-1"};
  struct Case {
    std::vector<PaneSubject> subjects;
    bool waiting;
    std::optional<std::string> text;
    size_t lines;
  };
  const std::vector<Case> cases = {
      {{portfolio}, true, wait, 0},
      {{account}, true, wait, 0},
      {{portfolio, ticker("AAPL")}, true, std::nullopt, 1},
      {{portfolio}, false, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subjects.front().text + " +" + std::to_string(c.subjects.size() - 1) +
                 (c.waiting ? " waiting" : ""));
    in.rates_wait.set(c.waiting ? std::optional<std::string>(wait) : std::nullopt);
    show(c.subjects, {TK::Month3});
    run();
    EXPECT_EQ(spec().empty_text, c.text);
    EXPECT_EQ(spec().series.size(), c.lines);
    const chart_pane::LegendRowTexts texts = chart_pane::legend_row_texts(legend().front(), false);
    if (c.waiting) {
      EXPECT_EQ(texts.value, "");
      EXPECT_EQ(texts.change, "");
    } else {
      EXPECT_EQ(texts.value, "\u00a50");
    }
  }
}

}  // namespace chart_pane_body_test
}  // namespace
}  // namespace vek::app
