#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cost_basis.h"
#include "log/log.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;
using std::chrono::March;
using std::chrono::sys_days;

// Day 1 is 2024-03-01.
Date march_day(int d) { return sys_days(2024y / March / 1d) + days(d - 1); }

Transaction txn(TransactionKind kind, int d, const char* q, const char* amount, Currency cur = Currency::USD,
                std::string account = "acc", std::string security = "S") {
  Transaction t;
  t.id = TransactionId("t" + std::to_string(d));
  t.account_id = AccountId(std::move(account));
  t.security_id = SecurityId(std::move(security));
  t.kind = kind;
  t.trade_date = march_day(d);
  t.quantity = dec(q);
  t.amount = Money{dec(amount), cur};
  return t;
}

BasisPoint pt(int d, const char* cost, const char* q) { return {march_day(d), dec(cost), dec(q)}; }

// One US dollar buys 0.8 euro throughout.
FxRates euro_rates() {
  FxRates fx;
  fx.insert(Currency::EUR, march_day(1), dec("1.25"));
  return fx;
}

TEST(CostBasis, FirstInFirstOutHistoryInBaseAtEachTradeDatesRate) {
  FxRates fx = euro_rates();
  fx.insert(Currency::EUR, march_day(5), dec("1.6"));  // one US dollar buys 0.625 euro from then on
  const std::vector<Transaction> ts = {
      txn(TransactionKind::Sell, 6, "5", "999"),  // same day as the buy below: buy first
      txn(TransactionKind::Buy, 6, "0", "25"),    // no shares: no lot holds it, as the holdings' cost
      txn(TransactionKind::Buy, 2, "10", "1000"), txn(TransactionKind::Buy, 3, "10", "1400"),
      txn(TransactionKind::Split, 8, "3", "0"),   txn(TransactionKind::Dividend, 9, "0", "-50"),
      txn(TransactionKind::Buy, 1, "0", "0"),  // nothing at all
  };
  auto h = cost_basis::position_lots(ts, fx, Currency::EUR);
  ASSERT_EQ(h.size(), 1u);
  // Both buys at 0.8, paid before the rate moved: the later rate changes none of it. The sale
  // takes half the first lot (400 EUR), leaving 1520.
  EXPECT_EQ(h[SecurityId("S")], (std::vector<BasisPoint>{pt(2, "800", "10"), pt(3, "1920", "20"),
                                                         pt(6, "1520", "15"), pt(8, "1520", "45")}));
}

