// The money side of a performance window: deposits, withdrawals and dividends from the
// transaction rows, the total gain and money-weighted return of the overview's summary,
// and the risk settings read from the configuration.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/performance/widgets/computations.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/settings.h"
#include "core/ledger_cash.h"
#include "core/perf_widgets.h"

namespace vek::app::performance {
namespace {

using core::Decimal;
using core::TransactionKind;
using Kind = AccountScope::Kind;
using namespace std::chrono;

core::Date flow_date(int64_t n) { return core::Date{sys_days(year{2024} / January / 1) + days(n)}; }
double flow_time(int64_t n) { return double(sys_days(flow_date(n)).time_since_epoch().count()) * 86400; }

Decimal dec(const char* text) { return *Decimal::parse(text); }

state::TransactionRow row(const char* account, TransactionKind kind, int64_t n,
                          std::optional<const char*> base) {
  state::TransactionRow r;
  r.account_id = account;
  r.kind = kind;
  r.trade_date = flow_date(n);
  if (base) r.amount_in_base = dec(*base);
  return r;
}

// What reaches the flows from each row: deposits as they are, shares moved as the value
// they bring or take, in an account whose cash is untracked every trade, dividend and fee
// as money from or to elsewhere, and the part of a row its cash did not pay as money put in;
// a tracked account's trades stay inside it.
TEST(PerformanceFlows, FlowRowsTable) {
  using T = TransactionKind;
  auto shares = [](const char* account, T kind, const char* quantity, const char* price, const char* base,
                   core::Currency currency) {
    state::TransactionRow r = row(account, kind, 3, base);
    r.security_id = "XFLO";
    r.quantity = dec(quantity);
    r.price = dec(price);
    r.currency = currency;
    r.moves_shares = kind == T::Transfer;
    return r;
  };
  struct Case {
    const char* name;
    state::TransactionRow in;
    std::vector<std::pair<T, const char*>> out;  // kind and stored base amount
  };
  const std::vector<Case> cases = {
      {"a tracked deposit", row("kept", T::Transfer, 3, "-500"), {{T::Transfer, "-500"}}},
      {"a tracked buy", shares("kept", T::Buy, "10", "50", "500", core::Currency::USD), {}},
      {"a tracked dividend", row("kept", T::Dividend, 3, "-7"), {{T::Dividend, "-7"}}},
      {"an untracked buy is put in",
       shares("loose", T::Buy, "10", "50", "504.95", core::Currency::USD),
       {{T::Transfer, "-504.95"}}},
      {"an untracked sale's proceeds leave",
       shares("loose", T::Sell, "4", "60", "-235.05", core::Currency::USD),
       {{T::Transfer, "235.05"}}},
      {"an untracked dividend is income that leaves",
       row("loose", T::Dividend, 3, "-7"),
       {{T::Dividend, "-7"}, {T::Transfer, "7"}}},
      {"an untracked fee is put in", row("loose", T::Fee, 3, "2"), {{T::Transfer, "-2"}}},
      {"shares in at their value that day, not the cost they carry",
       [&] {
         state::TransactionRow r = shares("kept", T::Transfer, "5", "40", "150", core::Currency::USD);
         r.moved_value_in_base = dec("-200");
         return r;
       }(),
       {{T::Transfer, "-200"}}},
      {"shares out at their value that day",
       [&] {
         state::TransactionRow r = shares("kept", T::Transfer, "-3", "40", "0", core::Currency::EUR);
         r.moved_value_in_base = dec("132");
         return r;
       }(),
       {{T::Transfer, "132"}}},
      {"shares moved that no price or rate values: no flow",
       shares("kept", T::Transfer, "-3", "0", "0", core::Currency::EUR),
       {}},
      {"no exchange rate", row("loose", T::Buy, 3, std::nullopt), {}},
      {"the part of a buy its cash did not pay is put in, at the row's rate",
       [&] {
         state::TransactionRow r = shares("kept", T::Buy, "10", "50", "450", core::Currency::USD);
         r.id = "part";
         r.amount = dec("500");
         return r;
       }(),
       {{T::Transfer, "-180"}}},
      {"a part without a rate is left out",
       [&] {
         state::TransactionRow r = row("kept", T::Fee, 3, std::nullopt);
         r.id = "part";
         r.amount = dec("500");
         return r;
       }(),
       {}},
  };
  core::ledger_cash::OutsideMoney outside;
  outside.accounts = {"loose"};
  outside.rows = {{"part", dec("200")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = flow_rows(std::vector{c.in}, outside, core::Currency::USD);
    ASSERT_EQ(out.size(), c.out.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].kind, c.out[i].first);
      EXPECT_EQ(out[i].amount_in_base, dec(c.out[i].second));
      EXPECT_EQ(out[i].account_id, c.in.account_id);
      EXPECT_EQ(out[i].trade_date, c.in.trade_date);
    }
  }
}

TEST(PerformanceFlows, WindowFlowsTable) {
  using T = TransactionKind;
  auto flow = [](const char* account, T kind, int64_t n, std::optional<const char*> base) {
    return FlowRow{account, kind, flow_date(n), base ? std::optional(dec(*base)) : std::nullopt};
  };
  const std::vector<FlowRow> rows = {
      flow("a1", T::Transfer, 5, "1000"),    // money out: a withdrawal
      flow("a2", T::Transfer, 6, "-500"),    // money in: a deposit
      flow("a1", T::Dividend, 7, "-12.50"),  // the income's size counts
      flow("a2", T::Dividend, 8, "3"),
      flow("a1", T::Transfer, 9, std::nullopt),  // no exchange rate: left out
      flow("a1", T::Buy, 9, "100"),
      flow("a1", T::Transfer, 10, "-250"),  // on the window's last day
  };
  struct Case {
    const char* name;
    AccountScope scope;
    double start;
    double end;
    const char* net;
    std::optional<const char*> dividends;
    std::vector<const char*> flows;
    std::optional<double> flows_from = std::nullopt;
  };
  constexpr double kFromNothing = -std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"All", {}, flow_time(0), flow_time(10), "-250", "15.50", {"-1000", "500", "250"}},
      {"Separate counts the compared accounts",
       {Kind::Separate, {"a2"}},
       flow_time(0),
       flow_time(10),
       "500",
       "3",
       {"500"}},
      {"One", {Kind::One, {"a2"}}, flow_time(0), flow_time(10), "500", "3", {"500"}},
      {"Aggregate of none", {Kind::Aggregate, {}}, flow_time(0), flow_time(10), "0", std::nullopt, {}},
      {"end a second before its last day",
       {},
       flow_time(0),
       flow_time(10) - 1,
       "-500",
       "15.50",
       {"-1000", "500"}},
      {"no transfer", {}, flow_time(7), flow_time(8), "0", "15.50", {}},
      {"nothing at all", {}, flow_time(11), flow_time(20), "0", std::nullopt, {}},
      // A window starting with the history starts from nothing: the deposits before its
      // first point count, and the rate's flows start after that point (its value holds them).
      {"from nothing", {}, flow_time(6) + 75600, flow_time(10), "-250", "15.50", {"250"}, kFromNothing},
      // Inside the data the flows between the point before and the first point are in the
      // start value, and not counted again.
      {"inside the data",
       {},
       flow_time(6) + 75600,
       flow_time(10),
       "250",
       "15.50",
       {"250"},
       flow_time(5) + 75600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowFlows w =
        window_flows(rows, c.scope, true, true, core::Currency::EUR, c.start, c.end, c.flows_from);
    EXPECT_TRUE(w.computed);
    EXPECT_EQ(w.net_contributions, dec(c.net));
    EXPECT_EQ(w.dividends, c.dividends ? std::optional(dec(*c.dividends)) : std::nullopt);
    ASSERT_EQ(w.flows.size(), c.flows.size());
    for (size_t i = 0; i < c.flows.size(); ++i)
      EXPECT_EQ(w.flows[i].amount, (core::Money{dec(c.flows[i]), core::Currency::EUR}));
  }
  const WindowFlows first =
      window_flows(rows, {}, true, true, core::Currency::EUR, flow_time(0), flow_time(10));
  EXPECT_EQ(first.flows[0].at, *core::start_of_day(flow_date(5))) << "at 00:00 of the trade date";
  for (const auto& [start, end] : {std::pair{false, true}, std::pair{true, false}}) {
    const WindowFlows none = window_flows(rows, {}, start, end, core::Currency::EUR, 0, 1e12);
    EXPECT_EQ(none, WindowFlows{}) << "without both ends nothing is computed";
  }
}

