// The snapshot's history reaches back to the first transaction: a position bought 3,000
// weekdays ago is valued on every one of them, and the benchmark is read as far. Its value
// series hold the accounts' cash, so a history's contributions count from the first deposit
// and the accounts add up to the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "app/logic/pages/performance/widgets/computations.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/window/performance/flows.h"
#include "data/history/return_series.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::services::snapshot {
namespace {

using namespace std::chrono;

TEST(SnapshotHistoryLimit, CoversTheDaysSinceTheFirstDay) {
  const core::Date today = year{2026} / December / 29;
  EXPECT_EQ(data::history::history_bar_limit(std::nullopt, today), data::history::kBarsPerSecurity);
  EXPECT_EQ(data::history::history_bar_limit(today, today), 8u);  // today and the week before it
  EXPECT_EQ(data::history::history_bar_limit(year{2006} / January / 2, today), 7'674u);
  EXPECT_EQ(data::history::history_bar_limit(year{2027} / January / 5, today),
            data::history::kBarsPerSecurity);
}

struct SnapshotHistory : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  std::vector<sys_days> weekdays;

  void SetUp() override {
    StoreFixture::SetUp();
    for (sys_days d = sys_days(year{2026} / December / 29); weekdays.size() < 3'000; d -= days(1))
      if (weekday(d) != Saturday && weekday(d) != Sunday) weekdays.insert(weekdays.begin(), d);

    core::Account a;
    a.id = core::AccountId("acc");
    a.institution = "Broker";
    a.source = "manual";
    a.created_at = core::Instant(weekdays.front());
    std::vector<core::PriceBar> bars;
    for (const std::string& id : {std::string("XHIS"), data::repo::benchmark_series_id("SPY").str()}) {
      core::Security s;
      s.id = core::SecurityId(id);
      s.ticker = id;
      s.name = id;
      s.source = "manual";
      ASSERT_TRUE(repo->with_transaction([&](data::sql::Connection& c) {
                        return data::repo::upsert_security_on(*repo, c, s);
                      })
                      .ok());
      for (size_t i = 0; i < weekdays.size(); ++i) {
        core::PriceBar b;
        b.security_id = s.id;
        b.ts = core::Instant(weekdays[i]) + hours(21);
        b.open = b.high = b.low = b.close = core::Decimal(static_cast<int64_t>(100 + i));
        b.source = "yahoo";
        bars.push_back(b);
      }
    }
    ASSERT_TRUE(repo->with_transaction(
                        [&](data::sql::Connection& c) { return data::repo::insert_account(*repo, c, a); })
                    .ok());
    ASSERT_TRUE(data::repo::store_bars(*repo, bars).ok());
    core::Transaction buy;
    buy.id = core::TransactionId("t1");
    buy.account_id = a.id;
    buy.security_id = core::SecurityId("XHIS");
    buy.kind = core::TransactionKind::Buy;
    buy.quantity = core::Decimal(10);
    buy.price = {core::Decimal(100), core::Currency::USD};
    buy.amount = {core::Decimal(1000), core::Currency::USD};
    buy.trade_date = year_month_day(weekdays.front());
    buy.source = "manual";
    ASSERT_TRUE(data::repo::upsert_transaction(*repo, buy).ok());
  }
};

TEST_F(SnapshotHistory, TheValueSeriesAndTheBenchmarkCoverEveryBarSinceTheFirstTrade) {
  data::history::SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  const state::DatedSeries& total = built->series.at("total");
  ASSERT_FALSE(total.empty());
  // The first point is the first trade's day, not 2,000 bars before the last.
  EXPECT_LE(total.front().time,
            duration_cast<seconds>((weekdays.front() + days(1)).time_since_epoch()).count());
  EXPECT_EQ(built->benchmark_series.size(), weekdays.size());
}

// Two accounts funded by deposits (the first on the history's first day), each buying a
// part and keeping the rest as cash: today's stored balances are what the ledger leaves.
struct SnapshotContributions : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  std::vector<sys_days> weekdays;
  std::vector<state::TransactionRow> rows;

  void add_security(const std::string& id, core::SecurityType type) {
    core::Security s;
    s.id = core::SecurityId(id);
    s.ticker = id;
    s.name = id;
    s.security_type = type;
    s.source = "manual";
    ASSERT_TRUE(repo->with_transaction(
                        [&](data::sql::Connection& c) { return data::repo::upsert_security_on(*repo, c, s); })
                    .ok());
  }
  void add_account(const char* id, const char* cash) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = "Broker";
    a.source = "manual";
    a.cash_balance = *core::Decimal::parse(cash);
    a.created_at = core::Instant(weekdays.front());
    ASSERT_TRUE(repo->with_transaction(
                        [&](data::sql::Connection& c) { return data::repo::insert_account(*repo, c, a); })
                    .ok());
  }
  void add(const char* id, const char* account, core::TransactionKind kind, const char* security, size_t day,
           const char* quantity, const char* amount) {
    add_on(id, account, kind, security, year_month_day(weekdays[day]), quantity, amount);
  }
  void add_on(const char* id, const char* account, core::TransactionKind kind, const char* security,
              core::Date day, const char* quantity, const char* amount) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = *core::Decimal::parse(quantity);
    t.amount = {*core::Decimal::parse(amount), core::Currency::USD};
    t.price = {core::Decimal(), core::Currency::USD};
    t.trade_date = day;
    t.source = "manual";
    ASSERT_TRUE(data::repo::upsert_transaction(*repo, t).ok());
    state::TransactionRow r;
    r.id = id;
    r.account_id = account;
    r.kind = kind;
    r.trade_date = t.trade_date;
    r.amount = t.amount.amount;
    r.amount_in_base = t.amount.amount;
    rows.push_back(std::move(r));
  }

  void SetUp() override {
    StoreFixture::SetUp();
    for (sys_days d = sys_days(year{2026} / December / 29); weekdays.size() < 300; d -= days(1))
      if (weekday(d) != Saturday && weekday(d) != Sunday) weekdays.insert(weekdays.begin(), d);
    add_security("CASH", core::SecurityType::Cash);
    add_security("XHIS", core::SecurityType::Stock);
    std::vector<core::PriceBar> bars;
    for (size_t i = 0; i < weekdays.size(); ++i) {
      core::PriceBar b;
      b.security_id = core::SecurityId("XHIS");
      b.ts = core::Instant(weekdays[i]) + hours(21);
      b.open = b.high = b.low = b.close = core::Decimal(static_cast<int64_t>(100 + i));
      b.source = "yahoo";
      bars.push_back(b);
    }
    ASSERT_TRUE(data::repo::store_bars(*repo, bars).ok());
    using K = core::TransactionKind;
    add_account("a", "74800");
    add_account("b", "950");
    add("d1", "a", K::Transfer, "CASH", 0, "0", "-60000");  // money in: stored negative
    add("d2", "b", K::Transfer, "CASH", 0, "0", "-6000");
    add("t1", "b", K::Buy, "XHIS", 1, "50", "5050");
    add("t2", "a", K::Buy, "XHIS", 2, "100", "10200");
    add("d3", "a", K::Transfer, "CASH", 10, "0", "-25000");
  }
};