// A holding's cost in the base is what its lots cost on their trade dates, valued apart from
// the rates since; a position no lot stands behind is at the rate of the day it is known
// from (a statement's date), or today's where no stored rate reaches back to it, and says so.
TEST(CostBasis, BaseCostOfLotsBoughtAtDifferentRates) {
  FxRates fx;
  fx.insert(Currency::EUR, march_day(1), dec("1.10"));
  fx.insert(Currency::GBP, march_day(1), dec("1.20"));
  fx.insert(Currency::GBP, march_day(3), dec("1.30"));
  fx.insert(Currency::GBP, march_day(5), dec("1.40"));
  // 10 bought at 1.20 (day 2, 1,200 USD), 10 at 1.30 (day 4, a day without a rate of its
  // own: day 3's), then 5 of the first sold: 500 + 1,000 GBP left, paid 600 + 1,300 USD.
  std::vector<Transaction> ts = {txn(TransactionKind::Buy, 2, "10", "1000", Currency::GBP),
                                 txn(TransactionKind::Buy, 4, "10", "1000", Currency::GBP),
                                 txn(TransactionKind::Sell, 6, "5", "700", Currency::GBP),
                                 txn(TransactionKind::Buy, 0, "4", "400", Currency::GBP, "early")};
  ts.back().id = TransactionId("t0");
  const auto usd = cost_basis::position_costs(ts, fx, Currency::USD);
  const auto eur = cost_basis::position_costs(ts, fx, Currency::EUR);
  EXPECT_EQ(usd.at({AccountId("acc"), SecurityId("S")}),
            (PositionCost{Currency::GBP, dec("1500"), dec("1900"), false}));
  // The running history says the same of the security.
  EXPECT_EQ(cost_basis::position_lots(ts, fx, Currency::USD).at(SecurityId("S")).back(), pt(6, "2380", "19"));

  struct Case {
    const char* what;
    const char* account;
    Money cost;
    Currency base;
    std::optional<BaseCost> want;
    core::Date as_of = march_day(9);
  };
  const Money gbp{dec("1500"), Currency::GBP};
  const std::vector<Case> cases = {
      {"the lots' own cost", "acc", gbp, Currency::USD, BaseCost{dec("1900"), CostRate::TradeDate}},
      {"in euro: each lot at that day's pound-to-euro rate", "acc", gbp, Currency::EUR,
       BaseCost{(dec("600") / dec("1.10")) + (dec("1300") / dec("1.10")), CostRate::TradeDate}},
      {"a broker's figure for the same lots: at their blend of rates",
       "acc",
       {dec("1800"), Currency::GBP},
       Currency::USD,
       BaseCost{dec("2280"), CostRate::TradeDate}},
      {"no transactions behind it: its as-of day's rate", "other", gbp, Currency::USD,
       BaseCost{dec("1950"), CostRate::AsOf}, march_day(4)},
      {"so, in euro: that day's pound-to-euro rate", "other", gbp, Currency::EUR,
       BaseCost{dec("1950") / dec("1.10"), CostRate::AsOf}, march_day(4)},
      {"known from before every stored rate: today's", "other", gbp, Currency::USD,
       BaseCost{dec("2100"), CostRate::Today}, march_day(0)},
      {"a lot before the first stored rate: at the earliest, said so",
       "early",
       {dec("400"), Currency::GBP},
       Currency::USD,
       BaseCost{dec("480"), CostRate::EarliestRate}},
      {"already in the base",
       "acc",
       {dec("1500"), Currency::USD},
       Currency::USD,
       BaseCost{dec("1500"), CostRate::TradeDate}},
      {"no rate at all", "acc", {dec("1500"), Currency::JPY}, Currency::USD, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto& positions = c.base == Currency::USD ? usd : eur;
    auto got =
        cost_basis::base_cost(AccountId(c.account), SecurityId("S"), c.cost, c.as_of, positions, fx, c.base);
    if (got && c.want) got->amount = got->amount.round_dp(10);
    auto want = c.want;
    if (want) want->amount = want->amount.round_dp(10);
    EXPECT_EQ(got, want) << c.what;
  }
}

// A realized gain in the base is what each sale brought at its day's rate less what its lots
// were paid at theirs, whatever the rate is today. Pounds bought at 1.20 and 1.30 dollars and
// sold at 1.40 and 1.50: the gain takes in the pound's rise while the shares were held.
TEST(CostBasis, RealizedGainOfSalesAndLotsAtTheirTradeDatesRates) {
  FxRates fx;
  fx.insert(Currency::EUR, march_day(1), dec("1.10"));
  fx.insert(Currency::EUR, march_day(7), dec("1.25"));
  for (const auto& [day, rate] : {std::pair{1, "1.20"}, {3, "1.30"}, {5, "1.40"}, {7, "1.50"}, {9, "1.80"}})
    fx.insert(Currency::GBP, march_day(day), dec(rate));
  const auto gbp = [](TransactionKind kind, int d, const char* q, const char* amount) {
    return txn(kind, d, q, amount, Currency::GBP);
  };
  // 10 for 1,000 (1,200 USD), 10 for 1,200 (1,560 USD), 5 sold for 700 (980 USD), a 2:1 split,
  // 20 sold for 1,500 (2,250 USD), a dividend that moves no share.
  const std::vector<Transaction> ledger = {
      gbp(TransactionKind::Buy, 2, "10", "1000"),  gbp(TransactionKind::Buy, 4, "10", "1200"),
      gbp(TransactionKind::Sell, 6, "5", "700"),   gbp(TransactionKind::Split, 7, "2", "0"),
      gbp(TransactionKind::Sell, 8, "20", "1500"), gbp(TransactionKind::Dividend, 9, "0", "-40"),
  };
  std::vector<const Transaction*> rows;
  for (const Transaction& t : ledger) rows.push_back(&t);
  // The second sale takes 20 of the 30 split shares.
  const std::vector<LotDisposal> chosen = {{TransactionId("t6"), LotId("t4"), dec("5")},
                                           {TransactionId("t8"), LotId("t4"), dec("10")}};
  struct Case {
    const char* what;
    LotMethod method;
    Currency base;
    const char* own;
    Decimal base_gain;
  };
  const std::vector<Case> cases = {
      // Half the first lot (500, 600 USD), then its other half and half the second
      // (500 + 600 GBP, 600 + 780 USD): 200 + 400 GBP, 380 + 870 USD.
      {"first in, first out", LotMethod::Fifo, Currency::USD, "600", dec("1250")},
      // Half the second lot (600, 780 USD), then its other half and half the first.
      {"last in, first out", LotMethod::Lifo, Currency::USD, "500", dec("1070")},
      // Half the second lot, then its rest and half the first: as last in, first out.
      {"the lots chosen", LotMethod::SpecificId, Currency::USD, "500", dec("1070")},
      // In euro the dollar figures of the first three days are over 1.10; the last sale
      // brought 2,250 USD at 1.25, 1,800 EUR.
      {"in euro", LotMethod::Fifo, Currency::EUR, "600",
       dec("1800") + (dec("980") - dec("600") - dec("1380")) / dec("1.1")},
      {"in its own currency", LotMethod::Fifo, Currency::GBP, "600", dec("600")},
  };
  for (const Case& c : cases) {
    const PositionGain got = cost_basis::realized_gain(rows, c.method, chosen, fx, c.base);
    EXPECT_EQ(got.currency, Currency::GBP) << c.what;
    EXPECT_EQ(got.own, dec(c.own)) << c.what;
    ASSERT_TRUE(got.base) << c.what;
    EXPECT_EQ(got.base->round_dp(10), c.base_gain.round_dp(10)) << c.what;
    EXPECT_FALSE(got.sold_without_basis) << c.what;
  }

  // No rate brings yen into the base: the gain is unknown there, never the yen figure.
  const std::vector<Transaction> yen = {txn(TransactionKind::Buy, 2, "1", "100", Currency::JPY),
                                        txn(TransactionKind::Sell, 3, "1", "150", Currency::JPY)};
  const std::vector<const Transaction*> yen_rows = {&yen[0], &yen[1]};
  const PositionGain unrated = cost_basis::realized_gain(yen_rows, LotMethod::Fifo, {}, fx, Currency::USD);
  EXPECT_EQ(unrated.own, dec("50"));
  EXPECT_EQ(unrated.base, std::nullopt);

  // Shares moved in without a cost and sold have no gain, and the position says it sold them;
  // shares moved in with their cost are a lot at the move's rate.
  const std::vector<Transaction> moved = {gbp(TransactionKind::Transfer, 2, "4", "0"),
                                          gbp(TransactionKind::Transfer, 4, "2", "200"),
                                          gbp(TransactionKind::Sell, 6, "6", "900")};
  const std::vector<const Transaction*> moved_rows = {&moved[0], &moved[1], &moved[2]};
  const PositionGain partly = cost_basis::realized_gain(moved_rows, LotMethod::Fifo, {}, fx, Currency::USD);
  EXPECT_TRUE(partly.sold_without_basis);
  EXPECT_EQ(partly.own, dec("100"));                             // 2 at 150 over 200
  EXPECT_EQ(partly.base, dec("300") * dec("1.4") - dec("260"));  // 420 USD over 200 at 1.30
}

TEST(CostBasis, SellsWithoutStateAndSoldOut) {
  // Selling first: no state, no point.
  EXPECT_TRUE(
      cost_basis::position_lots(std::vector{txn(TransactionKind::Sell, 1, "2", "20")}, {}, Currency::USD)
          .empty());
  EXPECT_EQ(
      cost_basis::lots_for_position(AccountId("acc"), SecurityId("S"),
                                    std::vector{txn(TransactionKind::Sell, 1, "2", "20")}, {}, Currency::USD),
      std::nullopt);

  const std::vector<Transaction> ts = {
      txn(TransactionKind::Buy, 1, "5", "50"), txn(TransactionKind::Sell, 2, "7", "90"),
      txn(TransactionKind::Sell, 3, "1", "10"), txn(TransactionKind::Split, 4, "2", "0"),
      txn(TransactionKind::Sell, 5, "0", "10")};
  auto h = cost_basis::position_lots(ts, {}, Currency::USD);
  // Oversold to zero; later sells and splits add nothing.
  EXPECT_EQ(h[SecurityId("S")], (std::vector<BasisPoint>{pt(1, "50", "5"), pt(2, "0", "0")}));
}

TEST(CostBasis, APositionWithoutARateIsLeftOut) {
  const std::vector<Transaction> ts = {txn(TransactionKind::Buy, 1, "10", "100", Currency::JPY),
                                       txn(TransactionKind::Buy, 2, "4", "40", Currency::USD, "b"),
                                       txn(TransactionKind::Sell, 3, "2", "30", Currency::USD, "b")};
  auto h = cost_basis::position_lots(ts, euro_rates(), Currency::USD);
  EXPECT_EQ(h[SecurityId("S")], (std::vector<BasisPoint>{pt(2, "40", "4"), pt(3, "20", "2")}));
}

TEST(CostBasis, PositionsAndMismatches) {
  const std::vector<Transaction> ts = {
      txn(TransactionKind::Buy, 1, "5", "50", Currency::USD, "a1"),
      txn(TransactionKind::Buy, 2, "3", "60", Currency::USD, "a2"),
      txn(TransactionKind::Buy, 3, "1", "10", Currency::USD, "a1", "T"),
  };
  // position_lots merges accounts; lots_for_position selects one first.
  EXPECT_EQ(cost_basis::position_lots(ts, {}, Currency::USD)[SecurityId("S")].back(), pt(2, "110", "8"));
  EXPECT_EQ(cost_basis::lots_for_position(AccountId("a2"), SecurityId("S"), ts, {}, Currency::USD),
            (PositionBasis{dec("60"), dec("3")}));
  EXPECT_EQ(cost_basis::lots_for_position(AccountId("a2"), SecurityId("T"), ts, {}, Currency::USD),
            std::nullopt);

  auto holding = [](std::string acc, std::string sec, const char* q) {
    Holding h;
    h.account_id = AccountId(std::move(acc));
    h.security_id = SecurityId(std::move(sec));
    h.quantity = dec(q);
    return h;
  };
  const std::vector<Holding> holdings = {holding("a1", "S", "5.00"), holding("a2", "S", "4"),
                                         holding("a3", "U", "3"), holding("a1", "T", "1")};
  EXPECT_EQ(cost_basis::quantity_mismatches(holdings, ts, {}, Currency::USD),
            (std::vector<QuantityMismatch>{{AccountId("a2"), SecurityId("S"), dec("4"), dec("3")},
                                           {AccountId("a3"), SecurityId("U"), dec("3"), dec("0")}}));
}

// Shares moved between accounts are shares held: the position and its mismatch check count
// them as the tax lots do, a transfer in at the cost it carries.
TEST(CostBasis, TransfersMoveSharesAndTheirCost) {
  const std::vector<Transaction> ts = {
      txn(TransactionKind::Buy, 1, "10", "100"),
      txn(TransactionKind::Transfer, 2, "5", "80"),  // in, with its cost
      txn(TransactionKind::Transfer, 3, "3", "0"),   // in, cost unknown
      txn(TransactionKind::Transfer, 4, "-9", "-90"),
      txn(TransactionKind::Transfer, 5, "0", "-500"),  // cash only
  };
  // 18 shares at 180; 9 leave with half the cost.
  EXPECT_EQ(cost_basis::position_lots(ts, {}, Currency::USD).at(SecurityId("S")),
            (std::vector<BasisPoint>{pt(1, "100", "10"), pt(2, "180", "15"), pt(3, "180", "18"),
                                     pt(4, "90", "9")}));
  Holding held;
  held.account_id = AccountId("acc");
  held.security_id = SecurityId("S");
  held.quantity = dec("9");
  EXPECT_TRUE(cost_basis::quantity_mismatches(std::vector{held}, ts, {}, Currency::USD).empty());
  // Moving out of a position not held changes nothing.
  EXPECT_TRUE(cost_basis::position_lots(std::vector{txn(TransactionKind::Transfer, 1, "-2", "-20")}, {},
                                        Currency::USD)
                  .empty());
}

// Each account holding a security records the split: the merged position multiplies each
// account's shares once, never the whole position once per account's row.
TEST(CostBasis, SplitRowsOfSeveralAccountsMultiplyOnlyTheirOwnShares) {
  std::vector<Transaction> ts = {txn(TransactionKind::Buy, 1, "10", "100", Currency::USD, "a1"),
                                 txn(TransactionKind::Buy, 2, "4", "60", Currency::USD, "a2"),
                                 txn(TransactionKind::Sell, 3, "4", "50", Currency::USD, "a2"),
                                 txn(TransactionKind::Buy, 3, "6", "30", Currency::USD, "a3")};
  for (const char* account : {"a1", "a2", "a3"})
    ts.push_back(txn(TransactionKind::Split, 4, "2", "0", Currency::USD, account));
  ts.back().id = TransactionId("t4c");
  ts[4].id = TransactionId("t4a");
  ts[5].id = TransactionId("t4b");
  // a2 sold its own 4 at day 3, and their cost with them; a1's 10 and a3's 6 become 20 and
  // 12; a2, holding none, adds none.
  const auto h = cost_basis::position_lots(ts, {}, Currency::USD);
  EXPECT_EQ(h.at(SecurityId("S")).back(), pt(4, "130", "32"));
  EXPECT_EQ(cost_basis::lots_for_position(AccountId("a1"), SecurityId("S"), ts, {}, Currency::USD),
            (PositionBasis{dec("100"), dec("20")}));
}

// Rows beyond the decimal range are left out, and a position whose sums leave it takes no
// further part; the call says so once, with their count.
// The changes of every position, worked out once, summed over any set of accounts give what
// those accounts' rows alone give to the last digit: one security held in three accounts (one
// in euros at a rate of many places), transfers between them, a split, a sale past zero.
TEST(CostBasis, TheChangesSummedOverAccountsAreThoseAccountsOwnLots) {
  FxRates fx;
  fx.insert(Currency::EUR, march_day(1), dec("1.0837264519"));
  fx.insert(Currency::EUR, march_day(5), dec("1.1290457"));  // a later lot at its own day's rate
  std::vector<Transaction> ts;
  auto add = [&](TransactionKind kind, int d, const char* q, const char* amount, Currency cur,
                 const char* acc, const char* sec) {
    Transaction t = txn(kind, d, q, amount, cur, acc, sec);
    t.id = TransactionId("t" + std::to_string(ts.size()));
    ts.push_back(std::move(t));
  };
  add(TransactionKind::Buy, 1, "10", "1000.33", Currency::USD, "a", "S");
  add(TransactionKind::Buy, 1, "7", "700.07", Currency::EUR, "c", "S");
  add(TransactionKind::Buy, 2, "3", "333.33", Currency::USD, "b", "S");
  add(TransactionKind::Transfer, 3, "-4", "0", Currency::USD, "a", "S");
  add(TransactionKind::Transfer, 3, "4", "-401.2", Currency::USD, "b", "S");
  add(TransactionKind::Buy, 4, "5", "212.5", Currency::USD, "a", "T");
  add(TransactionKind::Split, 5, "2", "0", Currency::USD, "b", "S");
  add(TransactionKind::Sell, 6, "30", "3000", Currency::EUR, "c", "S");
  add(TransactionKind::Buy, 7, "1", "99.99", Currency::EUR, "c", "S");
  add(TransactionKind::Sell, 8, "3", "310", Currency::USD, "a", "S");

  const cost_basis::PositionChanges changes = cost_basis::position_changes(ts, fx, Currency::USD);
  EXPECT_EQ(cost_basis::sum_positions(changes).basis, cost_basis::ledger_basis(ts, fx, Currency::USD));
  const std::vector<std::vector<std::string>> scopes = {{"a"},      {"b"},           {"c"},
                                                        {"a", "c"}, {"c", "b", "a"}, {"x"}};
  for (const auto& scope : scopes) {
    std::vector<Transaction> own;
    std::vector<AccountId> ids;
    for (const auto& id : scope) ids.emplace_back(id);
    for (const Transaction& t : ts)
      if (std::find(ids.begin(), ids.end(), t.account_id) != ids.end()) own.push_back(t);
    EXPECT_EQ(cost_basis::sum_positions(changes, ids).basis, cost_basis::ledger_basis(own, fx, Currency::USD))
        << scope.size() << " accounts from " << scope.front();
  }
}

TEST(CostBasis, RowsBeyondTheDecimalRangeAreLoggedOnceACall) {
  log::Capture logs;
  const std::string huge = Decimal::max_value().to_string();
  const std::vector<Transaction> ts = {
      txn(TransactionKind::Buy, 1, "10", "5"), txn(TransactionKind::Buy, 2, "1", huge.c_str()),
      txn(TransactionKind::Buy, 3, "1", huge.c_str()), txn(TransactionKind::Buy, 4, "1", "5")};
  const auto h = cost_basis::position_lots(ts, {}, Currency::USD);
  EXPECT_EQ(h.at(SecurityId("S")).back().quantity, dec("10"));
  ASSERT_EQ(logs.count("left out of the cost basis"), 1u);
  EXPECT_EQ(logs.records()[0].fields,
            (std::vector<std::pair<std::string, std::string>>{{"count", "3"}, {"first", "t2"}}));
}

}  // namespace
}  // namespace vek::core