TEST(PerformanceFlows, GainAndMoneyWeightedReturnNeedFiniteValues) {
  WindowFlows flows;
  flows.computed = true;
  flows.net_contributions = dec("1000");
  flows.flows = {{*core::start_of_day(flow_date(100)), {dec("1000"), core::Currency::USD}}};
  PerformanceMetrics m;
  m.start_time = flow_time(0);
  m.end_time = flow_time(365) + 43200;  // noon
  m.start_value = m.first_value = 1000;
  m.end_value = 2200;
  m.period_change = 1200;
  EXPECT_EQ(market_gain(m, flows), dec("200"));
  const auto rate = money_weighted_return(m, flows, core::Currency::USD);
  ASSERT_TRUE(rate);
  // The flows' present value at the found rate is zero: 1000 in at the start, 1000 on day
  // 100, 2200 out at the end (the solver counts whole days).
  const double r = rate->to_double();
  const double npv = -1000 - 1000 / std::pow(1 + r, 100 / 365.25) + 2200 / std::pow(1 + r, 365 / 365.25);
  EXPECT_NEAR(npv, 0, 1e-4);
  EXPECT_GT(r, 0.1);
  // A window of a day or a month says nothing as a yearly rate; from 90 days it does.
  for (const auto& [days, shown] : {std::pair{1, false}, std::pair{30, false}, std::pair{89, false},
                                    std::pair{90, true}, std::pair{200, true}}) {
    PerformanceMetrics brief = m;
    brief.end_time = flow_time(days);
    brief.end_value = 1010;
    WindowFlows none = flows;
    none.flows.clear();
    EXPECT_EQ(money_weighted_return(brief, none, core::Currency::USD).has_value(), shown) << days << " days";
  }

  PerformanceMetrics endless = m;
  endless.first_value = endless.period_change = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(market_gain(endless, flows));
  EXPECT_FALSE(money_weighted_return(endless, flows, core::Currency::USD));
  WindowFlows uncomputed = flows;
  uncomputed.computed = false;
  EXPECT_FALSE(market_gain(m, uncomputed));
}

