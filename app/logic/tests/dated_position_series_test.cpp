#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/perf_window.h"
#include "data/history/dated_position_series.h"

namespace vek::data::history {
namespace {

using namespace std::chrono_literals;
using core::Currency;
using core::DatedSeries;
using core::Decimal;
using data::repo::HoldingSnapshot;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::March;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// Day 1 is 2024-03-01.
core::Date march_day(int d) { return sys_days(2024y / March / 1d) + days(d - 1); }
int64_t at(int d) { return sys_seconds(sys_days(march_day(d))).time_since_epoch().count(); }
Decimal dec(const char* s) { return Decimal::parse(s).value(); }

core::Account nicknamed_account(const char* id, const char* nickname) {
  core::Account a;
  a.id = core::AccountId(id);
  a.nickname = nickname;
  a.display_name = std::string("Account ") + id;
  return a;
}

HoldingSnapshot snapshot_row(const char* account, const char* security, int d, const char* quantity,
                             Currency currency, std::optional<const char*> value = std::nullopt) {
  HoldingSnapshot r;
  r.account_id = core::AccountId(account);
  r.security_id = core::SecurityId(security);
  r.as_of = march_day(d);
  r.quantity = dec(quantity);
  r.currency = currency;
  if (value) r.value = dec(*value);
  return r;
}

core::PriceBar march_bar(const char* security, int d, const char* close) {
  core::PriceBar b;
  b.security_id = core::SecurityId(security);
  b.ts = core::Instant(sys_days(march_day(d)) + hours(20));
  b.close = dec(close);
  return b;
}

std::vector<double> values(const DatedSeries& s) {
  std::vector<double> out;
  for (const auto& p : s) out.push_back(p.value);
  return out;
}

struct DatedPositions : ::testing::Test {
  core::FxRates fx;
  std::map<std::string, DatedSeries> series;
  Legend shared;
  BarsBySecurity bars;
  void SetUp() override {
    fx.insert(Currency::EUR, march_day(1), dec("1.1"));  // US dollars per euro
  }
};

TEST_F(DatedPositions, StoredValuesAndBarsAreValuedPerGridDate) {
  const DatedSeries portfolio = {{at(1), 100}, {at(2), 100}, {at(3), 100}, {at(4), 100}};
  // Given newest first, held ascending: each date takes the newest close on or before it.
  bars[core::SecurityId("S")] = core::valuation::price_series(
      std::vector<core::PriceBar>{march_bar("S", 3, "20"), march_bar("S", 1, "10")});
  const std::vector<core::Account> accounts = {nicknamed_account("a", "A")};
  const std::vector<HoldingSnapshot> rows = {snapshot_row("a", "V", 2, "0", Currency::EUR, "1000"),
                                             snapshot_row("a", "S", 2, "3", Currency::USD),
                                             snapshot_row("a", "V", 4, "0", Currency::EUR, "2000")};
  auto out =
      combine_total_series(portfolio, accounts, rows, bars, fx, Currency::USD, march_day(9), series, shared);
  // Day 1: nothing held yet. Day 2: 1,100 + 3 × 10. Day 3: 1,100 + 3 × 20. Day 4: 2,200 + 60.
  EXPECT_EQ(values(series["__val__a"]), (std::vector<double>{0, 1130, 1160, 2260}));
  EXPECT_EQ(values(series["a"]), (std::vector<double>{1, 1160.0 / 1130, 2260.0 / 1130}));
  EXPECT_EQ(series["a"].front().time, at(2));
  // What links it with other accounts: the holdings alone and each step's base, the value
  // before it, or its own value where it appears from nothing (money put in, no growth).
  EXPECT_EQ(values(series["__held__a"]), values(series["__val__a"]));
  EXPECT_EQ(values(series["__base__a"]), (std::vector<double>{0, 1130, 1130, 1160}));
  EXPECT_EQ(values(out.total), (std::vector<double>{100, 1230, 1260, 2360}));
  EXPECT_EQ(out.legend, (Legend{{"a", "Account a"}}));
  EXPECT_EQ(shared, out.legend);
}

// The ledger accounts' points sit at the bars' close, not at midnight. A dated account's
// points share those seconds, so accounts taken together add up per point: at midnight
// apart they were a second list of zeros, which moved the linked growth of the accounts
// and left no money-weighted return.
TEST_F(DatedPositions, AnAccountsPointsTakeThePortfolioPointsTimes) {
  const auto close = [](int d) { return at(d) + 21 * 3600; };
  const DatedSeries portfolio = {{close(1), 100}, {close(2), 110}, {close(3), 121}};
  series["__val__ledger"] = portfolio;
  series["__held__ledger"] = portfolio;
  // The first base is no step of the account's own: a zero point before it made it one.
  series["__base__ledger"] = {{close(1), 80}, {close(2), 100}, {close(3), 110}};
  series["ledger"] = {{close(1), 1}, {close(2), 1.1}, {close(3), 1.21}};
  const std::vector<core::Account> accounts = {nicknamed_account("dated", "D")};
  const std::vector<HoldingSnapshot> rows = {snapshot_row("dated", "V", 9, "0", Currency::USD, "50")};
  combine_total_series(portfolio, accounts, rows, bars, fx, Currency::USD, march_day(9), series, shared);
  ASSERT_EQ(series["__val__dated"].size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(series["__val__dated"][i].time, portfolio[i].time);

  const core::performance::FirstActivityDates first = {{"ledger", march_day(1)}};
  const core::performance::AccountScope both{core::performance::AccountScope::Kind::Aggregate,
                                             {"ledger", "dated"}};
  const core::performance::ScopeSeries together = core::performance::scope_series(series, first, both);
  EXPECT_EQ(together.value, portfolio) << "no zero points between the ledger's";
  ASSERT_EQ(together.growth.size(), 3u);
  EXPECT_DOUBLE_EQ(together.growth.back().value, 1.21) << "the ledger account's own growth";
}

TEST_F(DatedPositions, WhatCannotBeValuedAddsNothing) {
  const DatedSeries portfolio = {{at(1), 5}, {at(2), 5}};
  const std::vector<core::Account> accounts = {
      nicknamed_account("late", "L"), nicknamed_account("nobars", "N"), nicknamed_account("nofx", "F")};
  const std::vector<HoldingSnapshot> rows = {
      snapshot_row("late", "V", 9, "0", Currency::USD, "50"),  // dated after every grid date
      snapshot_row("nobars", "X", 1, "4", Currency::USD),      // no bars for X
      snapshot_row("nofx", "V", 1, "0", Currency::JPY, "1000"),
      snapshot_row("stranger", "V", 1, "0", Currency::USD, "999"),  // account not in the list
  };
  shared = {{"nobars", "Already listed"}};
  auto out =
      combine_total_series(portfolio, accounts, rows, bars, fx, Currency::USD, march_day(9), series, shared);
  EXPECT_EQ(values(series["__val__late"]), (std::vector<double>{0, 0}));
  EXPECT_FALSE(series.contains("late"));
  EXPECT_EQ(values(series["__val__nofx"]), (std::vector<double>{0, 0}));
  EXPECT_EQ(values(out.total), (std::vector<double>{5, 5}));
  EXPECT_FALSE(series.contains("__val__stranger"));
  // Account order: by nickname within one type.
  EXPECT_EQ(out.legend,
            (Legend{{"nofx", "Account nofx"}, {"late", "Account late"}, {"nobars", "Account nobars"}}));
  EXPECT_EQ(shared,
            (Legend{{"nobars", "Already listed"}, {"nofx", "Account nofx"}, {"late", "Account late"}}));
}

TEST_F(DatedPositions, WithoutAPortfolioSeriesTheRowsDatesAndTodayMakeTheGrid) {
  const std::vector<core::Account> accounts = {nicknamed_account("a", "A")};
  const std::vector<HoldingSnapshot> rows = {snapshot_row("a", "V", 3, "0", Currency::USD, "10"),
                                             snapshot_row("a", "V", 1, "0", Currency::USD, "5")};
  auto out = combine_total_series({}, accounts, rows, bars, fx, Currency::USD, march_day(5), series, shared);
  ASSERT_EQ(out.total.size(), 3u);
  EXPECT_EQ(out.total[0].time, at(1));
  EXPECT_EQ(out.total[2].time, at(5));
  EXPECT_EQ(values(out.total), (std::vector<double>{5, 10, 10}));

  // No account or no row: the portfolio series as it is, nothing written.
  std::map<std::string, DatedSeries> untouched;
  Legend none;
  const DatedSeries portfolio = {{at(1), 7}};
  EXPECT_EQ(
      combine_total_series(portfolio, {}, rows, bars, fx, Currency::USD, march_day(5), untouched, none).total,
      portfolio);
  EXPECT_EQ(
      combine_total_series(portfolio, accounts, {}, bars, fx, Currency::USD, march_day(5), untouched, none)
          .total,
      portfolio);
  EXPECT_TRUE(untouched.empty());
  EXPECT_TRUE(none.empty());
}

// The money a snapshot-kept account's positions show put in: its value on each day it comes
// from nothing, in the base at that day's rate. A ledger account's rows are not its, and a
// position nothing values puts nothing in.
TEST_F(DatedPositions, AnAccountsValueFromNothingIsMoneyPutInOnItsDay) {
  fx.insert(Currency::EUR, march_day(5), dec("1.2"));
  bars[core::SecurityId("S")] =
      core::valuation::price_series(std::vector<core::PriceBar>{march_bar("S", 1, "10")});
  auto kept = [](const char* id, core::Tracking tracking) {
    core::Account a = nicknamed_account(id, id);
    a.tracking = tracking;
    return a;
  };
  const std::vector<core::Account> accounts = {
      kept("b", core::Tracking::Snapshot), kept("a", core::Tracking::Snapshot),
      kept("l", core::Tracking::Ledger), kept("u", core::Tracking::Snapshot)};
  const std::vector<HoldingSnapshot> rows = {
      snapshot_row("a", "a:VALUE", 2, "1", Currency::USD, "5000"),
      snapshot_row("a", "a:VALUE", 3, "1", Currency::USD, "5200"),  // a gain, not money put in
      snapshot_row("a", "a:VALUE", 4, "1", Currency::USD, "0"),
      snapshot_row("a", "a:VALUE", 6, "1", Currency::USD, "700"),  // from nothing again
      snapshot_row("b", "S", 5, "3", Currency::EUR),               // 3 × 10 at 1.2
      snapshot_row("l", "l:VALUE", 2, "1", Currency::USD, "900"),
      snapshot_row("u", "UNPRICED", 2, "4", Currency::USD)};
  const auto got = appearances(accounts, rows, bars, fx, Currency::USD);
  const std::vector<core::ledger_cash::Appearance> want = {
      {"a", march_day(2), dec("5000")}, {"a", march_day(6), dec("700")}, {"b", march_day(5), dec("36")}};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vek::data::history