TEST_F(SnapshotContributions, EveryDepositCountsAndTheAccountsAddUpToTheWhole) {
  using performance::AccountScope;
  data::history::SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  const double last_price = 100 + 299;
  const double today_value = 150 * last_price + 74800 + 950;

  // The value series is the portfolio's value, cash included, from the first deposit's day.
  const state::DatedSeries& total = built->series.at("total");
  ASSERT_FALSE(total.empty());
  EXPECT_EQ(total.front().time, duration_cast<seconds>((weekdays[0] + hours(21)).time_since_epoch()).count());
  EXPECT_DOUBLE_EQ(total.front().value, 66000);
  EXPECT_DOUBLE_EQ(total[1].value, 60000 + 50 * 101 + 950) << "a buy moves cash into shares";
  EXPECT_DOUBLE_EQ(total.back().value, today_value);

  EXPECT_EQ(*built->outside_money, core::ledger_cash::OutsideMoney{}) << "deposits fund both accounts";
  const auto flow_rows = performance::flow_rows(rows, *built->outside_money, core::Currency::USD);
  const performance::FirstActivityDates first =
      performance::first_activity_dates(rows, *built->outside_money);
  const core::theme::Theme theme;
  struct Case {
    const char* name;
    AccountScope scope;
    double contributions;
    double end;
  };
  const std::vector<Case> cases = {
      {"all", {}, 91000, today_value},
      {"a", {AccountScope::Kind::One, {"a"}}, 85000, 100 * last_price + 74800},
      {"b", {AccountScope::Kind::One, {"b"}}, 6000, 50 * last_price + 950},
  };
  double gains = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    performance::ReportOptions options;
    options.scope = c.scope;
    const auto report =
        performance::compute_report(*built, {}, options, first, theme, core::Instant(weekdays.back()));
    const auto& m = report.metrics;
    ASSERT_TRUE(m.end_value);
    EXPECT_DOUBLE_EQ(*m.end_value, c.end);
    const auto flows = performance::window_flows(flow_rows, c.scope, true, true, core::Currency::USD,
                                                 *m.start_time, *m.end_time, m.flows_from);
    EXPECT_EQ(flows.net_contributions.to_double(), c.contributions) << "the first deposit counts";
    const auto gain = performance::market_gain(m, flows);
    ASSERT_TRUE(gain);
    EXPECT_NEAR(gain->to_double(), c.end - c.contributions, 1e-6);
    if (c.scope.kind == AccountScope::Kind::One) gains += gain->to_double();
  }
  EXPECT_NEAR(gains, today_value - 91000, 1e-6) << "the accounts add up to the whole";
}

