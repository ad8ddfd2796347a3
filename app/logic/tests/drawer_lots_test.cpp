/*
 * Checks the figures and texts a security drawer shows for tax lots and dividends. Small helpers
 * build ledger transactions, put them into accounts and the accounts into a position, which then
 * goes through compute_position_lots or dividend_history. The rows, notes, totals and headings
 * made from those results are compared with hand-worked values. Several results are optional, so
 * the tests tell "no data yet" (nullopt) apart from "data with nothing in it". Apart from a
 * counter that numbers the transactions, the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/pages/security/dividends.h"
#include "app/logic/pages/security/drawer_bodies.h"
#include "app/logic/pages/security/lots.h"
#include "core/tests/time_helpers.h"
#include "reactive/reactive.h"

namespace vek::app::security {
namespace {

using core::Decimal;
using core::TransactionKind;
using namespace std::chrono;

using core::dec;
using core::time_testing::ymd;
// Goes through sys_days because a calendar date has no day arithmetic of its own. A negative n
// gives a later date, which the "future" row below uses with -3.
core::Date days_before(core::Date d, int n) { return core::Date{sys_days(d) - days(n)}; }

// The signs follow the ledger: a buy has a negative amount, and a sell has a positive amount with
// a positive quantity. A transfer puts its direction in the sign of the quantity, and a split puts
// its ratio there, so "2" means 2-for-1.
core::Transaction trade(TransactionKind kind, core::Date date, const char* quantity, const char* amount,
                        std::string id = "") {
  // Lives as long as the process, so transactions made without an id get different ones. The
  // numbers depend on which tests ran before, so no expectation may name one.
  static int next = 0;
  core::Transaction t;
  t.id = core::TransactionId(id.empty() ? "t" + std::to_string(++next) : id);
  t.kind = kind;
  t.trade_date = date;
  t.quantity = dec(quantity);
  t.amount = core::Money{dec(amount), core::Currency::USD};
  return t;
}

state::PositionAccount account(std::string label, std::vector<core::Transaction> transactions) {
  state::PositionAccount a;
  // Must come before the move on the next line, which leaves label with unspecified contents.
  a.account_id = "acct-" + label;
  a.label = std::move(label);
  a.transactions = std::move(transactions);
  return a;
}

// The single bar carries a close and leaves its ts as constructed. Tests that need a quote newer
// or older than the bar set the quote's ts relative to that one.
state::PositionDetail position(std::vector<state::PositionAccount> accounts, const char* close = "120") {
  state::PositionDetail p;
  p.security_id = "sec-acme";
  p.ticker = "ACME";
  core::PriceBar bar;
  bar.close = dec(close);
  p.bars.push_back(bar);
  p.accounts = std::move(accounts);
  return p;
}

// Shares no lot holds because their cost is not known are said under the account's lots:
// those still held, and those sold (their sale has no gain). An account with only those
// still shows.
TEST(LotsList, SharesWithoutACostAreSaidUnderTheLots) {
  // First in, first out takes the 5.105 sold from the bought 0.105 first and the other 5 from the
  // 20 transferred in for no amount. That uses up the one lot with a cost and leaves 15 shares
  // without one, hence "15 held" and "5 sold" below. The IRA has no lot at any time.
  const state::PositionDetail held =
      position({account("Brokerage", {trade(TransactionKind::Buy, ymd(2024, 1, 2), "0.105", "-25"),
                                      trade(TransactionKind::Transfer, ymd(2024, 1, 10), "20", "0"),
                                      trade(TransactionKind::Sell, ymd(2024, 3, 1), "5.105", "600")}),
                account("IRA", {trade(TransactionKind::Transfer, ymd(2024, 1, 10), "3", "0")})});
  const auto lots = compute_position_lots(held, core::LotMethod::Fifo);
  ASSERT_TRUE(lots);
  // The IRA must stay listed although it has no lot, since its note has nowhere else to appear.
  ASSERT_EQ(lots->accounts.size(), 2U);
  EXPECT_TRUE(lots->accounts[0].lots.empty());
  EXPECT_EQ(basis_notes(lots->accounts[0]),
            (std::vector<std::string>{"15 sh held without a cost basis",
                                      "5 sh sold without a cost basis: no gain is counted for them"}));
  EXPECT_EQ(basis_notes(lots->accounts[1]), (std::vector<std::string>{"3 sh held without a cost basis"}));
  EXPECT_TRUE(has_any_lot(*lots)) << "no lot, but shares to say";
  // Shares without a cost count here too: neither account has a lot, yet both have something to
  // show and so need their names.
  EXPECT_TRUE(several_accounts_with_lots(*lots));
  // The counterpart: a buy with an amount has a known cost, so there is nothing to note.
  const auto plain = compute_position_lots(
      position({account("Brokerage", {trade(TransactionKind::Buy, ymd(2024, 1, 2), "1", "-25")})}),
      core::LotMethod::Fifo);
  EXPECT_TRUE(basis_notes(plain->accounts[0]).empty());
}

TEST(LotsTable, RowTexts) {
  // A fixed day keeps the ages, and so the suffixes, independent of the clock.
  const core::Date today = ymd(2026, 12, 21);
  struct Case {
    const char* name;
    // Days between the trade and today. The values sit on the edges of the units: 29 is still days
    // and 30 the first month, 364 reads as 12 months and 365 as the first year.
    int age;
    // Trailing zeros are dropped in the text: "10.500" reads "10.5" and "1.0" reads "1".
    const char* quantity;
    const char* cost;
    // A null pointer stands for no known price, which is different from a price of "0".
    const char* price;
    // The part after the date. It is empty for a trade date in the future, which has no age to
    // tell.
    std::string acquired_suffix;
    // In order: acquired text, quantity, cost per share, value, gain with its percentage, and the
    // sign that picks the colour. The first is left empty here and filled in by the loop.
    LotRowTexts want;
  };
  // The "gain" row worked through: 10 shares at 120 are worth 1,200, less the cost of 1,000 is
  // 200, and 200 / 1,000 is +20.00%. In "ties to even", 0.01 / 8 is exactly 0.125%, which goes to
  // 0.12 and not 0.13. In "loss under a cent", -0.004 / 8.004 is about -0.05%, so the percentage
  // shows a loss while the amount reads $0.00 and the sign is 0.
  const std::vector<Case> cases = {
      {"gain",
       0,
       "10",
       "1000",
       "120",
       " · today",
       {"", "10", "$100.00", "$1,200.00", "$200.00 (+20.00%)", 1}},
      {"loss",
       29,
       "10",
       "1000",
       "90",
       " · 29d ago",
       {"", "10", "$100.00", "$900.00", "-$100.00 (-10.00%)", -1}},
      {"zero gain",
       30,
       "10",
       "1000",
       "100",
       " · 1mo ago",
       {"", "10", "$100.00", "$1,000.00", "$0.00 (0.00%)", 0}},
      {"trailing zeros",
       364,
       "10.500",
       "1050",
       "100",
       " · 12mo ago",
       {"", "10.5", "$100.00", "$1,050.00", "$0.00 (0.00%)", 0}},
      {"a year", 365, "3", "300", "100", " · 1y ago", {"", "3", "$100.00", "$300.00", "$0.00 (0.00%)", 0}},
      {"future", -3, "3", "300", "100", "", {"", "3", "$100.00", "$300.00", "$0.00 (0.00%)", 0}},
      // A price of zero is a price; no price known leaves the value and the gain unwritten
      // (they read "$0.00" and "-100.00%" beside a holdings row valued at its quote).
      {"price of zero",
       45,
       "2",
       "50",
       "0",
       " · 1mo ago",
       {"", "2", "$25.00", "$0.00", "-$50.00 (-100.00%)", -1}},
      {"no price", 45, "2", "50", nullptr, " · 1mo ago", {"", "2", "$25.00", "\u2014", "\u2014", 0}},
      // Neither division can fail on zero: a lot of no shares has no cost a share, and one
      // that cost nothing no percentage of its cost, as its holding's G/L % has none.
      {"zero cost and quantity",
       400,
       "0",
       "0",
       "10",
       " · 1y ago",
       {"", "0", "\u2014", "$0.00", "$0.00 (\u2014)", 0}},
      {"a cost and no shares",
       400,
       "0",
       "5",
       "10",
       " · 1y ago",
       {"", "0", "\u2014", "$0.00", "-$5.00 (-100.00%)", -1}},
      {"shares that cost nothing",
       400,
       "5",
       "0",
       "10",
       " · 1y ago",
       {"", "5", "$0.00", "$50.00", "$50.00 (\u2014)", 1}},
      // Half to even on the percentage, cut never rounded on the quantity.
      {"ties to even", 1, "1.0", "8", "8.01", " · 1d ago", {"", "1", "$8.00", "$8.01", "$0.01 (+0.12%)", 1}},
      // The colour goes by the gain as written: a loss that reads no cent is neutral, whatever
      // its percentage; one cent keeps the loss colour.
      {"loss that reads zero",
       2,
       "1",
       "8.00001",
       "8",
       " · 2d ago",
       {"", "1", "$8.00", "$8.00", "$0.00 (0.00%)", 0}},
      {"loss under a cent",
       2,
       "1",
       "8.004",
       "8",
       " · 2d ago",
       {"", "1", "$8.00", "$8.00", "$0.00 (-0.05%)", 0}},
      {"a cent's loss", 2, "1", "8.01", "8", " · 2d ago", {"", "1", "$8.01", "$8.00", "-$0.01 (-0.12%)", -1}},
  };
  for (const Case& c : cases) {
    core::Lot lot;
    lot.trade_date = days_before(today, c.age);
    lot.quantity = dec(c.quantity);
    lot.cost_basis = dec(c.cost);
    LotRowTexts want = c.want;
    // The date part comes from the shared formatter, so this table tests the age suffix and does
    // not depend on how dates are written.
    want.acquired = core::calendar_date_text(lot.trade_date) + c.acquired_suffix;
    const std::optional<core::Decimal> price = c.price ? std::optional(dec(c.price)) : std::nullopt;
    // Compares the whole row at once, so a field added to LotRowTexts and its equality is checked
    // here as well.
    EXPECT_EQ(lot_row_texts(lot, price, core::Currency::USD, today), want) << c.name;
  }
}

TEST(LotsTable, BeyondTheDecimalRangeReadsADash) {
  core::Lot lot;
  lot.trade_date = ymd(2026, 1, 1);
  // Times the price of 100,000 this is about 7.9e30, roughly a hundred times past the largest
  // Decimal. The value cannot be held, and the gain, which needs the value, goes with it. Both
  // must read as a dash and not fail.
  lot.quantity = dec("79228162514264337593543950");
  lot.cost_basis = dec("1");
  const LotRowTexts t = lot_row_texts(lot, dec("100000"), core::Currency::USD, ymd(2026, 2, 1));
  EXPECT_EQ(t.value, "\u2014");
  EXPECT_EQ(t.gain, "\u2014");
}

TEST(PositionLots, MethodsAccountsAndAbsence) {
  // Builds the transactions anew for each label, so accounts placed in one position do not share
  // transaction ids.
  const auto buys_then_sell = [](std::string label) {
    return account(std::move(label), {trade(TransactionKind::Buy, ymd(2024, 1, 2), "10", "-1000"),
                                      trade(TransactionKind::Buy, ymd(2025, 1, 2), "10", "-1500"),
                                      trade(TransactionKind::Sell, ymd(2026, 1, 2), "5", "700")});
  };
  const state::PositionDetail one = position({buys_then_sell("Brokerage")});
  const auto fifo = compute_position_lots(one, core::LotMethod::Fifo);
  const auto lifo = compute_position_lots(one, core::LotMethod::Lifo);
  // Both are dereferenced below, so the test has to stop here if either is missing.
  ASSERT_TRUE(fifo && lifo);
  ASSERT_EQ(fifo->accounts.size(), 1U);
  ASSERT_EQ(fifo->accounts[0].lots.size(), 2U);
  EXPECT_EQ(fifo->accounts[0].lots[0].quantity, dec("5")) << "first in goes out first";
  // The lots stay in order of purchase under either method, so last in, first out shortens the
  // entry at index 1 and leaves index 0 whole.
  EXPECT_EQ(lifo->accounts[0].lots[1].quantity, dec("5")) << "last in goes out first";
  // Gives the next check its meaning: being equal to one method's result says something only if
  // the two methods differ.
  EXPECT_NE(fifo, lifo);
  EXPECT_EQ(compute_position_lots(one, core::LotMethod::SpecificId), fifo)
      << "without stored disposals Spec-ID is first in, first out";
  // With no quote set, the price is the close of the last bar.
  EXPECT_EQ(fifo->price, dec("120"));
  EXPECT_FALSE(several_accounts_with_lots(*fifo));

  // Two accounts with lots name their accounts; a sold-out one stays listed, lot-less.
  state::PositionDetail two = position({buys_then_sell("IRA"), buys_then_sell("Taxable")});
  EXPECT_TRUE(several_accounts_with_lots(*compute_position_lots(two, core::LotMethod::Fifo)));
  // Each account holds 10 + 10 - 5 = 15 shares, so this sale empties the second one exactly.
  two.accounts[1].transactions.push_back(trade(TransactionKind::Sell, ymd(2026, 2, 2), "15", "2000"));
  const auto one_left = compute_position_lots(two, core::LotMethod::Fifo);
  ASSERT_EQ(one_left->accounts.size(), 2U);
  EXPECT_TRUE(one_left->accounts[1].lots.empty());
  EXPECT_FALSE(several_accounts_with_lots(*one_left));
  EXPECT_TRUE(has_any_lot(*one_left));

  state::PositionDetail no_bars = position({buys_then_sell("Brokerage")});
  no_bars.bars.clear();
  // The lots are still computed without a price. Only the price is absent, and the rows then show
  // a dash for value and gain.
  EXPECT_EQ(compute_position_lots(no_bars, core::LotMethod::Fifo)->price, std::nullopt);
  // The live quote, as the holdings table values the position, with or without bars.
  no_bars.quote = core::Quote();
  no_bars.quote->last = dec("130");
  EXPECT_EQ(compute_position_lots(no_bars, core::LotMethod::Fifo)->price, dec("130"));
  state::PositionDetail quoted = one;
  quoted.quote = core::Quote();
  // An hour after the bar, so the quote is the newer of the two and its 125 wins over the close of
  // 120.
  quoted.quote->ts = one.bars.back().ts + std::chrono::hours(1);
  quoted.quote->last = dec("125");
  EXPECT_EQ(compute_position_lots(quoted, core::LotMethod::Fifo)->price, dec("125"));
  // A bar newer than the quote is the price the drawer's headline shows: the lots follow it.
  quoted.quote->ts = one.bars.back().ts - std::chrono::hours(1);
  EXPECT_EQ(compute_position_lots(quoted, core::LotMethod::Fifo)->price, dec("120"));
  // A position with no accounts gives a result without lots, whereas a position that has not
  // arrived, checked next, gives no result.
  EXPECT_FALSE(has_any_lot(*compute_position_lots(position({}), core::LotMethod::Fifo)));
  EXPECT_EQ(compute_position_lots(std::nullopt, core::LotMethod::Fifo), std::nullopt)
      << "nothing before the data arrives";
}

TEST(PositionLots, ARepeatedChoiceTellsTheReadersAgain) {
  // Owns the signal and the effect, and disposing of it at the end stops the effect.
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([] {
    const auto method = reactive::create_signal(core::LotMethod::Fifo);
    int runs = 0;
    reactive::create_effect([&] {
      // Subscribes the effect without using the value, so the count follows notifications and not
      // changes of value.
      method.track();
      ++runs;
    });
    select_lot_method(method, core::LotMethod::Lifo);
    select_lot_method(method, core::LotMethod::Lifo);
    // One run when the effect is created and one for each selection. The second selection stores
    // the value already there and must still notify, so a setter that skips equal values would
    // give 2.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(method.get_untracked(), core::LotMethod::Lifo);
  });
  scope.dispose();
}

TEST(DividendHistory, SharesHeldOnEachPayment) {
  using K = TransactionKind;
  struct Case {
    const char* name;
    std::vector<core::Transaction> transactions;
    std::vector<std::pair<const char*, const char*>> want;  // (per share or none, amount)
  };
  // A month apart, so rows that use different dates have a clear order, and those that repeat one
  // test what happens within a day.
  const core::Date d1 = ymd(2025, 1, 10), d2 = ymd(2025, 2, 10), d3 = ymd(2025, 3, 10);
  // The amount per share is the payment over the shares held that day. With same-day buys, 6 / (10
  // + 20) is 0.2, although the dividend is listed first. After a split of 2, 10 / 20 is 0.5;
  // ratios of 0 and -1 change nothing, so 10 / 10 is 1. Signs are dropped from a buy's quantity
  // and from the payment: 2 / 4 is 0.5. In the last row 11 / 22 is 0.5, and the 30 moved out later
  // leave no shares for the second payment.
  const std::vector<Case> cases = {
      // No share held that day: the amount per share is not known.
      {"before any buy",
       {trade(K::Dividend, d1, "0", "5"), trade(K::Buy, d2, "10", "-100")},
       {{nullptr, "5"}}},
      {"same-day buy counts",
       {trade(K::Dividend, d1, "0", "6"), trade(K::Buy, d1, "10", "-100"), trade(K::Buy, d1, "20", "-200")},
       {{"0.2", "6"}}},
      {"split of 2",
       {trade(K::Buy, d1, "10", "-100"), trade(K::Split, d2, "2", "0"), trade(K::Dividend, d3, "0", "10")},
       {{"0.5", "10"}}},
      {"split of 0 and -1",
       {trade(K::Buy, d1, "10", "-100"), trade(K::Split, d2, "0", "0"), trade(K::Split, d2, "-1", "0"),
        trade(K::Dividend, d3, "0", "10")},
       {{"1", "10"}}},
      {"oversell",
       {trade(K::Buy, d1, "10", "-100"), trade(K::Sell, d2, "15", "150"), trade(K::Buy, d2, "0", "0"),
        trade(K::Dividend, d3, "0", "10")},
       {{nullptr, "10"}}},
      {"negative amount",
       {trade(K::Buy, d1, "-4", "-100"), trade(K::Dividend, d2, "0", "-2")},
       {{"0.5", "2"}}},
      {"other kinds ignored",
       {trade(K::Buy, d1, "5", "-50"), trade(K::Fee, d1, "100", "1"), trade(K::Interest, d1, "100", "0"),
        trade(K::Dividend, d2, "0", "1")},
       {{"0.2", "1"}}},
      // Shares that came in by a transfer earn the dividend; those moved out do not.
      {"shares moved in and out",
       {trade(K::Transfer, d1, "22", "5823.84"), trade(K::Dividend, d2, "0", "-11"),
        trade(K::Transfer, d2, "-30", "0"), trade(K::Dividend, d3, "0", "-1")},
       {{"0.5", "11"}, {nullptr, "1"}}},
  };
  for (const Case& c : cases) {
    const DividendHistory h = dividend_history(position({account("A", c.transactions)}), 12);
    // Absent entries would mean that no position was given, and the loop below dereferences them.
    ASSERT_TRUE(h.entries) << c.name;
    // Both sides become pairs of Decimals, so numbers are compared and not their spelling, and an
    // unknown amount per share equals only another unknown one.
    std::vector<std::pair<std::optional<Decimal>, Decimal>> got;
    for (const DividendEntry& e : *h.entries) got.emplace_back(e.per_share, e.amount);
    std::vector<std::pair<std::optional<Decimal>, Decimal>> want;
    for (const auto& [per_share, amount] : c.want)
      want.emplace_back(per_share ? std::optional(dec(per_share)) : std::nullopt, dec(amount));
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(DividendHistory, AcrossAccountsOldestFirstAndWithoutAHolding) {
  using K = TransactionKind;
  const DividendHistory h =
      dividend_history(position({account("A", {trade(K::Buy, ymd(2025, 1, 1), "10", "-1"),
                                               trade(K::Dividend, ymd(2025, 6, 1), "0", "4")}),
                                 account("B", {trade(K::Buy, ymd(2025, 2, 1), "10", "-1"),
                                               trade(K::Dividend, ymd(2025, 3, 1), "0", "4")})}),
                       7);
  ASSERT_TRUE(h.entries);
  ASSERT_EQ(h.entries->size(), 2U);
  // Account A comes first in the position but paid in June, so the entries are ordered by date and
  // not by account.
  EXPECT_EQ((*h.entries)[0].date, ymd(2025, 3, 1));
  // 4 / 10 is 0.4; dividing by the shares of both accounts would give 0.2.
  EXPECT_EQ((*h.entries)[0].per_share, dec("0.4")) << "B's dividend over B's shares, not A's as well";
  // The second argument comes back unchanged, whatever the number of entries.
  EXPECT_EQ(h.history_size, 7U);

  // A 2-for-1 split is stored in each account that holds the security: each account's shares
  // double once, not the sum of them once per account.
  const DividendHistory split =
      dividend_history(position({account("A", {trade(K::Buy, ymd(2025, 1, 1), "10", "-1"),
                                               trade(K::Split, ymd(2025, 2, 1), "2", "0"),
                                               trade(K::Dividend, ymd(2025, 3, 1), "0", "4")}),
                                 account("B", {trade(K::Buy, ymd(2025, 1, 1), "30", "-1"),
                                               trade(K::Split, ymd(2025, 2, 1), "2", "0"),
                                               trade(K::Dividend, ymd(2025, 3, 1), "0", "6")})}),
                       12);
  ASSERT_TRUE(split.entries);
  std::vector<std::optional<Decimal>> per_share;
  for (const DividendEntry& e : *split.entries) per_share.push_back(e.per_share);
  // A holds 10 × 2 = 20 shares and gets 4 / 20 = 0.2; B holds 30 × 2 = 60 and gets 6 / 60 = 0.1.
  // The two payments fall on one day, and the expected order is then that of the accounts.
  EXPECT_EQ(per_share, (std::vector<std::optional<Decimal>>{dec("0.2"), dec("0.1")}));

  const DividendHistory none = dividend_history(std::nullopt, 12);
  // Absent, not an empty list: the drawer can tell "not loaded" from "never paid".
  EXPECT_EQ(none.entries, std::nullopt);
  EXPECT_EQ(none.currency, core::Currency::USD);
}

TEST(DividendsList, RowsTotalsAndTexts) {
  // Oldest first, as dividend_history returns them: entry 0 lies 1,800 days back and pays 1, entry
  // 19 lies 90 days back and pays 20.
  std::vector<DividendEntry> twenty;
  for (int i = 0; i < 20; ++i)
    twenty.push_back({days_before(ymd(2026, 1, 1), 90 * (20 - i)), Decimal(1), Decimal(i + 1)});
  // A limit below the number of entries, a limit of zero, and one above it, which returns what
  // there is.
  for (const auto& [limit, rows] : std::vector<std::pair<uint32_t, size_t>>{{12, 12}, {0, 0}, {30, 20}}) {
    const std::vector<DividendEntry> shown = newest_dividends(twenty, limit);
    ASSERT_EQ(shown.size(), rows) << limit;
    // front() on an empty vector is undefined, and the limit of 0 gives one.
    if (rows > 0) {
      EXPECT_EQ(shown.front().amount, Decimal(20)) << "newest first";
    }
  }
  // 1 + 2 + … + 20 is 210.
  EXPECT_EQ(dividends_total(twenty), Decimal(210)) << "the total counts the rows left out";
  // The sum passes the top of the decimal range, so there is no total to show, rather than a wrong
  // one.
  EXPECT_EQ(dividends_total({{ymd(2026, 1, 1), Decimal(), dec("79228162514264337593543950335")},
                             {ymd(2026, 1, 2), Decimal(), Decimal(1)}}),
            std::nullopt);

  EXPECT_EQ(per_share_heading(core::Currency::USD), "$/sh");
  EXPECT_EQ(per_share_heading(core::Currency::CHF), "CHF/sh");
  // Pence have no symbol to put in front, so the heading leaves it out. The amounts carry the "p"
  // behind the number instead.
  EXPECT_EQ(per_share_heading(core::Currency::GBX), "/sh");
  // An amount per share reads as a price does: a few cents over many shares keeps its
  // figure, one unit and more its currency's places.
  struct PerShare {
    const char* value;
    core::Currency currency;
    const char* text;
  };
  // Below one, four places are kept and the rest is cut: 0.00317 reads 0.0031, where rounding
  // would give 0.0032. Zero counts as an ordinary amount with two places.
  for (const PerShare& c :
       {PerShare{"0.00317", core::Currency::EUR, "\u20ac0.0031"},
        PerShare{"0.5", core::Currency::USD, "$0.5000"}, PerShare{"1.23456", core::Currency::USD, "$1.23"},
        PerShare{"0.25", core::Currency::GBX, "0.2500p"}, PerShare{"0", core::Currency::USD, "$0.00"}})
    EXPECT_EQ(per_share_amount_text(dec(c.value), c.currency), c.text) << c.value;
  EXPECT_EQ(per_share_amount_text(std::nullopt, core::Currency::USD), "\u2014")
      << "paid while the ledger holds no share: not known, not $0.00";
  EXPECT_EQ(payments_text(1), "1 payment");
  EXPECT_EQ(payments_text(2), "2 payments");
}

TEST(DrawerBodies, Keys) {
  EXPECT_FALSE(drawer_ready(std::nullopt));
  // Ready means that the record has arrived, even if it lists no accounts; held, below, needs at
  // least one.
  EXPECT_TRUE(drawer_ready(position({})));
  EXPECT_FALSE(drawer_held(std::nullopt)) << "no record yet: the lots slot is built for false";
  EXPECT_FALSE(drawer_held(position({})));
  // An account without transactions is enough.
  EXPECT_TRUE(drawer_held(position({account("A", {})})));
  // The first flag wins: a snapshot hides the dividends even when they are switched on.
  for (const auto& [snapshot, on, shows] : std::vector<std::tuple<bool, bool, bool>>{
           {true, true, false}, {false, true, true}, {false, false, false}})
    EXPECT_EQ(drawer_shows_dividends(snapshot, on), shows);
}

}  // namespace
}  // namespace vek::app::security