TEST(PerformanceFlows, TheOverviewSummaryChainsSeriesFlowsGainAndRate) {
  state::PortfolioSnapshot snap;
  snap.series_accounts = {{"a1", "First"}};
  const auto at = [](int64_t n) { return static_cast<int64_t>(flow_time(n)); };
  snap.series["total"] = {{at(0), 1000}, {at(100), 2100}, {at(365), 2200}};
  snap.series["__investment__"] = {{at(0), 1}, {at(100), 1.1}, {at(365), 1.05}};
  const std::vector<state::TransactionRow> rows = {
      row("a1", TransactionKind::Dividend, 200, "-20"),
      row("a1", TransactionKind::Transfer, 100, "-1000"),
      row("a1", TransactionKind::Transfer, 0, "-1000"),
      row("a1", TransactionKind::Buy, 0, "1000"),
  };
  ReportOptions options;
  options.scope = {Kind::One, {"zz"}};  // the summary is always the whole portfolio
  const OverviewWindowSummary s =
      overview_window_summary(snap, CacheHandle{}, rows, options, core::theme::Theme{}, core::Instant{});
  EXPECT_EQ(s.metrics.start_value, 0.0) << "the whole history starts from nothing";
  EXPECT_EQ(s.metrics.first_value, 1000.0);
  EXPECT_EQ(s.metrics.end_value, 2200.0);
  EXPECT_NEAR(*s.metrics.total_return, 0.05, 1e-12);
  EXPECT_TRUE(s.flows_computed);
  EXPECT_EQ(s.metrics.net_contributions, dec("2000"));
  EXPECT_EQ(s.metrics.market_gain, dec("200"));
  EXPECT_EQ(s.metrics.dividends, dec("20"));
  ASSERT_TRUE(s.metrics.xirr);
  EXPECT_GT(*s.metrics.xirr, dec("0.1"));
  ASSERT_EQ(s.series.size(), 1u) << "drawn from the table when the cache is empty";
  EXPECT_EQ(s.series[0].label, "Portfolio");
}

