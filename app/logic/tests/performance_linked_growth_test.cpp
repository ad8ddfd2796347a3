// Accounts chosen together on the Performance page: their time-weighted return is that of
// one portfolio of them, found from what the snapshot publishes per account (the holdings'
// value and the step bases), not a sum of their own indexes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/logic/window/performance/series.h"
#include "data/history/return_series.h"

namespace vek::app::performance {
namespace {

using namespace std::chrono_literals;
using core::dec;
using core::SecurityId;
using core::TransactionKind;
using Kind = AccountScope::Kind;

// Day 1 is 2024-01-01.
core::Date day(int d) {
  return std::chrono::sys_days(2024y / std::chrono::January / 1d) + std::chrono::days(d - 1);
}

core::PriceBar bar(const char* security, int d, const char* close) {
  core::PriceBar b;
  b.security_id = SecurityId(security);
  b.ts = core::Instant(std::chrono::sys_days(day(d)) + std::chrono::hours(21));
  b.close = dec(close);
  return b;
}

core::Transaction row(const char* account, TransactionKind kind, const char* security, int d, const char* q,
                      const char* amount) {
  core::Transaction t;
  t.id = core::TransactionId(std::string(account) + security + std::to_string(d) + std::to_string(int(kind)));
  t.account_id = core::AccountId(account);
  t.security_id = SecurityId(security);
  t.kind = kind;
  t.trade_date = day(d);
  t.quantity = dec(q);
  t.amount = core::Money{dec(amount), core::Currency::USD};
  t.price = core::Money{core::Decimal(), core::Currency::USD};
  return t;
}

core::Holding holding(const char* account, const char* security, const char* q) {
  core::Holding h;
  h.id = core::holding_id(core::AccountId(account), SecurityId(security));
  h.account_id = core::AccountId(account);
  h.security_id = SecurityId(security);
  h.quantity = dec(q);
  return h;
}

core::Account account(const char* id) {
  core::Account a;
  a.id = core::AccountId(id);
  a.account_type = core::AccountType::Brokerage;
  a.nickname = id;
  return a;
}

// A sells half on day 4; B takes in a deposit and buys on day 2; C is given shares on day 3.
struct Ledger {
  std::vector<core::Account> accounts{account("A"), account("B"), account("C")};
  std::vector<core::Holding> holdings{holding("A", "S", "5"), holding("B", "T", "5"), holding("C", "S", "2")};
  std::vector<core::Transaction> transactions{
      row("A", TransactionKind::Buy, "S", 1, "10", "100"),
      row("B", TransactionKind::Transfer, "", 2, "0", "-1000"),  // cash in
      row("B", TransactionKind::Buy, "T", 2, "5", "100"),
      row("C", TransactionKind::Transfer, "S", 3, "2", "0"),
      row("A", TransactionKind::Sell, "S", 4, "5", "-60"),
  };
  core::valuation::SecurityMap securities;
  core::valuation::SeriesMap bars = core::valuation::series_map({
      {SecurityId("S"),
       {bar("S", 1, "10"), bar("S", 2, "11"), bar("S", 3, "12"), bar("S", 4, "12"), bar("S", 5, "15")}},
      {SecurityId("T"),
       {bar("T", 1, "20"), bar("T", 2, "20"), bar("T", 3, "22"), bar("T", 4, "24"), bar("T", 5, "24")}},
  });
  core::FxRates fx;

  Ledger() {
    for (const char* id : {"S", "T"}) {
      core::Security s;
      s.id = SecurityId(id);
      s.name = std::string("Stock ") + id;
      securities.emplace(s.id, s);
    }
  }

