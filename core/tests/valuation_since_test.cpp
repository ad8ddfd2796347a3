/*
 * Checks that a value history can be brought up to date from an earlier one instead of being
 * rebuilt. `book` makes the starting state, each case changes a new copy, and `since` values the
 * changed book with the earlier holdings, rows, bars and points at hand, while `fresh` values it
 * from nothing. Both results must match in every digit. A second run with altered earlier points
 * then shows which days were copied from them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/valuation_since.h"
#include "time_helpers.h"

namespace vek::core::valuation_since_testing {
namespace {

using time_testing::day;
using K = TransactionKind;

Instant close_of(int d) { return Instant(std::chrono::sys_days(day(d)) + std::chrono::hours(21)); }

// One account holding S (USD) and E (EUR) over days 1-20, bought and sold along the way.
struct Book {
  std::vector<Holding> holdings;
  std::vector<Transaction> transactions;
  valuation::SeriesMap bars;
};

Transaction txn(const char* security, K kind, int d, const char* q, const char* account = "a") {
  Transaction t;
  t.id = TransactionId(std::string(security) + "-" + std::to_string(d) + "-" + q);
  t.account_id = AccountId(account);
  t.security_id = SecurityId(security);
  t.kind = kind;
  t.trade_date = day(d);
  t.quantity = dec(q);
  t.amount = Money{dec("0"), Currency::USD};
  return t;
}

Holding holding(const char* security, const char* q, const char* account = "a") {
  Holding h;
  h.account_id = AccountId(account);
  h.security_id = SecurityId(security);
  h.quantity = dec(q);
  return h;
}

valuation::PriceSeries closes(int from, int to, int start_cents) {
  valuation::PriceSeries s;
  for (int d = from; d <= to; ++d) {
    // The price depends on the day and not on `from`, so a shorter range gives the same bars for
    // the days it covers. It also differs each day, so a point taken from the wrong day shows. S
    // on day 1 is 1000 + 7 cents, 10.07.
    const Decimal price = *Decimal::from_parts(static_cast<Decimal::u128>(start_cents + 7 * d), 2, false);
    s.push_back(close_of(d), price, price);
  }
  return s;
}

Book book() {
  Book b;
  // Holdings are today's and must agree with the rows, since past quantities are found by undoing
  // rows backwards: S is 10, then 20 after the split, then 12 after the sale. X stays listed at
  // zero because its days 12 to 14 are valued only through a holding.
  b.holdings = {holding("S", "12"), holding("E", "5"), holding("X", "0")};
  b.transactions = {txn("S", K::Buy, 2, "10"),   txn("E", K::Buy, 3, "5"),  txn("S", K::Split, 8, "2"),
                    txn("S", K::Sell, 11, "-8"), txn("X", K::Buy, 12, "4"), txn("X", K::Sell, 15, "-4")};
  b.bars[SecurityId("S")] = closes(1, 20, 1000);
  b.bars[SecurityId("E")] = closes(1, 20, 500);
  b.bars[SecurityId("X")] = closes(1, 20, 300);
  return b;
}

const valuation::SecurityMap& securities() {
  static const valuation::SecurityMap map = [] {
    valuation::SecurityMap m;
    for (const auto& [id, currency] :
         {std::pair{"S", Currency::USD}, {"E", Currency::EUR}, {"X", Currency::USD}}) {
      Security s;
      s.id = SecurityId(id);
      s.currency = currency;
      m.emplace(s.id, s);
    }
    return m;
  }();
  return map;
}

FxRates rates() {
  FxRates fx;
  fx.insert(Currency::EUR, day(1), dec("1.1"));
  fx.insert(Currency::EUR, day(9), dec("1.125"));
  return fx;
}

std::vector<ValuePoint> fresh(const Book& b) {
  const valuation::Holder one[] = {{b.holdings, b.transactions}};
  return valuation::portfolio_value_histories(one, securities(), b.bars, valuation::date_axis(b.bars),
                                              rates(), Currency::USD)
      .front();
}

// The history after the change from `then`, given the one found then as `points`.
std::vector<ValuePoint> since(const Book& then, const std::vector<ValuePoint>& points, const Book& now) {
  // These are pointers into `then.transactions`, so that vector must not grow or go away before
  // the call below returns.
  std::vector<const Transaction*> rows;
  for (const Transaction& t : then.transactions) rows.push_back(&t);
  const valuation::DateAxis axis_then = valuation::date_axis(then.bars);
  const valuation::EarlierHolder holders[] = {{then.holdings, rows, points}};
  const valuation::Holder one[] = {{now.holdings, now.transactions}};
  return valuation::portfolio_value_histories(one, securities(), now.bars, valuation::date_axis(now.bars),
                                              rates(), Currency::USD, {then.bars, axis_then, holders})
      .front();
}

// Equal points, digit for digit.
void expect_same(const std::vector<ValuePoint>& got, const std::vector<ValuePoint>& want,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].at, want[i].at) << what << " point " << i;
    // Text is compared because it tells 12 from 12.0, which a comparison of numbers could hide.
    EXPECT_EQ(got[i].value.amount.to_string(), want[i].value.amount.to_string()) << what << " point " << i;
  }
}

// After each kind of change the walk gives what a walk from nothing gives; given earlier
// points marked by a cent, it shows them exactly on the days the change cannot reach, so
// the days before `first_walked` were taken over and the others walked again.
TEST(ValueHistorySince, TakesOverOnlyTheDaysTheChangeCannotReach) {
  struct Case {
    const char* name;
    std::function<void(Book&)> change;
    int first_walked;  // 1: every day walked again
  };
  // What counts is the quantity rebuilt for earlier days. A buy of 1 today with the holding raised
  // to 13 still gives 12 yesterday, so only day 20 is walked; with the holding left at 12,
  // yesterday becomes 11 and every earlier day has to be walked again.
  const Case cases[] = {
      {"nothing", [](Book&) {}, 21},
      {"a buy today, its holding with it",
       [](Book& b) {
         b.transactions.push_back(txn("S", K::Buy, 20, "1"));
         b.holdings[0].quantity = dec("13");
       },
       20},
      {"a buy today, the holding left as it was",
       [](Book& b) { b.transactions.push_back(txn("S", K::Buy, 20, "1")); }, 1},
      {"an older sell of fewer shares, its holding with it",
       [](Book& b) {
         // 14 + 6 gives the same 20 shares before day 11 as 12 + 8 did, so the earlier days stand.
         b.transactions[3].quantity = dec("-6");
         b.holdings[0].quantity = dec("14");
       },
       11},
      {"the same quantity written to another place",
       [](Book& b) {
         // The number is the same, but undoing the sale now gives 20.0 where it gave 20, and
         // points must match in digits, so no day can be kept.
         b.transactions[3].quantity = dec("-8.0");
         b.holdings[0].quantity = dec("12.0");
       },
       1},
      {"a first buy of another security",
       [](Book& b) {
         b.holdings.push_back(holding("N", "3"));
         b.transactions.push_back(txn("N", K::Buy, 17, "3"));
         b.bars[SecurityId("N")] = closes(10, 20, 200);
       },
       17},
      {"a split further back",
       [](Book& b) {
         b.transactions.push_back(txn("E", K::Split, 6, "3"));
         b.holdings[1].quantity = dec("15");
       },
       6},
      {"a new day of bars, the oldest falling out",
       [](Book& b) {
         for (auto& [id, s] : b.bars) {
           valuation::PriceSeries moved;
           // Starting at index 1 drops day 1, which had no point anyway, as the first buy is on
           // day 2. Day 21 is then the only day to walk.
           for (size_t i = 1; i < s.size(); ++i) moved.push_back(s.ts[i], s.price[i], s.price[i]);
           moved.push_back(close_of(21), dec("9.99"), dec("9.99"));
           s = std::move(moved);
         }
       },
       21},
      {"one bar mended in the middle",
       [](Book& b) {
         auto& s = b.bars[SecurityId("E")];
         valuation::PriceSeries mended;
         // Index 13 is day 14, as the bars start at day 1.
         for (size_t i = 0; i < s.size(); ++i)
           mended.push_back(s.ts[i], i == 13 ? dec("6.66") : s.price[i], s.price[i]);
         s = std::move(mended);
       },
       14},
      {"a bar of a security no longer held from the day it was sold",
       [](Book& b) { b.bars[SecurityId("X")] = closes(1, 14, 300); }, 15},
  };
  const Book then = book();
  const std::vector<ValuePoint> points = fresh(then);
  ASSERT_EQ(points.size(), 19u);  // days 2-20
  std::vector<ValuePoint> marked = points;
  // The cent tells a copied point from one walked again; with the plain earlier points both would
  // be equal.
  for (ValuePoint& p : marked) p.value.amount = p.value.amount + dec("0.01");
  for (const Case& c : cases) {
    Book now = book();
    c.change(now);
    const std::vector<ValuePoint> want = fresh(now);
    expect_same(since(then, points, now), want, c.name);
    std::vector<ValuePoint> expected = want;
    // The same index fits both lists because every case's history still starts on day 2. Where
    // bars reach day 21, that point lies past the end of `marked`, but it is not before
    // `first_walked` and so is not looked up.
    for (size_t i = 0; i < expected.size(); ++i)
      if (local_date(expected[i].at) < day(c.first_walked)) expected[i] = marked.at(i);
    expect_same(since(then, marked, now), expected, std::string(c.name) + ", marked");
  }
}

}  // namespace
}  // namespace vek::core::valuation_since_testing