// A statement's position in a third ledger account with no buy behind it: the shares arrive
// on the statement's day, as shares moved in would, so the history holds them from then and
// their value that day is money put in, not a gain. Over MAX the account gains what its price
// did since, never the whole value; the portfolio's contributions hold it too, and its growth
// index does not step when the shares arrive.
TEST_F(SnapshotContributions, APositionWithNoBuyBehindItIsMoneyPutInOnItsDay) {
  using performance::AccountScope;
  add_account("c", "0");
  core::Holding h;
  h.account_id = core::AccountId("c");
  h.security_id = core::SecurityId("XHIS");
  h.id = core::holding_id(h.account_id, h.security_id);
  h.quantity = core::Decimal(20);
  h.cost_basis = {core::Decimal(3000), core::Currency::USD};
  h.as_of = core::Instant(weekdays[100]) + hours(21);
  h.source = "upload";
  ASSERT_TRUE(
      repo->with_transaction([&](data::sql::Connection& c) { return data::repo::upsert_holding_on(c, h); })
          .ok());
  data::history::SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  const double last_price = 100 + 299;
  const double arrived = 20 * 200;  // the close of its day

  // Each series' points of the day before the shares came and of their day.
  auto around = [&](const state::DatedSeries& series) {
    const int64_t day = duration_cast<seconds>((weekdays[100] + hours(21)).time_since_epoch()).count();
    const auto at = std::find_if(series.begin(), series.end(), [&](const auto& p) { return p.time == day; });
    EXPECT_TRUE(at != series.end() && at != series.begin());
    return at == series.end() || at == series.begin() ? std::pair{0.0, 0.0}
                                                      : std::pair{std::prev(at)->value, at->value};
  };
  const auto [total_before, total_then] = around(built->series.at("total"));
  EXPECT_DOUBLE_EQ(total_then - total_before, 150 + arrived) << "a day's move and the shares";
  const auto [growth_before, growth_then] = around(built->series.at("__investment__"));
  EXPECT_NEAR(growth_then / growth_before, (150 * 200.0 + arrived) / (150 * 199.0 + arrived), 1e-9);

  const auto flow_rows = performance::flow_rows(rows, *built->outside_money, core::Currency::USD);
  const performance::FirstActivityDates first =
      performance::first_activity_dates(rows, *built->outside_money);
  const core::theme::Theme theme;
  const double today_value = 170 * last_price + 74800 + 950;
  struct Case {
    const char* name;
    AccountScope scope;
    core::TimeRange range;
    double contributions;
    double gain;
  };
  const core::TimeRange max{core::TimeRange::Kind::All};
  const core::TimeRange three_months{core::TimeRange::Kind::Month3};
  const std::vector<Case> cases = {
      {"all over MAX", {}, max, 91000 + arrived, today_value - 91000 - arrived},
      {"c over MAX", {AccountScope::Kind::One, {"c"}}, max, arrived, 20 * (last_price - 200)},
      // Three months back the shares were held already: no money came in since.
      {"c over 3M", {AccountScope::Kind::One, {"c"}}, three_months, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    performance::ReportOptions options;
    options.scope = c.scope;
    options.range = c.range;
    const auto report =
        performance::compute_report(*built, {}, options, first, theme, core::Instant(weekdays.back()));
    const auto& m = report.metrics;
    ASSERT_TRUE(m.end_value && m.start_value);
    const auto flows = performance::window_flows(flow_rows, c.scope, true, true, core::Currency::USD,
                                                 *m.start_time, *m.end_time, m.flows_from);
    EXPECT_EQ(flows.net_contributions.to_double(), c.contributions);
    const auto gain = performance::market_gain(m, flows);
    ASSERT_TRUE(gain);
    const double expected = c.gain >= 0 ? c.gain : *m.end_value - *m.start_value;
    EXPECT_NEAR(gain->to_double(), expected, 1e-6);
    if (c.scope.kind == AccountScope::Kind::One) {
      // The price alone moves it: from the close the shares came at, or the window's first.
      ASSERT_TRUE(m.total_return);
      const double from = c.range.kind == core::TimeRange::Kind::All ? arrived : *m.start_value;
      EXPECT_NEAR(*m.total_return, *m.end_value / from - 1, 1e-9);
    }
  }
}

// A statement imported with rows dated past the last price day (Thursday, two days after the
// last bars): its deposit and buy count in the history's last point at the last prices, as
// they do in the totals, so Performance ends where the Overview stands. Built twice, the
// second takes the series over.
TEST_F(SnapshotContributions, RowsPastTheLastBarDayCountInTheLastPoint) {
  using K = core::TransactionKind;
  const core::Date late = year_month_day(weekdays.back() + days(2));
  add_on("d9", "a", K::Transfer, "CASH", late, "0", "-3990");
  add_on("t9", "a", K::Buy, "XHIS", late, "10", "3990");
  data::history::SparklineCache cache;
  const BuildEnvironment env{late, data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  const double last_price = 100 + 299;
  // As the Overview values today: the shares the ledger leaves at the last price, and the cash.
  const double today_value = 160 * last_price + 74800 + 950;
  for (const char* build : {"first", "again"}) {
    SCOPED_TRACE(build);
    auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
    ASSERT_TRUE(built.ok()) << built.error().message;
    const state::DatedSeries& total = built->series.at("total");
    ASSERT_FALSE(total.empty());
    EXPECT_EQ(total.back().time,
              duration_cast<seconds>((weekdays.back() + hours(21)).time_since_epoch()).count());
    EXPECT_DOUBLE_EQ(total.back().value, today_value);
    EXPECT_DOUBLE_EQ(built->series.at("__val__a").back().value, 110 * last_price + 74800);
    // The buy is a flow on the last day, not a gain: the index steps by the value over the day
    // before's plus the buy.
    const state::DatedSeries& growth = built->series.at("__investment__");
    ASSERT_GE(growth.size(), 2u);
    EXPECT_NEAR(growth.back().value / growth[growth.size() - 2].value,
                160 * last_price / (150 * (last_price - 1) + 3990), 1e-9);

    const performance::FirstActivityDates first =
        performance::first_activity_dates(rows, *built->outside_money);
    const core::theme::Theme theme;
    const auto report =
        performance::compute_report(*built, {}, {}, first, theme, core::Instant(weekdays.back()));
    ASSERT_TRUE(report.metrics.end_value);
    EXPECT_DOUBLE_EQ(*report.metrics.end_value, today_value);
  }
}

// The late deposit is money put in, taken at the last point, which holds it: Net
// Contributions are the ledger's deposits, the gain is the rest of the change, for the
// portfolio and the account, over MAX and a window inside the data; the Contributions
// widget counts it too.
TEST_F(SnapshotContributions, DepositsPastTheLastBarDayCountAtTheLastPoint) {
  using K = core::TransactionKind;
  using performance::AccountScope;
  const core::Date late = year_month_day(weekdays.back() + days(2));
  add_on("d9", "a", K::Transfer, "CASH", late, "0", "-3990");
  add_on("w9", "b", K::Transfer, "CASH", late, "0", "500");
  data::history::SparklineCache cache;
  const BuildEnvironment env{late, data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  const auto flow_rows = performance::flow_rows(rows, *built->outside_money, core::Currency::USD);
  const performance::FirstActivityDates first =
      performance::first_activity_dates(rows, *built->outside_money);
  const core::Instant now = core::Instant(sys_days(late)) + hours(12);
  using R = core::TimeRange::Kind;
  struct Case {
    const char* name;
    AccountScope scope;
    R range;
    const char* net;
  };
  const std::vector<Case> cases = {
      {"all, MAX", {}, R::All, "94490"},
      {"all, 1Y", {}, R::Year1, "3490"},
      {"a, MAX", {AccountScope::Kind::One, {"a"}}, R::All, "88990"},
      {"b, 1Y", {AccountScope::Kind::One, {"b"}}, R::Year1, "-500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    performance::ReportOptions options;
    options.scope = c.scope;
    options.range = {c.range};
    const auto m =
        performance::compute_report(*built, {}, options, first, core::theme::Theme{}, now, &flow_rows)
            .metrics;
    ASSERT_TRUE(m.start_value && m.end_value && m.net_contributions && m.market_gain);
    EXPECT_EQ(*m.net_contributions, *core::Decimal::parse(c.net));
    EXPECT_NEAR(*m.start_value + m.net_contributions->to_double() + m.market_gain->to_double(), *m.end_value,
                1e-6);
    EXPECT_TRUE(m.xirr) << "the late flow is dated within the window";
  }
  const auto months = performance::widgets::compute_flows(
      rows, {}, performance::widgets::WidgetTimeframe::Max, now, *built->outside_money, core::Currency::USD,
      built->series.at("total"));
  core::Decimal widget_net;
  for (const auto& month : months) widget_net += month.inflow - month.outflow;
  EXPECT_EQ(widget_net, *core::Decimal::parse("94490")) << "the widget counts what the figures count";
}

// A rebuild takes over the cash-laden value series of what did not change: after each
// write the series are those of a rebuild that computes everything afresh (new bars make it).
TEST_F(SnapshotContributions, SeriesTakenOverAfterAWriteAreThoseWorkedOutAfresh) {
  data::history::SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto series_now = [&] {
    auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
    EXPECT_TRUE(built.ok());
    return built.ok() ? built->series : std::map<std::string, state::DatedSeries>{};
  };
  const auto first = series_now();
  ASSERT_TRUE(first.contains("__val__a") && first.contains("__val__b") && first.contains("total"));
  using K = core::TransactionKind;
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"nothing", [] {}},
      {"a deposit into b", [&] { add("d4", "b", K::Transfer, "CASH", 20, "0", "-1000"); }},
      {"a buy in a", [&] { add("t3", "a", K::Buy, "XHIS", 30, "1", "130"); }},
  };
  std::map<std::string, state::DatedSeries> before = first;
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    write();
    const auto taken_over = series_now();
    repo->bump_price_generation();
    const auto afresh = series_now();
    EXPECT_EQ(taken_over, afresh);
    if (std::string_view(what) != "nothing") {
      EXPECT_NE(taken_over, before);
    }
    before = afresh;
  }
}

// An account with no deposit rows, as a statement of trades without its cash rows: the buy
// its cash cannot pay is money put in on its day, and the sale's proceeds and the dividend
// stay as its cash, counted in its value and in the total; the total gain is the gain the
// positions made.
TEST_F(SnapshotContributions, AnAccountWithoutDepositsPutsInWhatItsBuysCostAndKeepsWhatItsSalesBring) {
  using performance::AccountScope;
  using K = core::TransactionKind;
  add_account("c", "0");
  add("c1", "c", K::Buy, "XHIS", 1, "100", "10100");
  add("c2", "c", K::Sell, "XHIS", 100, "40", "-8000");
  add("c3", "c", K::Dividend, "XHIS", 150, "0", "-50");
  data::history::SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  EXPECT_TRUE(built->outside_money->accounts.empty());
  EXPECT_EQ(built->outside_money->rows, (std::map<std::string, core::Decimal>{{"c1", core::Decimal(10100)}}));
  const double last_price = 100 + 299;

  // Its value is its shares and the cash its sale and dividend left, from the buy's day on.
  const state::DatedSeries& own = built->series.at("__val__c");
  ASSERT_FALSE(own.empty());
  EXPECT_DOUBLE_EQ(own.back().value, 60 * last_price + 8050);
  EXPECT_DOUBLE_EQ(own.front().value, 100 * 101);
  // The fixture stores no holdings: the total's cash is the three accounts', and the value
  // series, which values the rows' shares, ends at the shares and that cash.
  EXPECT_EQ(built->totals.cash.to_double(), 74800 + 950 + 8050);
  EXPECT_DOUBLE_EQ(built->series.at("total").back().value, 210 * last_price + 74800 + 950 + 8050);

  const auto flow_rows = performance::flow_rows(rows, *built->outside_money, core::Currency::USD);
  const performance::FirstActivityDates first =
      performance::first_activity_dates(rows, *built->outside_money);
  struct Case {
    const char* name;
    AccountScope scope;
    double contributions;
    double gain;
  };
  // Unrealized 60 × (399 − 101), realized 40 × (200 − 101), and the dividend.
  const double c_gain = 60 * (last_price - 101) + 40 * (200 - 101) + 50;
  const double ab_gain = 150 * last_price + 74800 + 950 - 91000;
  const std::vector<Case> cases = {
      {"c", {AccountScope::Kind::One, {"c"}}, 10100, c_gain},
      {"all", {}, 91000 + 10100, ab_gain + c_gain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    performance::ReportOptions options;
    options.scope = c.scope;
    const auto report = performance::compute_report(*built, {}, options, first, core::theme::Theme{},
                                                    core::Instant(weekdays.back()));
    const auto& m = report.metrics;
    const auto flows = performance::window_flows(flow_rows, c.scope, true, true, core::Currency::USD,
                                                 *m.start_time, *m.end_time, m.flows_from);
    EXPECT_EQ(flows.net_contributions.to_double(), c.contributions);
    const auto gain = performance::market_gain(m, flows);
    ASSERT_TRUE(gain);
    EXPECT_NEAR(gain->to_double(), c.gain, 1e-6);
    const auto rate = performance::money_weighted_return(m, flows, core::Currency::USD);
    ASSERT_TRUE(rate) << "the money-weighted rate has an answer";
    EXPECT_GT(rate->to_double(), 0);
  }
}

// Shares moved in and out in two currencies over 30 weekdays, valued in dollars and in
// euros: each move is a flow at its market value that day (the row's price, else the day's
// close) converted at that day's rate, a move between two of the accounts is none, and the
// window's start, contributions, gain and time-weighted return are what the hand sums say.
//
// XUSD closes at 100 + day in dollars, XEUR at €50. A euro is $1.10 until day 10, $1.20
// until day 20, then $1.25. Account a: 10 XUSD in on day 0 at $100 (carrying a cost of
// $500 that is not their value), 4 XEUR in on day 10 at €50, 2 XUSD to account b on day 15,
// 5 XUSD out on day 20 without a price (the day's close, $120).
struct SnapshotFlowsInTwoCurrencies : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  std::vector<sys_days> weekdays;

  static double usd_per_eur(size_t day) { return day < 10 ? 1.10 : day < 20 ? 1.20 : 1.25; }
  // The portfolio's value at a day's close in dollars, from the holdings the moves leave.
  static double usd_value(size_t day) {
    const double xusd = day < 15 ? 10 : day < 20 ? 10 : 5;  // b's 2 still count from day 15
    const double xeur = day < 10 ? 0 : 4;
    return xusd * double(100 + day) + xeur * 50 * usd_per_eur(day);
  }

  void move(const char* id, const char* account, const char* security, size_t day, const char* quantity,
            const char* price, const char* amount, core::Currency currency) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId(security);
    t.kind = core::TransactionKind::Transfer;
    t.quantity = *core::Decimal::parse(quantity);
    t.price = {*core::Decimal::parse(price), currency};
    t.amount = {*core::Decimal::parse(amount), currency};
    t.trade_date = year_month_day(weekdays[day]);
    t.source = "manual";
    ASSERT_TRUE(data::repo::upsert_transaction(*repo, t).ok());
  }

  void SetUp() override {
    StoreFixture::SetUp();
    for (sys_days d = sys_days(year{2026} / December / 29); weekdays.size() < 30; d -= days(1))
      if (weekday(d) != Saturday && weekday(d) != Sunday) weekdays.insert(weekdays.begin(), d);
    std::vector<core::PriceBar> bars;
    for (const auto& [id, currency] :
         {std::pair{"XUSD", core::Currency::USD}, {"XEUR", core::Currency::EUR}}) {
      core::Security s;
      s.id = core::SecurityId(id);
      s.ticker = id;
      s.name = id;
      s.currency = currency;
      s.source = "manual";
      ASSERT_TRUE(repo->with_transaction([&](data::sql::Connection& c) {
                        return data::repo::upsert_security_on(*repo, c, s);
                      })
                      .ok());
      for (size_t i = 0; i < weekdays.size(); ++i) {
        core::PriceBar b;
        b.security_id = s.id;
        b.ts = core::Instant(weekdays[i]) + hours(21);
        b.open = b.high = b.low = b.close = currency == core::Currency::USD
                                                ? core::Decimal(static_cast<int64_t>(100 + i))
                                                : core::Decimal(50);
        b.source = "yahoo";
        bars.push_back(b);
      }
    }
    ASSERT_TRUE(data::repo::store_bars(*repo, bars).ok());
    for (size_t i = 0; i < weekdays.size(); ++i)
      exec(
          "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES ('EUR', ?, ?, "
          "'2026-12-29T22:00:00+00:00')",
          {core::format_date(year_month_day(weekdays[i])), std::string(i < 10   ? "1.10"
                                                                       : i < 20 ? "1.20"
                                                                                : "1.25")});
    for (const char* id : {"a", "b"}) {
      core::Account a;
      a.id = core::AccountId(id);
      a.institution = "Broker";
      a.source = "manual";
      a.created_at = core::Instant(weekdays.front());
      ASSERT_TRUE(repo->with_transaction(
                          [&](data::sql::Connection& c) { return data::repo::insert_account(*repo, c, a); })
                      .ok());
    }
    using C = core::Currency;
    move("in-usd", "a", "XUSD", 0, "10", "100", "500", C::USD);
    move("in-eur", "a", "XEUR", 10, "4", "50", "200", C::EUR);
    move("a-to-b", "a", "XUSD", 15, "-2", "0", "0", C::USD);
    move("b-from-a", "b", "XUSD", 15, "2", "0", "0", C::USD);
    move("out-usd", "a", "XUSD", 20, "-5", "0", "0", C::USD);
    for (const auto& [account, security, quantity] :
         {std::tuple{"a", "XUSD", 3}, std::tuple{"a", "XEUR", 4}, std::tuple{"b", "XUSD", 2}}) {
      core::Holding h;
      h.account_id = core::AccountId(account);
      h.security_id = core::SecurityId(security);
      h.id = core::holding_id(h.account_id, h.security_id);
      h.quantity = core::Decimal(quantity);
      h.cost_basis = {core::Decimal(quantity * 50), std::string(security) == "XUSD" ? C::USD : C::EUR};
      h.as_of = core::Instant(weekdays.back()) + hours(21);
      h.source = "manual";
      ASSERT_TRUE(repo->with_transaction(
                          [&](data::sql::Connection& c) { return data::repo::upsert_holding_on(c, h); })
                      .ok());
    }
  }
};