// The figures a person checks against each other on one screen: start + net contributions
// + total gain = end, and a window that starts with the history starts from nothing (every
// deposit from the first counts, before the first stored price too); the headline is the
// change of the line drawn, the period change inside the history. Values close at 21:00; a
// flow is at 00:00 of its day.
TEST(PerformanceFlows, TheWindowsFiguresAddUp) {
  const auto close = [](int64_t n) { return static_cast<int64_t>(flow_time(n)) + 75600; };
  state::PortfolioSnapshot snap;
  snap.series_accounts = {{"a1", "First"}};
  snap.series["total"] = {
      {close(10), 990}, {close(100), 2100}, {close(200), 1700}, {close(400), 1900}, {close(500), 2000}};
  snap.series["__investment__"] = {
      {close(10), 1}, {close(100), 1.1}, {close(200), 1.2}, {close(400), 1.3}, {close(500), 1.4}};
  const std::vector<state::TransactionRow> ledger = {
      row("a1", TransactionKind::Transfer, 5, "-1000"),    // before the first stored price
      row("a1", TransactionKind::Transfer, 100, "-1000"),  // in that day's close
      row("a1", TransactionKind::Transfer, 150, "500"),    // a withdrawal
  };
  const auto flows_of = flow_rows(ledger, {}, core::Currency::USD);
  const FirstActivityDates first = first_activity_dates(ledger, {});
  const core::Instant now{sys_days(flow_date(500)) + hours(22)};
  const auto custom = [](int64_t from, int64_t to) {
    return core::TimeRange{core::TimeRange::Kind::Custom, flow_date(from), flow_date(to)};
  };
  struct Case {
    const char* name;
    core::TimeRange range;
    double start;
    const char* net;
    const char* gain;
    const char* headline;
    std::string_view label = "Value Change";
    double start_fraction = 0;  // added to the values at the window's ends
    double end_fraction = 0;
  };
  const std::vector<Case> cases = {
      // Its figures count from nothing; its line starts at €990, and the headline reads the
      // line's change, not the whole value: the label says from when.
      {"MAX from nothing",
       {core::TimeRange::Kind::All},
       0,
       "1500",
       "500",
       "+€1,010.00",
       "Value Change Since First Deposit"},
      // A year back is day 135: the value standing then is day 100's, the withdrawal after it.
      {"1Y inside the data, from the value standing on its first day",
       {core::TimeRange::Kind::Year1},
       2100,
       "-500",
       "400",
       "-€100.00"},
      {"a window with a deposit and a withdrawal", custom(50, 300), 990, "500", "210", "+€710.00"},
      {"a window with no flows", custom(400, 500), 1900, "0", "100", "+€100.00"},
      // 1900.004 and 2000.006 read €1,900.00 and €2,000.01: the change is their difference.
      {"ends between cents", custom(400, 500), 1900, "0", "100.01", "+€100.01", "Value Change", 0.004, 0.006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::PortfolioSnapshot shifted = snap;
    shifted.series["total"][3].value += c.start_fraction;
    shifted.series["total"][4].value += c.end_fraction;
    shifted.base_currency = core::Currency::EUR;
    ReportOptions options;
    options.range = c.range;
    const PerformanceReport report =
        compute_report(shifted, CacheHandle{}, options, first, core::theme::Theme{}, now);
    const PerformanceMetrics& m = report.metrics;
    ASSERT_TRUE(m.start_value && m.end_value && m.period_change);
    EXPECT_EQ(*m.start_value, c.start);
    EXPECT_EQ(*m.period_change, *m.end_value - *m.start_value);
    const WindowFlows flows = window_flows(flows_of, options.scope, true, true, core::Currency::EUR,
                                           *m.start_time, *m.end_time, m.flows_from);
    EXPECT_EQ(flows.net_contributions, dec(c.net));
    const auto gain = market_gain(m, flows);
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->round_dp(2), dec(c.gain));
    EXPECT_EQ(*Decimal::from_double_exact(*m.start_value) + flows.net_contributions + *gain,
              *Decimal::from_double_exact(*m.end_value));
    EXPECT_EQ(report.headline.text, c.headline) << "the change of the line drawn";
    EXPECT_EQ(report.headline.label, c.label);
  }
}