  // The snapshot's table as the worker fills it, with each account's first activity.
  std::pair<state::PortfolioSnapshot, FirstActivityDates> snapshot() const {
    auto out = data::history::return_series(
        {accounts, holdings, transactions, securities, bars, fx, core::Currency::USD, {}, day(5)});
    EXPECT_TRUE(out.ok());
    state::PortfolioSnapshot snap;
    FirstActivityDates first;
    if (!out.ok()) return {snap, first};
    snap.series = out->series;
    snap.series_accounts = out->pairs;
    for (const core::Transaction& t : transactions) {
      auto [it, added] = first.emplace(t.account_id.str(), t.trade_date);
      if (!added) it->second = std::min(it->second, t.trade_date);
    }
    return {snap, first};
  }
};

const core::DatedSeries& table(const state::PortfolioSnapshot& snap, const std::string& key) {
  return snap.series.at(key);
}

void expect_same_line(const core::DatedSeries& got, const core::DatedSeries& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].time, want[i].time) << i;
    EXPECT_NEAR(got[i].value, want[i].value, 1e-12 * std::abs(want[i].value)) << i;
  }
}

TEST(LinkedGrowth, EveryAccountIsThePortfolioAndOneIsItsOwnLine) {
  const Ledger ledger;
  const auto [snap, first] = ledger.snapshot();
  const std::vector<std::string> all{"A", "B", "C"};
  expect_same_line(core::performance::linked_growth_of(snap.series, first, all),
                   table(snap, "__investment__"));
  for (const std::string& id : all) {
    SCOPED_TRACE(id);
    expect_same_line(core::performance::linked_growth_of(snap.series, first, std::vector{id}),
                     table(snap, id));
  }

  // The page's headline and figures: every account compared, or added up, reads as All.
  ReportOptions options;
  options.percent = true;
  const core::theme::Theme theme;
  const CacheHandle none;
  const core::Instant now = core::Instant(std::chrono::sys_days(day(6)));
  const PerformanceReport whole = compute_report(snap, none, options, first, theme, now);
  ASSERT_TRUE(whole.metrics.total_return);
  for (const Kind kind : {Kind::Separate, Kind::Aggregate}) {
    options.scope = {kind, all};
    const PerformanceReport r = compute_report(snap, none, options, first, theme, now);
    EXPECT_EQ(r.headline.text, whole.headline.text);
    ASSERT_TRUE(r.metrics.total_return);
    EXPECT_NEAR(*r.metrics.total_return, *whole.metrics.total_return, 1e-12);
  }
}

TEST(LinkedGrowth, TwoAccountsStepAsOnePortfolioOfThem) {
  const Ledger ledger;
  const auto [snap, first] = ledger.snapshot();
  // Holdings' value over base, A's and B's together (B's deposit is cash, its buy money
  // put into the positions; A's sale takes money out):
  //   day 1  A 100 / 100 (its opening buy)
  //   day 2  A 110 / 100, B 100 / 100        210 / 200
  //   day 3  A 120 / 110, B 110 / 100        230 / 210
  //   day 4  A  60 / (120 − 60), B 120 / 110  180 / 170
  //   day 5  A  75 / 60, B 120 / 120          195 / 180
  const double d2 = 210.0 / 200, d3 = d2 * 230 / 210, d4 = d3 * 180 / 170, d5 = d4 * 195 / 180;
  const core::DatedSeries got =
      core::performance::linked_growth_of(snap.series, first, std::vector<std::string>{"B", "A"});
  ASSERT_EQ(got.size(), 5u);
  const std::vector<double> want{1, d2, d3, d4, d5};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i].value, want[i], 1e-12) << "day " << i + 1;

  ReportOptions options;
  options.percent = true;
  options.scope = {Kind::Aggregate, {"A", "B"}};
  const PerformanceReport r = compute_report(snap, CacheHandle{}, options, first, core::theme::Theme{},
                                             core::Instant(std::chrono::sys_days(day(6))));
  EXPECT_EQ(r.headline.text, "+31.9%");
  ASSERT_TRUE(r.metrics.total_return);
  EXPECT_NEAR(*r.metrics.total_return, d5 - 1, 1e-12);
}

}  // namespace
}  // namespace vek::app::performance
