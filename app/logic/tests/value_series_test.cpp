/*
 * Checks the value and return histories built from holdings, trades and daily closes, along with
 * the cash and account names shown beside them. One small portfolio feeds most tests, with prices
 * and quantities simple enough to work each day out by hand. Value points are quantity times
 * close; return points chain each day's value over the previous value plus money added that day,
 * starting from 1. Accounts are computed alone, together and as a whole portfolio, and the results
 * have to agree.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "app/logic/tests/startup_fakes.h"
#include "core/account_labels.h"
#include "core/holding_figures.h"
#include "data/history/cash_history.h"
#include "data/history/value_series.h"

namespace vek::data::history {
namespace {

using namespace std::chrono_literals;
using core::dec;
using core::SecurityId;
using core::TransactionKind;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::January;
using std::chrono::sys_days;

// Day 1 is 2024-01-01.
core::Date january_day(int d) { return sys_days(2024y / January / 1d) + days(d - 1); }

// The time defaults to 21:00 UTC, which still falls on the same UTC day; a caller can pass another
// hour to test the edge of a day.
core::PriceBar january_bar(const char* security, int d, const char* close, int hour = 21) {
  core::PriceBar b;
  b.security_id = SecurityId(security);
  b.ts = core::Instant(sys_days(january_day(d)) + hours(hour));
  b.close = dec(close);
  return b;
}

core::Holding holding(const char* account, const char* security, const char* q) {
  core::Holding h;
  h.account_id = core::AccountId(account);
  h.security_id = SecurityId(security);
  h.quantity = dec(q);
  return h;
}

// Amounts are positive for money put in. Tests build a sale from this by passing a negative amount
// and then changing the kind.
core::Transaction buy(const char* account, const char* security, int d, const char* q, const char* amount) {
  core::Transaction t;
  t.account_id = core::AccountId(account);
  t.security_id = SecurityId(security);
  t.kind = TransactionKind::Buy;
  t.trade_date = january_day(d);
  t.quantity = dec(q);
  t.amount = core::Money{dec(amount), core::Currency::USD};
  return t;
}

core::Security security(const char* id, std::string name) {
  core::Security s;
  s.id = SecurityId(id);
  s.name = std::move(name);
  return s;
}

core::Account roth_account(const char* id) {
  core::Account a;
  a.id = core::AccountId(id);
  a.account_type = core::AccountType::RothIra;
  return a;
}

std::vector<double> ys(const std::vector<SeriesPoint>& points) {
  std::vector<double> out;
  for (const auto& p : points) out.push_back(p.y);
  return out;
}

// Each account covers one case: A mixes a stock with a money-market fund, B holds a security
// missing from the map, C holds only the fund and D has no prices. Where an account has trades,
// they add up to today's holding (A's 10 + 5 = 15 of S), and edits should keep that true or the
// expected values below no longer follow.
struct Portfolio {
  core::valuation::SecurityMap securities{{SecurityId("S"), security("S", "Stock Co")},
                                          {SecurityId("MM"), security("MM", "Money Market Fund")}};
  // MM and X have no bars on some days, so the days come from all bars together and a gap uses the
  // last close before it.
  core::valuation::SeriesMap bars = core::valuation::series_map({
      {SecurityId("S"),
       {january_bar("S", 1, "10"), january_bar("S", 2, "11"), january_bar("S", 3, "12"),
        january_bar("S", 4, "13"), january_bar("S", 5, "14")}},
      {SecurityId("MM"), {january_bar("MM", 1, "1"), january_bar("MM", 3, "1")}},
      {SecurityId("X"), {january_bar("X", 1, "5"), january_bar("X", 3, "5"), january_bar("X", 5, "5")}},
  });
  std::vector<core::Holding> holdings{holding("A", "S", "15"), holding("A", "MM", "100"),
                                      holding("B", "X", "2"), holding("C", "MM", "50"),
                                      holding("D", "NOBARS", "3")};
  std::vector<core::Transaction> transactions{
      buy("A", "S", 1, "10", "100"), buy("A", "S", 3, "5", "60"), buy("A", "MM", 3, "100", "100"),
      buy("B", "X", 1, "1", "5"),    buy("B", "X", 3, "1", "5"),
  };
  std::optional<AccountTwrSeries> series(const char* id) const {
    return account_twr_series(holdings, core::AccountId(id), transactions, securities, bars, roth_account(id),
                              {}, core::Currency::USD);
  }
};

// Account A holds 10 shares on days 1 and 2 and 15 from day 3, giving 10×10, 10×11, 15×12, 15×13
// and 15×14. The 100 in the fund is absent from each value.
TEST(AccountSeries, OnlyTradesOfNonCashSecuritiesAreFlows) {
  Portfolio p;
  auto a = p.series("A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->account_id, "A");
  EXPECT_EQ(a->display_name, "Roth IRA");
  EXPECT_EQ(ys(a->value_points), (std::vector<double>{100, 110, 180, 195, 210}));
  // The stock bought on day 3 is money added; the money-market purchase that day is not.
  ASSERT_EQ(a->return_points.size(), 5u);
  EXPECT_DOUBLE_EQ(a->return_points[1].y, 1.1);
  // Day 3 divides 180 by 110 + 60, the earlier value plus the stock bought. Counting the fund
  // purchase as well would make the divisor 270. Days 4 and 5 have no flows, so the chain shortens
  // to 1.1 × 210 / 170.
  EXPECT_NEAR(a->return_points[2].y, 1.1 * 180 / 170, 1e-12);
  EXPECT_NEAR(a->return_points[4].y, 1.1 * 210 / 170, 1e-12);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(a->return_points[i].x, a->value_points[i].x);

  // A holding whose security is unknown counts as non-cash: its day-3 buy is a flow, so a
  // flat price keeps the index flat while the value doubles.
  auto b = p.series("B");
  ASSERT_TRUE(b);
  // X has no bar on days 2 and 4 and keeps its close of 5, so the value moves only when the second
  // share arrives.
  EXPECT_EQ(ys(b->value_points), (std::vector<double>{5, 5, 10, 10, 10}));
  EXPECT_EQ(ys(b->return_points), (std::vector<double>{1, 1, 1, 1, 1}));
}

TEST(AccountSeries, AccountsWithoutValuedHistoryGiveNothing) {
  Portfolio p;
  // Cash-like holdings are left out of the value history itself, so an account holding
  // only those has no points at all.
  EXPECT_FALSE(p.series("C"));
  EXPECT_FALSE(p.series("D"));  // holdings, but no bars for them
  EXPECT_FALSE(p.series("E"));  // no holdings
  EXPECT_FALSE(p.series("a"));  // ids compare byte for byte
}

// A position sold out by today was still worth something while it was held.
TEST(AccountSeries, APositionSoldOutCountsWhileItWasHeld) {
  Portfolio p;
  // F has no holding, so its ten shares exist only through this sale and the purchase added below.
  // From the day of the sale nothing is held and no points are given.
  core::Transaction sell = buy("F", "S", 3, "10", "-120");
  sell.kind = TransactionKind::Sell;
  p.transactions.push_back(buy("F", "S", 1, "10", "100"));
  p.transactions.push_back(sell);
  auto f = p.series("F");
  ASSERT_TRUE(f);
  EXPECT_EQ(ys(f->value_points), (std::vector<double>{100, 110})) << "days 1 and 2, at 10 and 11";
}

// The accounts computed together give each the series it gets alone, those without
// one included, in the order asked.
TEST(AccountSeries, AccountsTogetherGetTheSeriesEachGetsAlone) {
  Portfolio p;
  core::Transaction sell = buy("F", "S", 3, "10", "-120");
  sell.kind = TransactionKind::Sell;
  p.transactions.push_back(buy("F", "S", 1, "10", "100"));
  p.transactions.push_back(sell);
  // G opens on day 4, so its series starts there: 4 × 13 = 52, then 4 × 14 = 56.
  p.holdings.push_back(holding("G", "S", "4"));
  p.transactions.push_back(buy("G", "S", 4, "4", "52"));
  const char* const ids[] = {"G", "C", "A", "F", "B", "D", "E"};
  std::vector<core::Account> accounts;
  for (const char* id : ids) accounts.push_back(roth_account(id));
  std::vector<const core::Account*> order;
  // Addresses are taken only after accounts is complete, since a push_back that reallocates would
  // leave earlier pointers dangling.
  for (const auto& a : accounts) order.push_back(&a);
  // One axis, built from all the bars, serves the whole batch, and the results must still equal
  // those computed one account at a time.
  const auto axis = core::valuation::date_axis(p.bars);
  const auto each = account_twr_series_each(p.holdings, order, p.transactions, p.securities, p.bars, axis, {},
                                            core::Currency::USD);
  ASSERT_EQ(each.size(), std::size(ids));
  for (size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(each[i], p.series(ids[i])) << ids[i];
  ASSERT_TRUE(each[0]);
  EXPECT_EQ(ys(each[0]->value_points), (std::vector<double>{52, 56}));
  EXPECT_FALSE(each[1]);
}

// The total adds S and X and leaves out the fund: day 1 is 100 + 5 and day 3 is 180 + 10. The
// flows of A and B on day 3 are added as well, 60 + 5 = 65, which gives the divisor 115 + 65.
TEST(TotalSeries, TheWholePortfolioAndTheEmptyOne) {
  Portfolio p;
  auto total = total_twr_series(p.holdings, p.transactions, p.securities, p.bars, {}, core::Currency::USD);
  EXPECT_EQ(ys(total.value_points), (std::vector<double>{105, 115, 190, 205, 220}));
  ASSERT_EQ(total.return_points.size(), 5u);
  EXPECT_EQ(total.return_points[0].y, 1.0);
  EXPECT_NEAR(total.return_points[2].y, (115.0 / 105) * 190 / (115 + 65), 1e-12);

  // The trades are still passed in, but with no holdings at all both series are empty.
  auto empty = total_twr_series({}, p.transactions, p.securities, p.bars, {}, core::Currency::USD);
  EXPECT_TRUE(empty.value_points.empty());
  EXPECT_TRUE(empty.return_points.empty());
}

// Midnight UTC on 2 January is 19:00 on 1 January in New York, so a conversion through local time
// would move the point by hours or onto another day.
TEST(SeriesPoints, TimeIsCountedWithoutAnyZone) {
  app::testing::EnvGuard env;
  env.set("TZ", "America/New_York");
  ::tzset();
  const auto bars = core::valuation::series_map({{SecurityId("S"), {january_bar("S", 2, "12.345", 0)}}});
  const std::vector<core::Holding> holdings{holding("A", "S", "1")};
  auto series = total_twr_series(holdings, {}, {}, bars, {}, core::Currency::USD);
  // The zone is put back before the checks because a failing ASSERT returns from the test at once,
  // which would skip the tzset below.
  env.set("TZ", std::nullopt);
  ::tzset();
  ASSERT_EQ(series.value_points.size(), 1u);
  EXPECT_EQ(series.value_points[0].x, 1704153600.0);  // 2024-01-02T00:00:00Z
  EXPECT_EQ(series.value_points[0].y, 12.345);
}

// A money-market fund whose broker reports its basis in another currency holds its stored
// cost in that cost's currency, in the value history's cash as in the totals: the history
// filed the stored amount under the reported basis's currency.
TEST(AccountCash, AFundWithABasisReportedInAnotherCurrencyHoldsItsStoredCost) {
  core::Account account = roth_account("A");
  core::Holding fund = holding("A", "MM", "5000");
  fund.cost_basis = core::Money{dec("5000"), core::Currency::USD};
  fund.basis_reported = core::Money{dec("6850"), core::Currency::CAD};
  const core::valuation::SecurityMap securities{{SecurityId("MM"), security("MM", "Money Market Fund")}};
  const std::vector<core::Holding> holdings{fund};

  // No transactions are given, so the amount and its currency can only come from the holding.
  const auto cash = account_cash(account, {}, holdings, {}, securities);
  ASSERT_TRUE(cash);
  ASSERT_EQ(cash->held.size(), 1u);
  EXPECT_EQ(cash->held[0].currency, core::Currency::USD);
  EXPECT_EQ(cash->held[0].today, dec("5000"));

  // Works out the same fund along the path used for totals, with an empty rate table, and requires
  // the same currency and amount as the cash history.
  const core::HoldingFigures f = core::holding::figures(fund, &securities.at(SecurityId("MM")), nullptr, {},
                                                        core::FxRates{}, core::Currency::USD);
  EXPECT_EQ(f.valued_in, cash->held[0].currency);
  EXPECT_EQ(f.local_value, cash->held[0].today);
}

// A display name is trimmed, and one that is only spaces counts as absent. A nickname is taken as
// it stands whenever it is set, so an empty one gives an empty label and does not fall through to
// the account type.
TEST(AccountNames, DisplayNameThenNameThenKind) {
  struct Case {
    std::optional<std::string> display_name;
    std::optional<std::string> nickname;
    core::AccountType type;
    const char* label;
  };
  const Case cases[] = {
      {"  Main  ", "Joint", core::AccountType::Brokerage, "Main"},
      {"   ", "Joint", core::AccountType::Brokerage, "Joint"},
      {"   ", std::nullopt, core::AccountType::RothIra, "Roth IRA"},
      {std::nullopt, "", core::AccountType::TradIra, ""},
      {std::nullopt, std::nullopt, core::AccountType::TradIra, "Traditional IRA"},
      {std::nullopt, std::nullopt, core::AccountType::Plan401k, "401(k)"},
      {std::nullopt, std::nullopt, core::AccountType::Brokerage, "Brokerage"},
      {std::nullopt, std::nullopt, core::AccountType::custom("HSA"), "HSA"},
  };
  for (const auto& c : cases) {
    core::Account a;
    a.display_name = c.display_name;
    a.nickname = c.nickname;
    a.account_type = c.type;
    EXPECT_EQ(core::account_display_name(a), c.label);
  }
}

}  // namespace
}  // namespace vek::data::history