// A range that begins after the prices stopped opens at the value last priced, months
// before it: the money of those months is not the range's. Its deposits and dividends are
// those dated in it, while MAX, which holds the last price, counts them all.
TEST(PerformanceFlows, ARangeAfterThePricesStoppedCountsOnlyItsOwnMoney) {
  const auto close = [](int64_t n) { return static_cast<int64_t>(flow_time(n)) + 75600; };
  state::PortfolioSnapshot snap;
  snap.series_accounts = {{"a1", "First"}};
  snap.series["total"] = {{close(0), 1000}, {close(10), 1100}, {close(20), 1200}};
  snap.series["__investment__"] = {{close(0), 1}, {close(10), 1.1}, {close(20), 1.2}};
  const std::vector<state::TransactionRow> ledger = {
      row("a1", TransactionKind::Transfer, 0, "-1000"),
      row("a1", TransactionKind::Transfer, 200, "-300"),  // after the last price, before 2025
      row("a1", TransactionKind::Dividend, 210, "-7"),
      row("a1", TransactionKind::Transfer, 380, "-50"),  // in January 2025
      row("a1", TransactionKind::Dividend, 390, "-2"),
  };
  const auto flows_of = flow_rows(ledger, {}, core::Currency::USD);
  const FirstActivityDates first = first_activity_dates(ledger, {});
  const core::Instant now{sys_days(flow_date(400)) + hours(12)};  // 2025-02-04
  struct Case {
    core::TimeRange::Kind range;
    const char* net;
    const char* dividends;
  };
  const Case cases[] = {
      {core::TimeRange::Kind::Ytd, "50", "2"},
      {core::TimeRange::Kind::Month1, "50", "2"},  // from 2025-01-04
      {core::TimeRange::Kind::All, "1350", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::time_range::name(c.range)));
    ReportOptions options;
    options.range = core::TimeRange{c.range};
    const PerformanceMetrics m =
        compute_report(snap, CacheHandle{}, options, first, core::theme::Theme{}, now, &flows_of).metrics;
    ASSERT_TRUE(m.net_contributions && m.dividends);
    EXPECT_EQ(*m.net_contributions, dec(c.net));
    EXPECT_EQ(*m.dividends, dec(c.dividends));
  }
  const auto months = widgets::compute_flows(ledger, {}, widgets::WidgetTimeframe::Ytd, now, {},
                                             core::Currency::USD, snap.series["total"]);
  EXPECT_EQ(core::perf_widgets::flow_totals(months).net, dec("50")) << "the Contributions widget's YTD";
}

