// The snapshot's history reaches back to the first transaction: a position bought 3,000
// weekdays ago is valued on every one of them, and the benchmark is read as far. Its value
// series hold the accounts' cash, so a history's contributions count from the first deposit
// and the accounts add up to the whole.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>

#include "app/logic/pages/performance/flows.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/services/workers/snapshot/series.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::main::snapshot {
namespace {

using namespace std::chrono;

TEST(SnapshotHistoryLimit, CoversTheDaysSinceTheFirstDay) {
  const core::Date today = year{2026} / December / 29;
  EXPECT_EQ(history_bar_limit(std::nullopt, today), kBarsPerSecurity);
  EXPECT_EQ(history_bar_limit(today, today), 8u);  // today and the week before it
  EXPECT_EQ(history_bar_limit(year{2006} / January / 2, today), 7'674u);
  EXPECT_EQ(history_bar_limit(year{2027} / January / 5, today), kBarsPerSecurity);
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
  SparklineCache cache;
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
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId(security);
    t.kind = kind;
    t.quantity = *core::Decimal::parse(quantity);
    t.amount = {*core::Decimal::parse(amount), core::Currency::USD};
    t.price = {core::Decimal(), core::Currency::USD};
    t.trade_date = year_month_day(weekdays[day]);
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
  SparklineCache cache;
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

  EXPECT_EQ(built->outside_money, core::ledger_cash::OutsideMoney{}) << "deposits fund both accounts";
  const auto flow_rows = performance::flow_rows(rows, built->outside_money, core::Currency::USD);
  const performance::FirstActivityDates first = performance::first_activity_dates(rows);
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
  SparklineCache cache;
  const BuildEnvironment env{year{2026} / December / 29,
                             data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
  auto built = build_portfolio_snapshot(*repo, cache, "SPY", core::Currency::USD, env);
  ASSERT_TRUE(built.ok()) << built.error().message;
  EXPECT_TRUE(built->outside_money.accounts.empty());
  EXPECT_EQ(built->outside_money.rows, (std::map<std::string, core::Decimal>{{"c1", core::Decimal(10100)}}));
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

  const auto flow_rows = performance::flow_rows(rows, built->outside_money, core::Currency::USD);
  const performance::FirstActivityDates first = performance::first_activity_dates(rows);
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

}  // namespace
}  // namespace vek::app::main::snapshot