TEST_F(SnapshotFlowsInTwoCurrencies, EachMoveCountsAtItsValueAndItsDaysRateInEveryBase) {
  const size_t last = 29;
  // A base amount of dollars on a day; a stored value is in whole cents.
  auto in_base = [](core::Currency base, double usd, size_t day) {
    return base == core::Currency::USD ? usd : usd / usd_per_eur(day);
  };
  auto value = [&](core::Currency base, size_t day) {
    return std::round(in_base(base, usd_value(day), day) * 100) / 100;
  };
  // The growth over the days [from, last]: each day's value over the day before's with the
  // day's flow, the flows on days 10 and 20 (day 15's move stays inside).
  auto twr = [&](core::Currency base, size_t from) {
    double growth = 1;
    for (size_t d = from + 1; d <= last; ++d) {
      const double flow = d == 10   ? in_base(base, 4 * 50 * 1.20, d)
                          : d == 20 ? in_base(base, -5 * 120.0, d)
                                    : 0;
      growth *= value(base, d) / (value(base, d - 1) + flow);
    }
    return growth - 1;
  };
  struct Case {
    const char* name;
    core::Currency base;
    std::optional<size_t> from;  // a custom range's first day; none: MAX
    double start;                // the window's first point's value, 0 from nothing
    double contributions;
  };
  using C = core::Currency;
  // Each move counts in whole cents of the base, as its row shows it.
  auto cents = [](double amount) { return std::round(amount * 100) / 100; };
  const std::vector<Case> cases = {
      // $1,000 in (not the $500 carried), €200 at $1.20, $600 out.
      {"MAX in dollars", C::USD, std::nullopt, 0, 1000 + 240 - 600},
      {"MAX in euros", C::EUR, std::nullopt, 0, cents(1000 / 1.10) + 200 - cents(600 / 1.25)},
      {"from day 12 in dollars", C::USD, 12, value(C::USD, 12), -600},
      {"from day 12 in euros", C::EUR, 12, value(C::EUR, 12), -cents(600 / 1.25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data::history::SparklineCache cache;
    const BuildEnvironment env{year{2026} / December / 29,
                               data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
    auto built = build_portfolio_snapshot(*repo, cache, "SPY", c.base, env);
    ASSERT_TRUE(built.ok()) << built.error().message;
    performance::ReportOptions options;
    if (c.from)
      options.range = {core::TimeRange::Kind::Custom, year_month_day(weekdays[*c.from]),
                       year_month_day(weekdays[last])};
    const performance::OverviewWindowSummary s = performance::overview_window_summary(
        *built, {}, built->transaction_rows, options, core::theme::Theme{},
        core::Instant(weekdays.back()) + hours(23));
    const auto& m = s.metrics;
    ASSERT_TRUE(m.start_time && m.start_value && m.end_value && m.net_contributions && m.market_gain);
    EXPECT_EQ(
        *m.start_time,
        double(duration_cast<seconds>((weekdays[c.from.value_or(0)] + hours(21)).time_since_epoch()).count()))
        << "MAX starts at the first move";
    const double end = value(c.base, last);
    EXPECT_NEAR(*m.start_value, c.start, 1e-6);
    EXPECT_NEAR(*m.end_value, end, 1e-6);
    EXPECT_NEAR(m.net_contributions->to_double(), c.contributions, 1e-6);
    EXPECT_NEAR(m.market_gain->to_double(), end - c.start - c.contributions, 1e-6);
    ASSERT_TRUE(m.total_return);
    // The growth index is stored as a float series: a millionth is its precision here.
    EXPECT_NEAR(*m.total_return, twr(c.base, c.from.value_or(0)), 1e-5);
  }
}

// Shares moved between two of the accounts are no flow for the whole portfolio, but each
// account sees its own: out of one at the day's value, into the other at the same.
TEST_F(SnapshotFlowsInTwoCurrencies, AMoveBetweenTwoAccountsIsEachAccountsFlowAndNotThePortfolios) {
  using performance::AccountScope;
  data::history::SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  const auto rows =
      performance::flow_rows(built->transaction_rows.rows(), *built->outside_money, core::Currency::USD);
  auto net = [&](AccountScope scope) {
    return performance::window_flows(rows, scope, true, true, core::Currency::USD, 0, 4e9,
                                     -std::numeric_limits<double>::infinity())
        .net_contributions.to_double();
  };
  EXPECT_DOUBLE_EQ(net({}), 640);
  EXPECT_DOUBLE_EQ(net({AccountScope::Kind::One, {"a"}}), 640 - 2 * 115);
  EXPECT_DOUBLE_EQ(net({AccountScope::Kind::One, {"b"}}), 2 * 115);
}

}  // namespace
}  // namespace vek::app::services::snapshot