TEST(PerformanceFlows, FirstActivityIsEachAccountsEarliestTradeDate) {
  const std::vector<state::TransactionRow> rows = {row("a1", TransactionKind::Buy, 9, "1"),
                                                   row("a2", TransactionKind::Buy, 4, "1"),
                                                   row("a1", TransactionKind::Sell, 3, "1")};
  EXPECT_EQ(first_activity_dates(rows, {}), (FirstActivityDates{{"a1", flow_date(3)}, {"a2", flow_date(4)}}));
  // An account kept by snapshots starts where its positions first show it; an earlier
  // trade date stands, a later one gives way.
  core::ledger_cash::OutsideMoney outside;
  outside.appeared = {{"dated", flow_date(7), dec("50")},
                      {"dated", flow_date(12), dec("80")},
                      {"a1", flow_date(5), dec("10")},
                      {"a2", flow_date(2), dec("10")}};
  EXPECT_EQ(first_activity_dates(rows, outside),
            (FirstActivityDates{{"a1", flow_date(3)}, {"a2", flow_date(2)}, {"dated", flow_date(7)}}));
}

TEST(PerformanceSettings, ReadsTheTableAndFallsBackWhole) {
  struct Case {
    const char* toml;
    RiskSettings expected;
  };
  const std::vector<Case> cases = {
      {"", {0.0, 0.95, 0.0}},
      {"[performance]\nrisk_free_rate = 0\n", {0.0, 0.95, 0.0}},
      {"[performance]\nvar_confidence = 0.99\n", {0.0, 0.99, 0.0}},
      {"[performance]\nvar_confidence = 1.2\n", {0.0, 0.999, 0.0}},
      {"[performance]\nvar_confidence = 0.3\n", {0.0, 0.5, 0.0}},
      {"[performance]\nrisk_free_rate = \"0.04\"\nvar_confidence = 0.99\n", {0.0, 0.95, 0.0}},
      {"[performance]\nrisk_free_rate = 0.03\nriskfree = \"x\"\n", {0.03, 0.95, 0.03}},
      {"[performance]\nrisk_free_rate = 0.04\nsortino_target = 0.02\n", {0.04, 0.95, 0.02}},
      {"[performance]\nRisk_Free_Rate = 0.04\n", {0.0, 0.95, 0.0}},
      {"performance = [0.04, 0.9]\n", {0.04, 0.9, 0.04}},
      {"performance = [0.04, 0.9, 0.01, 7]\n", {0.0, 0.95, 0.0}},
      {"performance = 3\n", {0.0, 0.95, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    core::config::LayeredConfig layers;
    auto parsed = core::config::parse_toml(c.toml);
    ASSERT_TRUE(parsed);
    layers.user = *parsed;
    EXPECT_EQ(risk_settings(layers), c.expected);
  }
  core::config::LayeredConfig integer;
  integer.user = *core::config::parse_toml("[performance]\nrisk_free_rate = 0\n");
  EXPECT_EQ(performance_config(integer), (core::config::PerformanceConfig{0.0, 0.95, std::nullopt}));
}

// A statement's account with no stated balance, over small ledgers: the cash its rows leave
// (a buy its cash cannot pay is paid from elsewhere) and the money put in as the performance
// figures count it, which together with the shares make its value.
TEST(PerformanceFlows, AnAccountsCashAndContributionsFromItsOwnRows) {
  using T = TransactionKind;
  core::Security share;
  share.id = core::SecurityId("XFLO");
  share.ticker = "XFLO";
  share.security_type = core::SecurityType::Stock;
  core::valuation::SecurityMap securities;
  securities.insert_or_assign(share.id, share);
  struct Row {
    T kind;
    int64_t day;
    const char* quantity;
    const char* amount;  // stored: positive when cash leaves
  };
  struct Case {
    const char* name;
    std::vector<Row> rows;
    const char* cash;
    const char* contributions;
  };
  const std::vector<Case> cases = {
      {"a deposit pays a buy, a sale's proceeds stay",
       {{T::Transfer, 1, "0", "-1000"}, {T::Buy, 2, "10", "600"}, {T::Sell, 3, "-5", "-700"}},
       "1100",
       "1000"},
      {"a buy alone is money put in", {{T::Buy, 2, "10", "600"}}, "0", "600"},
      {"a sale and interest with no deposit stay as cash",
       {{T::Sell, 2, "-10", "-1370.12"}, {T::Interest, 3, "0", "-0.55"}},
       "1370.67",
       "0"},
      {"shares moved in bring their value, their sale stays as cash",
       {{T::Transfer, 1, "10", "1000"}, {T::Sell, 4, "-10", "-1200"}},
       "1200",
       "1000"},
      {"a buy beyond a sale's proceeds puts in the rest",
       {{T::Sell, 1, "-5", "-500"}, {T::Buy, 2, "10", "800"}},
       "0",
       "300"},
      {"a deposit listed after its same day's buy pays it",
       {{T::Buy, 2, "10", "600"}, {T::Transfer, 2, "0", "-1000"}},
       "400",
       "1000"},
      {"a deposit recorded a day after the buy it paid pays it, once",
       {{T::Buy, 2, "10", "600"}, {T::Transfer, 3, "0", "-1000"}},
       "400",
       "1000"},
      {"a withdrawal beyond the cash takes out only what was held",
       {{T::Transfer, 1, "0", "-100"}, {T::Fee, 2, "0", "30"}, {T::Transfer, 3, "0", "200"}},
       "0",
       "30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Account account;
    account.id = core::AccountId("a");
    std::vector<core::Transaction> ledger;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      core::Transaction t;
      t.id = core::TransactionId("t" + std::to_string(i));
      t.account_id = account.id;
      t.kind = c.rows[i].kind;
      const bool shares = !dec(c.rows[i].quantity).is_zero();
      if (shares) t.security_id = share.id;
      t.quantity = dec(c.rows[i].quantity);
      t.amount = {dec(c.rows[i].amount), core::Currency::USD};
      // Shares moved in are worth the price they carry: here what their amount says.
      if (shares && t.kind == T::Transfer)
        t.price = {*dec(c.rows[i].amount).checked_div(t.quantity.abs()), core::Currency::USD};
      t.trade_date = flow_date(c.rows[i].day);
      ledger.push_back(t);
    }
    const std::vector<core::Account> accounts = {account};
    const core::ledger_cash::LedgerCash cash =
        core::ledger_cash::ledger_cash(accounts, {}, ledger, securities);
    ASSERT_EQ(cash.accounts.size(), 1u);
    EXPECT_EQ(cash.accounts[0].cash_balance, dec(c.cash));
    EXPECT_TRUE(cash.outside.accounts.empty()) << "a statement's account follows its cash";

    const window::AccountsById accounts_by_id = {{"a", &cash.accounts[0]}};
    const window::SecuritiesById securities_by_id = {{"XFLO", &share}};
    std::vector<state::TransactionRow> rows;
    for (const core::Transaction& t : ledger)
      rows.push_back(
          window::build_transaction_row(t, accounts_by_id, securities_by_id, {}, core::Currency::USD));
    const WindowFlows flows =
        window_flows(flow_rows(rows, cash.outside, core::Currency::USD), {}, true, true, core::Currency::USD,
                     0, flow_time(10), -std::numeric_limits<double>::infinity());
    ASSERT_TRUE(flows.computed);
    EXPECT_EQ(flows.net_contributions, dec(c.contributions));
  }
}

}  // namespace
}  // namespace vek::app::performance
