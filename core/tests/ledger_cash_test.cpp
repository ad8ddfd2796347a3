// Which accounts take their cash from their rows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/ledger_cash.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::August;
using std::chrono::July;
using std::chrono::March;
using std::chrono::May;
using std::chrono::September;

// Which accounts take their cash from their rows, and what their rows put in from elsewhere,
// over one small ledger: €1,000 in, a €300 buy, a €20 dividend, a €5 fee; a cash-like fund
// holds a part of that cash.
TEST(LedgerCash, OnlyAnAccountWhoseCashNoBalanceStatesTakesItFromItsRows) {
  // Holds the cash-like fund alone, whose type is what sets its units apart from other positions.
  // MSFT has no entry, and its rows still count.
  valuation::SecurityMap securities;
  Security cash;
  cash.id = SecurityId("CASH");
  cash.name = "Cash";
  cash.security_type = SecurityType::Cash;
  cash.currency = Currency::EUR;
  securities.insert_or_assign(cash.id, cash);
  int n = 0;
  // Builds a row for account "a". A positive amount is money going out and a negative one money
  // coming in, so a deposit is -1000 and a fee is 5. The shared counter keeps ids distinct, also
  // for rows a case adds later.
  auto row = [&n](TransactionKind kind, const char* security, const char* amount, Currency currency) {
    Transaction t;
    t.id = TransactionId("t" + std::to_string(++n));
    t.account_id = AccountId("a");
    t.security_id = SecurityId(security);
    t.kind = kind;
    t.quantity = kind == TransactionKind::Buy ? dec("3") : Decimal();
    t.amount = {dec(amount), currency};
    // The rows share one day unless a case moves them, which matters because income of the same
    // day can pay for a buy.
    t.trade_date = 2026y / July / 1d;
    return t;
  };
  // Leaves 1000 - 300 + 20 - 5 = 715, the cash the cases below start from.
  const std::vector<Transaction> ledger = {
      row(TransactionKind::Transfer, "CASH", "-1000", Currency::EUR),
      row(TransactionKind::Buy, "MSFT", "300", Currency::EUR),
      row(TransactionKind::Dividend, "MSFT", "-20", Currency::EUR),
      row(TransactionKind::Fee, "", "5", Currency::EUR),
  };
  // Quantity and cost are the same number, as for a fund whose unit costs one.
  auto fund = [](const char* cost, Currency currency) {
    Holding held;
    held.account_id = AccountId("a");
    held.security_id = SecurityId("CASH");
    held.quantity = dec(cost);
    held.cost_basis = {dec(cost), currency};
    return held;
  };
  struct Case {
    const char* what;
    std::function<void(Account&, std::vector<Transaction>&, std::vector<Holding>&)> change;
    const char* cash;
    // Negative when more went elsewhere than came from there.
    const char* put_in;  // put in from elsewhere, less what went elsewhere
  };
  // Where the rows alone decide, cash never goes below zero, and what is lacking counts as put in:
  // a buy of 2000 gives 1000 - 2000 + 20 - 5 = -985, so cash is 0 and 985 is put in. Without the
  // deposit, the same day's rows lack 300 - 20 + 5 = 285. A dividend dated later cannot pay for
  // the buy, so 300 is put in and 20 - 5 = 15 stays.
  const std::vector<Case> cases = {
      {"a statement's account", [](auto&, auto&, auto&) {}, "715", "0"},
      {"a stated balance is kept", [](auto& a, auto&, auto&) { a.cash_balance = dec("50"); }, "50", "0"},
      {"a brokerage's account keeps its own",
       [](auto& a, auto&, auto&) { a.linked_via = LinkSource::SnapTrade; }, "0", "0"},
      {"a snapshot account", [](auto& a, auto&, auto&) { a.tracking = Tracking::Snapshot; }, "0", "0"},
      {"a cash-like fund holding more than the rows leave holds all the cash",
       [&](auto&, auto&, auto& h) { h.push_back(fund("900", Currency::EUR)); }, "0", "0"},
      {"a cash-like fund holds a part of the cash the rows leave, the rest stays beside it",
       [&](auto&, auto&, auto& h) {
         // Two holdings of the fund are added together: 715 - 500 - 100 = 115.
         h.push_back(fund("500", Currency::EUR));
         h.push_back(fund("100", Currency::EUR));
       },
       "115", "0"},
      {"buying the cash-like fund is the cash changing its form, not spending it",
       [&](auto&, auto& t, auto&) { t.push_back(row(TransactionKind::Buy, "CASH", "200", Currency::EUR)); },
       "715", "0"},
      {"a fund in another currency than the account's cash is money of its own",
       [&](auto&, auto&, auto& h) { h.push_back(fund("500", Currency::USD)); }, "715", "0"},
      {"no deposit: a fund holds a part of a later dividend",
       [&](auto&, auto& t, auto& h) {
         // Once the deposit is erased the indexes shift: t[0] is the buy, t[1] the dividend and
         // t[2] the fee. Of the 15 they leave on the later day, the fund holds 10.
         t.erase(t.begin());
         t[1].trade_date = 2026y / July / 9d;
         t[2].trade_date = 2026y / July / 9d;
         h.push_back(fund("10", Currency::EUR));
       },
       "5", "300"},
      {"no deposit: the same day's dividend pays a part of the buy, the rest comes from elsewhere",
       [](auto&, auto& t, auto&) { t.erase(t.begin()); }, "0", "285"},
      {"no deposit: a later dividend stays as cash",
       [](auto&, auto& t, auto&) {
         t.erase(t.begin());
         t[1].trade_date = 2026y / July / 9d;
         t[2].trade_date = 2026y / July / 9d;
       },
       "15", "300"},
      {"more spent than came in", [](auto&, auto& t, auto&) { t[1].amount.amount = dec("2000"); }, "0",
       "985"},
      {"a buy in another currency is put in",
       [](auto&, auto& t, auto&) { t[1].amount.currency = Currency::USD; }, "1015", "300"},
      {"income in another currency is taken out",
       [](auto&, auto& t, auto&) { t[2].amount.currency = Currency::USD; }, "695", "-20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Account account;
    account.id = AccountId("a");
    account.cash_currency = Currency::EUR;
    Account other;
    other.id = AccountId("b");
    other.cash_balance = dec("7");
    // A fresh copy for this case, so its changes do not reach the next one.
    std::vector<Transaction> rows = ledger;
    std::vector<Holding> holdings;
    c.change(account, rows, holdings);
    // Copies the accounts, so it has to come after the change has been applied.
    const std::vector<Account> accounts = {account, other};
    const auto out = ledger_cash::ledger_cash(accounts, holdings, rows, securities);
    ASSERT_EQ(out.accounts.size(), 2u);
    EXPECT_EQ(out.accounts[0].cash_balance, dec(c.cash));
    EXPECT_EQ(out.accounts[1], other) << "an account without rows is as stored";
    // Starts at zero and adds the parts without regard to currency, which works because no case
    // here puts in more than one currency.
    Decimal put_in;
    for (const auto& [id, part] : out.outside.rows) put_in += part;
    EXPECT_EQ(put_in, dec(c.put_in));
  }
}

// Which shares arrive with no buy behind them, how many and on which day: a holding's shares
// beyond what its rows leave, counted as the ledger's own holdings count them, in the shares
// of its day.
TEST(LedgerCash, ArrivalsAreTheSharesAHoldingHasBeyondItsRows) {
  valuation::SecurityMap securities;
  // Two securities that differ in type: shares of S can arrive, units of MMF count as cash.
  for (const auto& [id, type] : {std::pair{"S", SecurityType::Stock}, std::pair{"MMF", SecurityType::Cash}}) {
    Security s;
    s.id = SecurityId(id);
    s.security_type = type;
    securities.insert_or_assign(s.id, s);
  }
  int n = 0;
  // For a split the quantity is the ratio, so "3" turns one share into three; for the other kinds
  // it is a number of shares.
  auto row = [&n](TransactionKind kind, const char* quantity, Date day) {
    Transaction t;
    t.id = TransactionId("t" + std::to_string(++n));
    t.account_id = AccountId("a");
    t.security_id = SecurityId("S");
    t.kind = kind;
    t.quantity = dec(quantity);
    t.trade_date = day;
    return t;
  };
  // The day the holding is reported. Rows from May lie before it, and the split in August lies
  // after it.
  const Date day = 2026y / July / 1d;
  using K = TransactionKind;
  struct Case {
    const char* what;
    std::vector<Transaction> rows;
    const char* held;
    const char* security = "S";
    std::function<void(Account&)> account = [](Account&) {};
    // The defaults let a case end after the held quantity when it is about S in a plain account
    // and expects no arrival.
    const char* arrives = nullptr;  // none: nothing arrives
  };
  // An arrival is the held quantity less what the rows leave: 15 - 10 = 5 when bought in part. In
  // the split case the rows leave (61 × 3 + 301) × 2 - 907 = 61, the whole holding; selling before
  // doubling would go below zero. With the later split, 40 held shares are 40 / 2 = 20 in the
  // shares of 1 July.
  const std::vector<Case> cases = {
      {"a statement's position with no row", {}, "15", "S", [](Account&) {}, "15"},
      {"bought in part", {row(K::Buy, "10", 2026y / May / 4d)}, "15", "S", [](Account&) {}, "5"},
      {"bought whole", {row(K::Buy, "15", 2026y / May / 4d)}, "15"},
      // A sale the day of a split sells the split's shares: 61 × 3 + 423, doubled, less 907.
      {"a split and a sale on one day leave the holding",
       {row(K::Buy, "61", 2017y / August / 25d), row(K::Split, "3", 2019y / March / 14d),
        row(K::Buy, "301", 2019y / August / 30d), row(K::Sell, "907", 2025y / September / 16d),
        row(K::Split, "2", 2025y / September / 16d)},
       "61"},
      {"in the shares of its day, before a later split",
       {row(K::Split, "2", 2026y / August / 3d)},
       "40",
       "S",
       [](Account&) {},
       "20"},
      {"shares moved in are the rows'", {row(K::Transfer, "15", 2026y / May / 4d)}, "15"},
      {"a cash-like fund's units are cash", {}, "500", "MMF"},
      {"a brokerage's position with no buy synced",
       {},
       "15",
       "S",
       [](Account& a) { a.linked_via = LinkSource::SnapTrade; },
       "15"},
      {"a brokerage's position whose buys the sync gave",
       {row(K::Buy, "15", 2026y / May / 4d)},
       "15",
       "S",
       [](Account& a) { a.linked_via = LinkSource::Plaid; }},
      {"a snapshot account's dated positions are its rows",
       {},
       "15",
       "S",
       [](Account& a) { a.tracking = Tracking::Snapshot; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Account a;
    a.id = AccountId("a");
    c.account(a);
    Holding h;
    h.account_id = a.id;
    h.security_id = SecurityId(c.security);
    h.quantity = dec(c.held);
    // Noon on the report day, well away from either midnight.
    h.as_of = Instant(std::chrono::sys_days(day)) + 12h;
    const auto got = ledger_cash::arrivals(std::vector{a}, std::vector{h}, c.rows, securities);
    // The message reads front() only when the check fails, and then the list has at least one
    // element.
    if (!c.arrives) {
      EXPECT_TRUE(got.empty()) << got.front().quantity.to_string();
      continue;
    }
    // Stops before the first element is read, and also rules out the same shares arriving twice.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].account_id, "a");
    EXPECT_EQ(got[0].security_id, SecurityId("S"));
    EXPECT_EQ(got[0].quantity, dec(c.arrives));
    EXPECT_EQ(got[0].day, day);
  }
}

// A position reported again later (a newer statement, the next sync) arrived when it first
// came: the day it was first held, not the day of its latest report.
TEST(LedgerCash, ArrivalsKeepTheDayThePositionFirstCame) {
  valuation::SecurityMap securities;
  Security s;
  s.id = SecurityId("S");
  securities.insert_or_assign(s.id, s);
  Account a;
  a.id = AccountId("a");
  Holding h;
  h.account_id = a.id;
  h.security_id = s.id;
  h.quantity = dec("15");
  h.as_of = Instant(std::chrono::sys_days(2026y / September / 30d)) + 12h;
  // With no first day recorded, the report's own day is used.
  const auto reported = ledger_cash::arrivals(std::vector{a}, std::vector{h}, {}, securities);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].day, 2026y / September / 30d) << "known only by its report";
  // as_of stays at 30 September, so the two dates now disagree and the earlier one must win.
  h.arrived_at = Instant(std::chrono::sys_days(2026y / July / 1d)) + 12h;
  const auto first = ledger_cash::arrivals(std::vector{a}, std::vector{h}, {}, securities);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].day, 2026y / July / 1d);
}

}  // namespace
}  // namespace vek::core
