// The overview's derivations over a counting fake computation: the page-active gate, one
// run per change, publishing only a changed record, the risk settings each derivation
// hands on, the chart's empty text, and the timing counter with its trace line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/window/state/network_state.h"
#include "core/config/config.h"

namespace vek::app::overview_grid {
namespace {

// Answers with the metrics it is told to, counting its runs and keeping the last options
// and the number of accounts with a first activity date it was handed.
struct FakeDerivationComputation {
  // Both closures made by source() add to this one counter, so a test reads the total of every
  // computation run, whichever effect asked for it.
  int runs = 0;
  performance::PerformanceMetrics answer;
  std::vector<charts::ChartSeries> series;
  std::optional<charts::Range> time_span;
  // Each run overwrites this, so with several live effects it shows the options of whichever ran
  // last.
  performance::ReportOptions last;
  size_t accounts_seen = 0;

  // Both closures capture this fake and read its fields when they run, not when the source is
  // made. The fake must therefore outlive every effect holding the source, and a test can change
  // the answer between two runs. The run member is left unset here; tests that want to hold the
  // work back fill it in themselves.
  StatsSource source(bool trace = false) {
    StatsSource s;
    s.period_stats = [this](const performance::DerivationInputs& in, const performance::CacheHandle&,
                            const performance::ReportOptions& o, const core::theme::Theme&, core::Instant) {
      ++runs;
      last = o;
      accounts_seen = in.first.size();
      performance::OverviewWindowSummary out;
      out.metrics = answer;
      out.series = series;
      out.time_span = time_span;
      return out;
    };
    s.compute_series = [this](const performance::DerivationInputs& in, const performance::CacheHandle&,
                              const performance::ReportOptions& o, const core::theme::Theme&, core::Instant) {
      ++runs;
      last = o;
      accounts_seen = in.first.size();
      // Only the metrics are carried over on this path; the fake's series and time span reach a
      // caller through period_stats alone.
      performance::PerformanceReport out;
      out.metrics = answer;
      return out;
    };
    s.trace = trace;
    return s;
  }
};

// Keeps the computations handed to it until the test finishes them, as a worker would.
struct HeldRunner {
  // Work is appended at the back and finished from the front, so the size tells how many
  // computations have been started but not finished.
  std::vector<state::OffThreadWork> held;
  // The returned function pushes into this object, so the HeldRunner has to stay alive as long as
  // anything may still start work through it.
  performance::Runner runner() {
    return [this](state::OffThreadWork work) { held.push_back(std::move(work)); };
  }
  // The oldest computation's work, then its answer, as the mailbox would apply it.
  void finish_oldest() {
    // A fatal assertion in a helper leaves the helper only; the calling test goes on with its next
    // line.
    ASSERT_FALSE(held.empty());
    // The work is moved out and erased before it runs, because applying an answer can start the
    // next computation, which pushes onto the same vector. A reference into the vector would not
    // survive that.
    state::OffThreadWork work = std::move(held.front());
    held.erase(held.begin());
    // Two stages in one line: work() does the computing and returns the function that applies the
    // answer. An empty function means there is nothing to apply and is skipped.
    if (std::function<void()> apply = work()) apply();
  }
};

// All fields but the account keep their defaults, which is enough for tests that only count
// accounts or need the rows to differ.
state::TransactionRow row_of(std::string account) {
  state::TransactionRow r;
  r.account_id = std::move(account);
  return r;
}

// Fills the user layer alone, so a setting that the table leaves out exercises the fallback of the
// code under test.
core::config::LayeredConfig derivation_config(const std::string& performance_table) {
  core::config::LayeredConfig layers;
  layers.user = core::config::parse_toml(performance_table).value();
  return layers;
}

// Starts each test on the Overview page with a fresh context, an empty metrics record and a fake
// that has not run. Effects are created inside scope.run, so that they belong to the fixture's
// scope.
class OverviewDerivation : public testing::OverviewStateTest {
 protected:
  void SetUp() override {
    OverviewStateTest::SetUp();
    // Set before any effect exists: the page counts as showing, and an effect computes as soon as
    // it is created unless the test hides the page first.
    s.nav.current_view.set(state::View::Overview);
    ctx = scope.run([&] { return make_overview_ctx(s); });
    stats = scope.run([] { return reactive::create_signal(performance::PerformanceMetrics{}); });
  }
  // Runs of the fake while the readers of `stats` re-ran `notified` times.
  void watch() {
    // The effect may already count once when it is created, so tests take notified as a baseline
    // after calling this and compare differences, not absolute values.
    scope.run([&] {
      reactive::create_effect([this] {
        // Subscribes to the signal without using its value: what matters is that a reader was
        // told, not what it was told.
        stats.track();
        ++notified;
      });
    });
  }
  OverviewCtx ctx;
  reactive::Signal<performance::PerformanceMetrics> stats;
  FakeDerivationComputation fake;
  int notified = 0;
};

TEST_F(OverviewDerivation, HiddenPageDoesNoWorkAndShowingRunsOnce) {
  // The timer is reached through a function and is not reset by the fixture, so other tests may
  // have counted on it already. The test compares with this starting value.
  const uint64_t counted = derivation_timer().count();
  s.nav.current_view.set(state::View::Holdings);
  scope.run([&] { page_stats_effect(ctx, stats, fake.source()); });
  EXPECT_EQ(fake.runs, 0);
  s.portfolio.transaction_rows.set({state::TransactionRow{}});
  EXPECT_EQ(fake.runs, 0) << "a hidden page ignores its inputs";
  EXPECT_EQ(derivation_timer().count(), counted);
  // The change made while hidden is picked up here in the one run that showing the page causes,
  // not in a run of its own.
  s.nav.current_view.set(state::View::Overview);
  EXPECT_EQ(fake.runs, 1);
  EXPECT_EQ(derivation_timer().count(), counted + 1);
  // No input changes between these two lines, yet the figures are computed again on return. The
  // inputs themselves are not rebuilt in that case, as
  // InputsAreBuiltOncePerChangeWhileThePageShows checks.
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Overview);
  EXPECT_EQ(fake.runs, 2) << "coming back runs it once more";
}

TEST_F(OverviewDerivation, AnEqualResultNotifiesNobody) {
  fake.answer.sharpe = 1.25;
  scope.run(
      [&] { risk_stats_effect(ctx, core::TimeRange{core::TimeRange::Kind::Year1}, stats, fake.source()); });
  // Placed after the effect's first run, so that publishing the initial 1.25 is not mistaken for a
  // later notification.
  watch();
  EXPECT_EQ(fake.runs, 1);
  EXPECT_EQ(stats.get_untracked().sharpe, 1.25);
  const int before = notified;
  // New rows force a second run, but the fake still answers 1.25. The record equals the published
  // one, so the run is counted and the readers stay quiet.
  s.portfolio.transaction_rows.set({state::TransactionRow{}});
  EXPECT_EQ(fake.runs, 2);
  EXPECT_EQ(notified, before) << "same record: nobody hears";
  // The answer has to change before the rows do, because the computation runs inside the set call
  // that follows.
  fake.answer.sharpe = 1.5;
  s.portfolio.transaction_rows.set({});
  EXPECT_EQ(notified, before + 1);

  // Under ordinary floating-point comparison a NaN differs from itself, so a record holding one
  // would look changed on every run and wake its readers each time. The first publish differs from
  // the stored record and goes through; the second is held back.
  performance::PerformanceMetrics nan;
  nan.beta = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(publish_stats(stats, nan));
  EXPECT_FALSE(publish_stats(stats, nan)) << "a NaN equals itself";
}

TEST_F(OverviewDerivation, RiskSettingsOfEachDerivation) {
  // The widgets' confidence is kept between 0.5 and 0.999: 0.3 is raised to 0.5, 0.9999 is lowered
  // to 0.999, and a missing value gives 0.95. The target is sortino_target if the table has one,
  // so 0.01 wins over the rate of 0.03; otherwise it is the risk-free rate, and without either it
  // is 0.
  const struct {
    const char* table;
    double confidence;  // the widgets'
    double target;
  } cases[] = {
      {"[performance]\nvar_confidence = 0.3\nrisk_free_rate = 0.04\n", 0.5, 0.04},
      {"[performance]\nvar_confidence = 0.9999\n", 0.999, 0.0},
      {"[performance]\nrisk_free_rate = 0.03\nsortino_target = 0.01\n", 0.95, 0.01},
      {"", 0.95, 0.0},
  };
  for (const auto& c : cases) {
    const auto layers = derivation_config(c.table);
    const auto widget = widget_risk_settings(layers);
    EXPECT_DOUBLE_EQ(widget.var_confidence, c.confidence) << c.table;
    EXPECT_DOUBLE_EQ(widget.sortino_target, c.target) << c.table;
    // The page's figures ignore the configured confidence and target and stay at 0.95 and 0 for
    // every table. Only the risk-free rate is shared with the widgets.
    const auto page = page_risk_settings(layers);
    EXPECT_DOUBLE_EQ(page.var_confidence, 0.95) << c.table;
    EXPECT_DOUBLE_EQ(page.sortino_target, 0.0) << c.table;
    EXPECT_DOUBLE_EQ(page.risk_free_rate, widget.risk_free_rate) << c.table;
  }
  // What the derivations hand on.
  s.prefs.config.set(derivation_config("[performance]\nvar_confidence = 0.3\nrisk_free_rate = 0.04\n"));
  // The same configuration is now seen through the effects: the 0.3 in it must reach the page's
  // computation as 0.95 and the risk widget's as 0.5.
  scope.run([&] { page_stats_effect(ctx, stats, fake.source()); });
  EXPECT_DOUBLE_EQ(fake.last.risk.var_confidence, 0.95);
  EXPECT_TRUE(fake.last.percent);
  EXPECT_EQ(fake.last.range.kind, core::TimeRange::Kind::All);
  EXPECT_EQ(fake.last.chart_width, 800);
  // The page effect stays alive and keeps writing to stats, so the risk effect gets a signal of
  // its own. It is created last, which makes fake.last show its options from here on.
  auto risk = scope.run([] { return reactive::create_signal(performance::PerformanceMetrics{}); });
  scope.run(
      [&] { risk_stats_effect(ctx, core::TimeRange{core::TimeRange::Kind::Year3}, risk, fake.source()); });
  EXPECT_DOUBLE_EQ(fake.last.risk.var_confidence, 0.5);
  EXPECT_DOUBLE_EQ(fake.last.risk.sortino_target, 0.04) << "the rate stands in for the target";
  EXPECT_EQ(fake.last.range.kind, core::TimeRange::Kind::Year3);
  EXPECT_EQ(fake.last.chart_width, 480);
}

TEST_F(OverviewDerivation, ChartSpecFlagsAndEmptyText) {
  // A width of 0, as before any layout, gives the same 320 points as a width of 900; the much
  // wider 20480 raises the target to 640.
  EXPECT_EQ(chart_point_target(0), 320);
  EXPECT_EQ(chart_point_target(900), 320);
  EXPECT_EQ(chart_point_target(20480), 640);
  // Two of the three accounts are tracked by snapshot, and these two are what excluded must report
  // further down.
  scope.run([&] {
    core::Account snap;
    snap.tracking = core::Tracking::Snapshot;
    s.portfolio.accounts.set({core::Account{}, snap, snap});
  });
  auto range =
      scope.run([] { return reactive::create_signal(core::TimeRange{core::TimeRange::Kind::Month6}); });
  auto width = scope.run([] { return reactive::create_signal(0.0); });
  auto returns = scope.run([] { return reactive::create_signal(false); });
  // Starts out null, so a non-null spec later proves that the effect published one.
  auto spec = scope.run([] { return reactive::create_signal(std::shared_ptr<const charts::ChartSpec>()); });
  auto excluded = scope.run([] { return reactive::create_signal<uint64_t>(0); });
  charts::ChartSeries one;
  one.key = "p";
  one.points = charts::share_points({{0, 1}});
  // Must be in place before the effect is created, since its first run happens at creation.
  fake.series = {one};
  scope.run([&] {
    chart_data_effect(ctx, {range, width, returns, 0, 1}, {spec, stats, excluded}, fake.source());
  });
  // Fatal on purpose: the lines below dereference the spec.
  ASSERT_TRUE(spec.get_untracked());
  EXPECT_EQ(spec.get_untracked()->empty_text, std::string(kNoPerformanceHistory)) << "one point is no line";
  // With returns off, the axis carries money in the base currency and the computation is asked for
  // amounts; switching returns on turns both into percentages.
  EXPECT_EQ(spec.get_untracked()->value_kind, charts::ChartValueKind::money(core::Currency::USD));
  EXPECT_EQ(excluded.get_untracked(), 2u);
  EXPECT_FALSE(fake.last.percent);
  EXPECT_TRUE(fake.last.area);

  // Editing the fake triggers nothing by itself. The second point is seen only when the next
  // signal change, here returns, causes a run.
  fake.series[0].points = charts::share_points({{0, 1}, {1, 2}});
  returns.set(true);
  EXPECT_FALSE(spec.get_untracked()->empty_text);
  EXPECT_EQ(spec.get_untracked()->value_kind, charts::ChartValueKind::signed_percent());
  EXPECT_TRUE(fake.last.percent);
  range.set(core::TimeRange{core::TimeRange::Kind::Year1});
  EXPECT_EQ(fake.last.range.kind, core::TimeRange::Kind::Year1);
  // One run for creation, one for returns and one for the range: a single change never computes
  // twice.
  EXPECT_EQ(fake.runs, 3);

  // Without a line, the window's word that the market-data service can't be reached is the
  // chart's; back online, the card says again that there is none.
  fake.series[0].points = charts::share_points({});
  // The signal holds the state as a plain byte, hence the cast. Changing it runs the derivation
  // again, and that run also picks up the emptied series.
  s.status.network_state.set(uint8_t(state::NetworkState::Offline));
  EXPECT_EQ(spec.get_untracked()->empty_text, std::string(kPerformanceHistoryOffline));
  s.status.network_state.set(uint8_t(state::NetworkState::Online));
  EXPECT_EQ(spec.get_untracked()->empty_text, std::string(kNoPerformanceHistory));
}

// A portfolio whose stored history ends before the 6M range: the card shows its loading
// look until the answer comes, then that the range lacks data, online or off; it never
// says there is no history. A line, once there, replaces the words.
TEST_F(OverviewDerivation, ChartGoesFromLoadingToTheRangesAnswer) {
  state::PortfolioSnapshot held;
  // Two points, on days 1 and 2 in seconds. The span answered below begins at day 200, so both lie
  // before the range while the portfolio still counts as having history.
  held.series["total"] = {{86400, 100}, {2 * 86400, 110}};
  held.series_fingerprint = 0x6d;  // a rebuild stamps its series; the inputs follow the stamp
  s.portfolio.portfolio_snapshot.set(held);
  auto range =
      scope.run([] { return reactive::create_signal(core::TimeRange{core::TimeRange::Kind::Month6}); });
  auto width = scope.run([] { return reactive::create_signal(0.0); });
  auto returns = scope.run([] { return reactive::create_signal(false); });
  // Begins with a spec that has no series and no text, the state that the card shows as loading,
  // so the test can tell that state from an answer.
  auto spec = scope.run([] {
    return reactive::create_signal(
        std::make_shared<const charts::ChartSpec>(charts::ChartSpec::with_series({}, false)));
  });
  auto excluded = scope.run([] { return reactive::create_signal<uint64_t>(0); });
  HeldRunner worker;
  StatsSource source = fake.source();
  source.run = worker.runner();
  fake.series = {};  // nothing of it falls in the range
  // From day 200 to day 382, which makes 182 days for the 6M range.
  fake.time_span = charts::Range{200 * 86400.0, 382 * 86400.0};
  scope.run([&] { chart_data_effect(ctx, {range, width, returns, 0, 0}, {spec, stats, excluded}, source); });
  const std::string not_enough = "Not enough data for 6M. Try a longer range.";
  EXPECT_EQ(spec.get_untracked()->empty_text, std::nullopt) << "loading: no words before the answer";
  worker.finish_oldest();
  EXPECT_EQ(spec.get_untracked()->empty_text, not_enough);
  // Going offline starts another computation, and the text can change only after that one is
  // finished too.
  s.status.network_state.set(uint8_t(state::NetworkState::Offline));
  worker.finish_oldest();
  EXPECT_EQ(spec.get_untracked()->empty_text, not_enough) << "offline, the history is still there";

  charts::ChartSeries line;
  line.points = charts::share_points({{0, 1}, {86400, 2}});
  fake.series = {line};
  // The wider range comes back with two points, enough for a line, so the text is cleared although
  // the window is still offline.
  range.set(core::TimeRange{core::TimeRange::Kind::All});
  worker.finish_oldest();
  EXPECT_EQ(spec.get_untracked()->empty_text, std::nullopt);
  EXPECT_TRUE(worker.held.empty());
}

// The card's chart covers the range asked for. A range that holds a stored point but no
// line says so in the Performance page's words; a portfolio with no history says that,
// unless the market-data service can't be reached: then the history is only not fetched.
TEST(OverviewPerformanceChart, TheAxisCoversTheRangeAndAShortRangeSaysItLacksData) {
  using K = core::TimeRange::Kind;
  // 182 days from zero, or 15724800 seconds.
  const charts::Range six_months{0, 182 * 86400.0};
  const std::string not_enough = "Not enough data for 6M. Try a longer range.";
  struct Case {
    const char* name;
    charts::PointList points;
    std::optional<charts::Range> span;
    K range;
    bool offline;
    std::optional<std::string> empty;
    // False by default, so only the two cases about history before the range spell it out.
    bool held = false;  // the portfolio has history outside the range
  };
  // The cases follow an order of precedence. Two points draw a line and need no text, offline or
  // not. Without a line, a limited range holding one point, or a portfolio with history elsewhere,
  // gives the range's message, also offline. What remains has no usable history, and there the
  // network state picks between the two other texts.
  const std::vector<Case> cases = {
      {"a line", {{0, 1}, {86400, 2}}, six_months, K::Month6, false, std::nullopt},
      {"a line offline", {{0, 1}, {86400, 2}}, six_months, K::Month6, true, std::nullopt},
      {"one point in 6M", {{0, 1}}, six_months, K::Month6, false, not_enough},
      {"one point in 6M offline", {{0, 1}}, six_months, K::Month6, true, not_enough},
      {"one point over all the history",
       {{0, 1}},
       std::nullopt,
       K::All,
       false,
       std::string(kNoPerformanceHistory)},
      {"no history", {}, six_months, K::Month6, false, std::string(kNoPerformanceHistory)},
      {"no history offline", {}, six_months, K::Month6, true, std::string(kPerformanceHistoryOffline)},
      {"history before 6M", {}, six_months, K::Month6, false, not_enough, true},
      {"history before 6M offline", {}, six_months, K::Month6, true, not_enough, true},
      {"no history offline over all",
       {},
       std::nullopt,
       K::All,
       true,
       std::string(kPerformanceHistoryOffline)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    charts::ChartSeries line;
    line.points = charts::share_points(c.points);
    const charts::ChartSpec spec =
        performance_chart_spec({line}, false, core::Currency::USD, c.span, c.range, c.offline, c.held);
    EXPECT_EQ(spec.empty_text, c.empty);
    // The axis is fixed only when a line is drawn, and then to the whole span: the first case runs
    // to 15724800 although its last point is at 86400. With a text shown instead, no range is set.
    EXPECT_EQ(spec.x_range, c.empty ? std::nullopt : c.span);
  }
}

TEST_F(OverviewDerivation, TraceLineFollowsTheSwitch) {
  ::testing::internal::CaptureStderr();
  // No runner is set, so the computation and its trace happen inside this call, between starting
  // the capture and reading it.
  scope.run([&] { page_stats_effect(ctx, stats, fake.source(perf::tracing_enabled("0"))); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::testing::internal::CaptureStderr();
  scope.run([&] { page_stats_effect(ctx, stats, fake.source(perf::tracing_enabled("1"))); });
  const std::string line = ::testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match only at the start, which makes this a check of
  // the prefix. The measured time varies, so the next line checks just the unit and the line
  // break.
  EXPECT_EQ(line.rfind("[vek-perf] Overview widget derivation: ", 0), 0u) << line;
  EXPECT_NE(line.find("ms\n"), std::string::npos) << line;
  // The exact format is checked with a fixed 12 instead of a measured time.
  EXPECT_EQ(perf::trace_line(kDerivationLabel, 12), "[vek-perf] Overview widget derivation: 12ms");
}

TEST_F(OverviewDerivation, OneComputationAtATimeAndAStaleAnswerIsDropped) {
  HeldRunner worker;
  StatsSource source = fake.source();
  source.run = worker.runner();
  fake.answer.sharpe = 1.0;
  scope.run([&] { page_stats_effect(ctx, stats, source); });
  watch();
  ASSERT_EQ(worker.held.size(), 1u);
  EXPECT_EQ(fake.runs, 0) << "nothing is computed on the window's thread";
  const int before = notified;
  // Two changes arrive while the first computation is still held. Neither may start work of its
  // own; the second replaces the first as the inputs to compute next.
  s.portfolio.transaction_rows.set({row_of("a")});
  s.portfolio.transaction_rows.set({row_of("a"), row_of("b")});
  EXPECT_EQ(worker.held.size(), 1u) << "newer inputs wait for the running computation";

  worker.finish_oldest();
  // Zero accounts shows that the held work kept the inputs it was started with, from before both
  // changes.
  EXPECT_EQ(fake.accounts_seen, 0u);
  EXPECT_FALSE(stats.get_untracked().sharpe) << "the answer to older inputs is dropped";
  EXPECT_EQ(notified, before);
  ASSERT_EQ(worker.held.size(), 1u) << "the newest inputs start; those between never do";
  // The fake reads its answer when the work runs, so this value belongs to the second computation
  // only.
  fake.answer.sharpe = 2.0;
  worker.finish_oldest();
  EXPECT_EQ(fake.accounts_seen, 2u);
  // Two runs for three states of the rows: the one with only account a was skipped.
  EXPECT_EQ(fake.runs, 2);
  EXPECT_EQ(stats.get_untracked().sharpe, 2.0);
  EXPECT_EQ(notified, before + 1);
  EXPECT_TRUE(worker.held.empty());
}

TEST_F(OverviewDerivation, AnAnswerAfterTheWidgetWentAwayIsDropped) {
  HeldRunner worker;
  StatsSource source = fake.source();
  source.run = worker.runner();
  // A child scope stands for the widget, so it can be disposed while stats, which belongs to the
  // outer scope, remains readable.
  const reactive::Scope widget = scope.child();
  widget.run([&] { risk_stats_effect(ctx, core::TimeRange{core::TimeRange::Kind::Year1}, stats, source); });
  // Leaves newer inputs waiting behind the held computation, so the test covers both a late answer
  // and a pending start.
  s.portfolio.transaction_rows.set({row_of("a")});
  widget.dispose();
  fake.answer.sharpe = 3.0;
  // Disposing does not take back work that was already handed over. It still runs, and only its
  // answer must have no effect; the 3.0 would show up in stats otherwise.
  worker.finish_oldest();
  EXPECT_FALSE(stats.get_untracked().sharpe);
  EXPECT_TRUE(worker.held.empty()) << "the waiting inputs never start";
}

TEST_F(OverviewDerivation, InputsAreBuiltOncePerChangeWhileThePageShows) {
  state::PortfolioSnapshot snapshot;
  snapshot.series["total"] = {{0, 1}, {86400, 2}};
  snapshot.series_accounts = {{"a", "Brokerage"}};
  snapshot.benchmark_symbol = "SPY";
  // Three positions are added only to show later that they are not copied into the inputs.
  snapshot.positions.resize(3);
  s.portfolio.portfolio_snapshot.set(snapshot);
  // The day counts from 1 January 1970. Leaving out base gives a row without an amount in the base
  // currency, which matters for the flow rows below.
  auto dated = [](std::string account, core::TransactionKind kind, int day, std::optional<int> base) {
    state::TransactionRow r = row_of(std::move(account));
    r.kind = kind;
    r.trade_date = core::Date{std::chrono::sys_days(std::chrono::days(day))};
    if (base) r.amount_in_base = core::Decimal(*base);
    r.symbol = "ACME";
    return r;
  };
  using Kind = core::TransactionKind;
  s.portfolio.transaction_rows.set({dated("a", Kind::Dividend, 20, -5),
                                    dated("a", Kind::Transfer, 10, std::nullopt),
                                    dated("b", Kind::Buy, 5, 100), dated("b", Kind::Transfer, 30, -50)});
  const auto built = ctx.derivation_inputs.get_untracked();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->series.series, snapshot.series);
  EXPECT_EQ(built->series.series_accounts, snapshot.series_accounts);
  EXPECT_EQ(built->series.benchmark_symbol, "SPY");
  EXPECT_TRUE(built->series.positions.empty()) << "the series alone are copied";
  // Day 10 comes from the transfer without an amount, listed after the dividend of day 20. The
  // earliest date wins whatever the order of rows, and a row need not qualify as a flow to count.
  EXPECT_EQ(built->first.at("a"), core::Date{std::chrono::sys_days(std::chrono::days(10))});
  EXPECT_EQ(built->first.at("b"), core::Date{std::chrono::sys_days(std::chrono::days(5))});
  // Of the four rows, the buy is left out for its kind and account a's transfer for its missing
  // amount. The other two keep their order, so index 1 is account b's transfer.
  ASSERT_EQ(built->flow_rows.size(), 2u) << "a dividend and a transfer with a base amount";
  EXPECT_EQ(built->flow_rows[1].account_id, "b");
  EXPECT_EQ(built->flow_rows[1].kind, Kind::Transfer);
  EXPECT_EQ(built->flow_rows[1].amount_in_base, core::Decimal(-50));

  s.nav.current_view.set(state::View::Holdings);
  s.portfolio.transaction_rows.set({});
  EXPECT_EQ(ctx.derivation_inputs.get_untracked(), built) << "a hidden page builds nothing";
  s.nav.current_view.set(state::View::Overview);
  const auto shown = ctx.derivation_inputs.get_untracked();
  // The rows were cleared while the page was hidden; showing it again builds new inputs from them,
  // now without any first dates.
  EXPECT_NE(shown, built);
  EXPECT_TRUE(shown->first.empty());
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Overview);
  EXPECT_EQ(ctx.derivation_inputs.get_untracked(), shown) << "shown again without a change: the same inputs";
}

// With the window's workers, the inputs are built on one: the widgets' figures compute
// nothing from the empty stand-in (they keep showing none), then come from the inputs that
// land, for the chart, the period figures and the risk figures alike.
TEST_F(OverviewDerivation, FiguresWaitForTheInputsBuiltOnAWorker) {
  auto bought = [](std::string account, int day) {
    state::TransactionRow r = row_of(std::move(account));
    r.kind = core::TransactionKind::Buy;
    r.trade_date = core::Date{std::chrono::sys_days(std::chrono::days(day))};
    return r;
  };
  HeldRunner worker;
  // Installed before the context below is made, since the fixture's own context was created
  // without a worker. Sources without a runner of their own also send their computations here, as
  // the three held entries later show.
  s.shared->callbacks.reads.run_off_thread =
      std::make_shared<const std::function<void(state::OffThreadWork)>>(worker.runner());
  s.portfolio.transaction_rows.set({bought("a", 3), bought("b", 4)});
  const OverviewCtx fresh = scope.run([&] { return make_overview_ctx(s); });
  ChartOutputs chart_out;
  ChartInputs chart_in;
  scope.run([&] {
    chart_in.range = reactive::create_signal(core::TimeRange{core::TimeRange::Kind::All});
    chart_in.width = reactive::create_signal(800.0);
    chart_in.returns = reactive::create_signal(false);
    chart_out.spec = reactive::create_signal(std::shared_ptr<const charts::ChartSpec>());
    chart_out.stats = reactive::create_signal(performance::PerformanceMetrics{});
    chart_out.excluded_accounts = reactive::create_signal(uint64_t{0});
  });
  auto risk = scope.run([] { return reactive::create_signal(performance::PerformanceMetrics{}); });
  fake.answer.sharpe = 1.5;
  scope.run([&] {
    page_stats_effect(fresh, stats, fake.source());
    risk_stats_effect(fresh, core::TimeRange{core::TimeRange::Kind::Year1}, risk, fake.source());
    chart_data_effect(fresh, chart_in, chart_out, fake.source());
  });
  ASSERT_EQ(worker.held.size(), 1u) << "only the inputs' build went to a worker";
  EXPECT_FALSE(fresh.derivation_inputs.get_untracked()->built);
  EXPECT_EQ(fake.runs, 0) << "nothing is computed from the empty stand-in";
  EXPECT_FALSE(stats.get_untracked().sharpe);
  EXPECT_FALSE(chart_out.spec.get_untracked());

  worker.finish_oldest();  // the inputs land: each widget's computation goes to a worker
  ASSERT_TRUE(fresh.derivation_inputs.get_untracked()->built);
  ASSERT_EQ(worker.held.size(), 3u);
  while (!worker.held.empty()) worker.finish_oldest();
  EXPECT_EQ(fake.runs, 3);
  EXPECT_EQ(fake.accounts_seen, 2u) << "computed from the landed inputs";
  EXPECT_EQ(stats.get_untracked().sharpe, 1.5);
  EXPECT_EQ(risk.get_untracked().sharpe, 1.5);
  EXPECT_EQ(chart_out.stats.get_untracked().sharpe, 1.5);
  EXPECT_TRUE(chart_out.spec.get_untracked());
  // The callback points at the local worker, which is gone when the test returns, so it is removed
  // before the fixture is torn down.
  s.shared->callbacks.reads.run_off_thread = nullptr;
}

}  // namespace
}  // namespace vek::app::overview_grid
