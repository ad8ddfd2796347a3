#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/services/workers/snapshot/gains.h"
#include "app/logic/services/workers/snapshot/rows.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/security/recent_transactions.h"
#include "data/repo/transactions.h"

namespace vek::app::services::snapshot {
namespace {

using core::Currency;
using core::Decimal;

Decimal dec(const char* s) { return Decimal::parse(s).value(); }

core::Holding holding(const char* account, const char* security, const char* quantity, const char* cost,
                      Currency currency = Currency::USD) {
  core::Holding h;
  h.account_id = core::AccountId(account);
  h.security_id = core::SecurityId(security);
  h.quantity = dec(quantity);
  h.cost_basis = core::Money{dec(cost), currency};
  return h;
}

core::Quote quote(const char* security, const char* last) {
  core::Quote q;
  q.security_id = core::SecurityId(security);
  q.last = dec(last);
  return q;
}

struct Book {
  std::vector<core::Account> accounts;
  std::vector<core::Security> securities;
  std::vector<core::Quote> quotes;
  core::FxRates fx;
  std::vector<core::Transaction> ledger;
  Valuation value(const std::vector<core::Holding>& holdings, Currency base = Currency::USD) {
    AccountsById a;
    for (const auto& x : accounts) a[x.id.str()] = &x;
    SecuritiesById s;
    for (const auto& x : securities) s[x.id.str()] = &x;
    QuotesById q;
    for (const auto& x : quotes) q[x.security_id.str()] = &x;
    return value_portfolio(a, holdings, s, q, fx, base, core::cost_basis::position_costs(ledger, fx, base));
  }
};

TEST(SnapshotValuation, RowsKeepTheirFallbacksAndLeaveUnconvertibleValuesOut) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  book.accounts = {acc};
  core::Security jp;
  jp.id = core::SecurityId("7203.T");
  jp.ticker = "7203.T";
  jp.currency = Currency::JPY;
  book.securities = {jp};
  book.quotes = {quote("7203.T", "3000"), quote("acc:VALUE", "1"), quote("FREE", "10")};

  auto v = book.value({holding("acc", "7203.T", "10", "25000", Currency::JPY),
                       holding("acc", "acc:VALUE", "500", "0"), holding("acc", "FREE", "1", "0"),
                       holding("acc", "NOQUOTE", "3", "30")});
  ASSERT_EQ(v.positions.size(), 4u);
  // Only the value-only holding (500) and FREE (10) convert; the yen row has no rate.
  EXPECT_EQ(v.totals.value, Decimal(510));
  const auto find = [&](const char* id) {
    return *std::find_if(v.positions.begin(), v.positions.end(),
                         [&](const auto& r) { return r.security_id == id; });
  };
  const auto yen = find("7203.T");
  EXPECT_TRUE(yen.not_converted);
  EXPECT_TRUE(yen.value_text.empty());
  EXPECT_TRUE(yen.weight_text.empty());
  EXPECT_EQ(yen.local_value_text, "¥30,000");
  const auto value_only = find("acc:VALUE");
  EXPECT_EQ(value_only.symbol, "");
  EXPECT_EQ(value_only.name, "Account value");
  EXPECT_EQ(value_only.security_type, 255);
  const auto free = find("FREE");
  EXPECT_EQ(free.gain_text, "+$10.00");
  EXPECT_TRUE(free.gain_pct_text.empty());  // a zero cost has no percentage
  const auto unquoted = find("NOQUOTE");
  EXPECT_FALSE(unquoted.priced);
  EXPECT_TRUE(unquoted.price_text.empty());
  EXPECT_EQ(unquoted.symbol, "NOQUOTE");
  EXPECT_EQ(unquoted.name, "NOQUOTE");
  EXPECT_TRUE(v.currencies_in_use.contains(Currency::JPY));
}

// A ledger account's cash is a cash holding: with no rate for it (nor for the account's
// other currency) its cash row reads in dollars, where the row went missing while the
// positions beside it said FX.
TEST(SnapshotValuation, CashNoRateConvertsReadsInItsOwnCurrency) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  book.accounts = {acc};
  core::Security cash;
  cash.id = core::SecurityId("USD-CASH");
  cash.name = "Cash";
  cash.security_type = core::SecurityType::Cash;
  cash.currency = Currency::USD;
  core::Security sap;
  sap.id = core::SecurityId("SAP");
  sap.ticker = "SAP";
  sap.currency = Currency::EUR;
  book.securities = {cash, sap};
  book.quotes = {quote("SAP", "120")};
  const std::vector<core::Holding> held = {holding("acc", "USD-CASH", "250", "250"),
                                           holding("acc", "SAP", "2", "200", Currency::EUR)};
  const auto chf = book.value(held, Currency::CHF);
  ASSERT_EQ(chf.accounts.size(), 1u);
  EXPECT_EQ(chf.accounts[0].cash_text, "$250.00");
  EXPECT_EQ(chf.texts.cash, "\u2014") << "the total still knows no franc figure";
  // With its rate the row reads in the base currency, as before.
  book.fx.insert(Currency::CHF,
                 core::Date{std::chrono::year{2025}, std::chrono::month{6}, std::chrono::day{30}},
                 dec("1.25"));
  EXPECT_EQ(book.value(held, Currency::CHF).accounts[0].cash_text, "CHF 200.00");
}

// An account whose cash partly converts: the row shows the converted part in the base
// currency and the rest in its own, where it read only the francs and left the euros out.
// The totals count what converts alone, as before.
TEST(SnapshotValuation, CashPartlyConvertedShowsWhatNoRateConverts) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  acc.cash_balance = Decimal(100);
  acc.cash_currency = Currency::USD;
  book.accounts = {acc};
  core::Security eur_cash;
  eur_cash.id = core::SecurityId("EUR-CASH");
  eur_cash.name = "Euro cash";
  eur_cash.security_type = core::SecurityType::Cash;
  eur_cash.currency = Currency::EUR;
  core::Security yen_cash = eur_cash;
  yen_cash.id = core::SecurityId("JPY-CASH");
  yen_cash.currency = Currency::JPY;
  book.securities = {eur_cash, yen_cash};
  book.fx.insert(Currency::CHF,
                 core::Date{std::chrono::year{2025}, std::chrono::month{6}, std::chrono::day{30}},
                 dec("1.25"));
  const std::vector<core::Holding> held = {holding("acc", "EUR-CASH", "50", "50", Currency::EUR)};
  const auto chf = book.value(held, Currency::CHF);
  ASSERT_EQ(chf.accounts.size(), 1u);
  EXPECT_EQ(chf.accounts[0].cash_text, "CHF 80.00 + \u20ac50.00");
  EXPECT_EQ(chf.accounts[0].cash, Decimal(80)) << "only the converted part is counted";
  EXPECT_EQ(chf.totals.cash, Decimal(80));
  EXPECT_EQ(chf.texts.cash, "CHF 80.00");
  // Each currency no rate converts reads on its own.
  const auto two =
      book.value({held[0], holding("acc", "JPY-CASH", "3000", "3000", Currency::JPY)}, Currency::CHF);
  EXPECT_EQ(two.accounts[0].cash_text, "CHF 80.00 + \u20ac50.00 + \u00a53,000");
  // With the euro's rate it is one franc figure again.
  book.fx.insert(Currency::EUR,
                 core::Date{std::chrono::year{2025}, std::chrono::month{6}, std::chrono::day{30}},
                 dec("1.10"));
  EXPECT_EQ(book.value(held, Currency::CHF).accounts[0].cash_text, "CHF 124.00");
}

TEST(SnapshotValuation, AmountsNoRateConvertsAreUnknownNeverZero) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  acc.cash_balance = Decimal(100);
  acc.cash_currency = Currency::USD;
  book.accounts = {acc};
  core::Security apple;
  apple.id = core::SecurityId("AAPL");
  apple.ticker = "AAPL";
  apple.currency = Currency::USD;
  book.securities = {apple};
  book.quotes = {quote("AAPL", "200")};
  // In yen with no rate for dollars: no total, not "¥0".
  const auto yen = book.value({holding("acc", "AAPL", "3", "450")}, Currency::JPY);
  EXPECT_EQ(yen.totals.value, Decimal());
  EXPECT_EQ(yen.texts.total_value, "—");
  EXPECT_EQ(yen.texts.day_change, "—");
  EXPECT_EQ(yen.texts.cash, "—");
  EXPECT_EQ(yen.texts.cost, "—");
  EXPECT_EQ(yen.texts.totals_wait, "No USD\u2192JPY rate stored yet; figures show once rates arrive");
  ASSERT_EQ(yen.positions.size(), 1u);
  EXPECT_TRUE(yen.positions[0].not_converted);
  // The account needs no rate: its value and cash read in its own dollars.
  ASSERT_EQ(yen.accounts.size(), 1u);
  EXPECT_EQ(yen.accounts[0].value_text, "$700.00");
  EXPECT_EQ(yen.accounts[0].cash_text, "$100.00");
  // A yen position converts while the dollar cash does not: a total of what converts, and
  // the cash it leaves out is no zero.
  core::Security toyota;
  toyota.id = core::SecurityId("7203.T");
  toyota.currency = Currency::JPY;
  book.securities.push_back(toyota);
  book.quotes.push_back(quote("7203.T", "3000"));
  const auto part = book.value({holding("acc", "7203.T", "10", "25000", Currency::JPY)}, Currency::JPY);
  EXPECT_EQ(part.texts.total_value, "\u00a530,000");
  EXPECT_EQ(part.texts.cash, "—");
  EXPECT_FALSE(part.texts.totals_wait);
  // The account's cash row reads its dollars, where it went missing from the Holdings page.
  ASSERT_EQ(part.accounts.size(), 1u);
  EXPECT_EQ(part.accounts[0].cash_text, "$100.00");
  EXPECT_EQ(part.accounts[0].cash, Decimal()) << "no converted cash is counted";
  book.securities.pop_back();
  book.quotes.pop_back();
  // In dollars the same book has its figures, and a portfolio holding nothing reads zero.
  EXPECT_EQ(book.value({holding("acc", "AAPL", "3", "450")}).texts.total_value, "$700.00");
  book.accounts[0].cash_balance = Decimal();
  EXPECT_EQ(book.value({}, Currency::JPY).texts.total_value, "¥0");
}

TEST(SnapshotValuation, NoWeightsWithoutValueAndCashBelowZeroIsIgnored) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  acc.cash_balance = dec("-20");
  book.accounts = {acc};
  auto v = book.value({holding("acc", "NOQUOTE", "3", "30")});
  EXPECT_TRUE(v.totals.value.is_zero());
  EXPECT_TRUE(v.positions[0].weight_text.empty());
  ASSERT_EQ(v.accounts.size(), 1u);
  EXPECT_FALSE(v.accounts[0].cash_text);
  // Worth nothing before today, the day's percent is unknown, as get_portfolio answers it.
  EXPECT_EQ(v.texts.day_change, "$0.00");
  EXPECT_EQ(v.texts.day_change_pct, "\u2014");
}

// A position without a price has no value and no gain: its row shows none, and the totals
// gain over the priced positions only, saying how many are left out.
TEST(SnapshotValuation, AnUnpricedPositionHasNoGainAndTheTotalsCountIt) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  book.accounts = {acc};
  book.quotes = {quote("PRICED", "12")};
  auto v = book.value({holding("acc", "PRICED", "10", "100"), holding("acc", "NOQUOTE", "5", "20000")});
  const auto unpriced = *std::find_if(v.positions.begin(), v.positions.end(),
                                      [](const auto& r) { return r.security_id == "NOQUOTE"; });
  EXPECT_FALSE(unpriced.priced);
  EXPECT_EQ(unpriced.gain_text, "");
  EXPECT_EQ(unpriced.gain_pct_text, "");
  EXPECT_EQ(unpriced.gain_direction, state::ChangeDirection::Unknown);
  EXPECT_EQ(v.totals.cost_basis, dec("100"));
  EXPECT_EQ(v.totals.unrealized_gain, dec("20"));
  EXPECT_EQ(v.totals.unpriced_positions, 1u);
  EXPECT_EQ(v.texts.unrealized_gain, "+$20.00 (+20.00%) \u00b7 1 unpriced");
  // Every figure of its row a price would give is unknown and reads alike: its share of the
  // portfolio too, not 0.0% and not a mark of its own beside the blank cells.
  const std::pair<const char*, const std::string*> unknown[] = {{"price", &unpriced.price_text},
                                                                {"value", &unpriced.value_text},
                                                                {"native value", &unpriced.local_value_text},
                                                                {"day change", &unpriced.day_change_text},
                                                                {"gain", &unpriced.gain_text},
                                                                {"gain %", &unpriced.gain_pct_text},
                                                                {"weight", &unpriced.weight_text}};
  for (const auto& [cell, text] : unknown) EXPECT_EQ(*text, "") << cell;
  EXPECT_FALSE(unpriced.weight_pct);
  // The basis says what it leaves out.
  EXPECT_EQ(v.texts.cost, "$100.00 \u00b7 1 unpriced left out");

  // Nothing priced: no gain figure, and the count follows the unknown one.
  auto none = book.value({holding("acc", "NOQUOTE", "5", "20000")});
  EXPECT_EQ(none.texts.unrealized_gain, "\u2014 \u00b7 1 unpriced");
}

// Shares moved in without their cost are worth what they are worth, and have no gain: the
// holding's gain is its other shares' value less their cost, never as if these cost nothing.
TEST(SnapshotValuation, SharesWithoutACostAreValuedButLeftOutOfTheGain) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  book.accounts = {acc};
  book.quotes = {quote("VTI", "250"), quote("MSFT", "400"), quote("AAPL", "200")};
  core::Holding vti = holding("acc", "VTI", "20.105", "25.00");
  vti.shares_without_basis = dec("20");
  core::Holding msft = holding("acc", "MSFT", "5", "0");
  msft.shares_without_basis = dec("5");
  // A broker's reported basis is for every share: nothing is without one.
  core::Holding aapl = holding("acc", "AAPL", "2", "300");
  aapl.shares_without_basis = dec("2");
  aapl.basis_reported = core::Money{dec("300"), Currency::USD};
  const auto v = book.value({vti, msft, aapl});
  const auto find = [&](const char* id) {
    return *std::find_if(v.positions.begin(), v.positions.end(),
                         [&](const auto& r) { return r.security_id == id; });
  };
  const auto partly = find("VTI");
  EXPECT_EQ(partly.value_text, "$5,026.25");
  EXPECT_EQ(partly.cost_text, "$25.00");
  EXPECT_EQ(partly.shares_without_basis, dec("20"));
  EXPECT_EQ(partly.basis_value, dec("26.25"));  // 0.105 shares at 250
  EXPECT_EQ(partly.gain_text, "+$1.25");
  EXPECT_EQ(partly.gain_pct_text, "+5.00%");
  const auto none = find("MSFT");
  EXPECT_EQ(none.value_text, "$2,000.00");
  EXPECT_EQ(none.cost_text, "No cost basis");
  EXPECT_FALSE(none.cost);
  EXPECT_FALSE(none.gain);
  EXPECT_EQ(none.gain_text, "");
  const auto reported = find("AAPL");
  EXPECT_EQ(reported.shares_without_basis, dec("0"));
  EXPECT_EQ(reported.gain_text, "+$100.00");
  // The totals: every share's value, the known costs, and a gain of the shares with a cost.
  EXPECT_EQ(v.totals.value, dec("7426.25"));
  EXPECT_EQ(v.totals.cost_basis, dec("325.00"));
  EXPECT_EQ(v.totals.value_without_basis, dec("7000"));
  EXPECT_EQ(v.totals.unrealized_gain, dec("101.25"));
  EXPECT_EQ(v.totals.positions_without_basis, 2u);
  EXPECT_EQ(v.texts.unrealized_gain, "+$101.25 (+31.15%) \u00b7 2 without cost basis");
}

// Shares sold that no cost is known for are in no gain: the realized gain says how many
// positions sold some, where it is shown.
TEST(SnapshotGains, SharesSoldWithoutACostAreSaidBesideTheRealizedGain) {
  const auto row = [](const char* id, const char* account, core::TransactionKind kind, const char* quantity,
                      const char* amount) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId("VTI");
    t.kind = kind;
    t.trade_date = core::Date(std::chrono::year(2024) / 1 / 2);
    t.quantity = dec(quantity);
    t.amount = core::Money{dec(amount), Currency::USD};
    return t;
  };
  using K = core::TransactionKind;
  const std::vector<core::Transaction> ledger = {
      row("b1", "a", K::Buy, "2", "200"),  row("t1", "a", K::Transfer, "10", "0"),
      row("s1", "a", K::Sell, "4", "480"), row("b2", "b", K::Buy, "1", "100"),
      row("s2", "b", K::Sell, "1", "150"),
  };
  core::FxRates fx;
  const RealizedGain realized = realized_gain(ledger, core::LotMethod::Fifo, {}, fx, Currency::USD);
  EXPECT_EQ(realized.gain, dec("90"));  // 2 of a's shares at 120 over 100, and b's 50
  EXPECT_EQ(realized.positions_sold_without_basis, 1u);
  EXPECT_EQ(realized_and_income(realized, Decimal(), {}, Currency::USD).realized_gain_text,
            "+$90.00 \u00b7 1 sold without cost basis");
  RealizedGain plain;
  plain.gain = dec("90");
  EXPECT_EQ(realized_and_income(plain, Decimal(), {}, Currency::USD).realized_gain_text, "+$90.00");
}

// A row's value and cost are each rounded once from their exact figures, and its gain is
// the written value less the written cost, so the three read as one sum; its percent is
// rounded once from the exact gain.
TEST(SnapshotValuation, ARowsGainIsItsWrittenValueLessItsWrittenCost) {
  Book book;
  core::Account acc;
  acc.id = core::AccountId("acc");
  book.accounts = {acc};
  book.quotes = {quote("AAA", "120.014"), quote("BBB", "50.004"), quote("CCC", "500000.0049")};
  auto v = book.value({holding("acc", "AAA", "1", "100.006"), holding("acc", "BBB", "1", "50.0089"),
                       holding("acc", "CCC", "1", "264653.0273")});
  const auto find = [&](const char* id) {
    return *std::find_if(v.positions.begin(), v.positions.end(),
                         [&](const auto& r) { return r.security_id == id; });
  };
  struct Row {
    const char* id;
    const char *value, *cost, *gain, *pct;
    state::ChangeDirection direction;
    const char* figure;
  };
  const Row rows[] = {
      // The exact 20.008 alone would read +$20.01.
      {"AAA", "$120.01", "$100.01", "+$20.00", "+20.01%", state::ChangeDirection::Up, "20.00"},
      // Under half a cent of loss alone would read $0.00 beside a cent between value and cost.
      {"BBB", "$50.00", "$50.01", "-$0.01", "-0.01%", state::ChangeDirection::Down, "-0.01"},
      // The exact 235,346.9776 alone would read +$235,346.98.
      {"CCC", "$500,000.00", "$264,653.03", "+$235,346.97", "+88.93%", state::ChangeDirection::Up,
       "235346.97"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    const auto row = find(r.id);
    EXPECT_EQ(row.value_text, r.value);
    EXPECT_EQ(row.cost_text, r.cost);
    EXPECT_EQ(row.gain_text, r.gain);
    EXPECT_EQ(row.gain_pct_text, r.pct);
    EXPECT_EQ(row.gain_direction, r.direction);
    EXPECT_EQ(row.gain, dec(r.figure)) << "what sorts is what reads";
  }
  // The tile rounds the exact 235,366.9807 once.
  EXPECT_EQ(v.texts.total_value, "$500,170.02");
  EXPECT_EQ(v.texts.cost, "$264,803.04");
  EXPECT_EQ(v.totals.unrealized_gain, dec("235366.9807"));
  EXPECT_EQ(v.texts.unrealized_gain, "+$235,366.98 (+88.88%)");
}

// What the pages sort and sum are the exact figures, carried beside the texts: a cost, a
// day's move and a return to more places than the cents and hundredths the texts keep, and
// the accounts ordered by their value.
TEST(SnapshotValuation, EveryRowCarriesTheFiguresBehindItsTexts) {
  Book book;
  core::Account small, large;
  small.id = core::AccountId("a-small");
  large.id = core::AccountId("b-large");
  book.accounts = {small, large};
  core::Quote held = quote("AAPL", "40.004");
  held.day_change = dec("0.5015");
  held.previous_close = dec("39.5025");
  book.quotes = {held, quote("MSFT", "1000")};
  auto v = book.value({holding("a-small", "AAPL", "3", "100.005"), holding("b-large", "MSFT", "1", "50"),
                       holding("b-large", "NOQUOTE", "2", "30")});
  const auto find = [&](const char* id) {
    return *std::find_if(v.positions.begin(), v.positions.end(),
                         [&](const auto& r) { return r.security_id == id; });
  };
  const auto apple = find("AAPL");
  EXPECT_EQ(apple.cost, dec("100.005"));
  EXPECT_EQ(apple.cost_text, "$100.00");
  EXPECT_EQ(apple.day_change, dec("1.5045"));
  EXPECT_EQ(apple.day_change_text, "+$1.50");
  ASSERT_TRUE(apple.gain_pct);
  EXPECT_NEAR(apple.gain_pct->to_double(), (120.012 - 100.005) / 100.005 * 100, 1e-6);
  const auto unquoted = find("NOQUOTE");
  EXPECT_EQ(unquoted.cost, dec("30"));
  EXPECT_FALSE(unquoted.day_change);
  EXPECT_FALSE(unquoted.gain_pct);
  ASSERT_EQ(v.accounts.size(), 2u);
  EXPECT_EQ(v.accounts[0].account_id, "b-large");
  EXPECT_EQ(v.accounts[1].account_id, "a-small");
}

// The portfolio's day change is measured against yesterday's value, as a holding's is
// against its previous close: ten shares going 100 → 110 are up 10 %, not 100 / 1,100.
TEST(SnapshotValuation, TheDayChangePercentIsAgainstYesterdaysValue) {
  struct Case {
    const char* last;
    const char* move;
    const char* cash;
    const char* percent;
    const char* change;
  };
  for (const Case& c : {Case{"110", "10", "0", "+10.00%", "+$100.00 (+10.00%)"},
                        Case{"90", "-10", "0", "-10.00%", "-$100.00 (-10.00%)"},
                        // Cash has no move of its own but was there yesterday too: 100 / 1,900.
                        Case{"110", "10", "900", "+5.26%", "+$100.00 (+5.26%)"}}) {
    SCOPED_TRACE(std::string(c.last) + " cash " + c.cash);
    Book book;
    core::Account acc;
    acc.id = core::AccountId("acc");
    acc.cash_balance = dec(c.cash);
    acc.cash_currency = Currency::USD;
    book.accounts = {acc};
    core::Quote q = quote("AAPL", c.last);
    q.day_change = dec(c.move);
    q.previous_close = dec("100");
    book.quotes = {q};
    const auto v = book.value({holding("acc", "AAPL", "10", "800")});
    EXPECT_EQ(v.texts.day_change_pct, c.percent);
    EXPECT_EQ(v.texts.day_change, c.change);
    ASSERT_EQ(v.positions.size(), 1u);
    EXPECT_EQ(v.positions[0].day_change_pct, c.move[0] == '-' ? dec("-10") : dec("10"));
  }
  // A statement's price has no previous close: its stored move of zero is no day's move, and
  // with nothing else priced the portfolio's day change is unknown, not +$0.00.
  Book book;
  core::Quote statement = quote("AAPL", "110");
  statement.day_change = core::Decimal();
  statement.previous_close.reset();
  book.quotes = {statement};
  const auto v = book.value({holding("acc", "AAPL", "10", "800")});
  EXPECT_EQ(v.texts.day_change, "\u2014");
  EXPECT_EQ(v.texts.day_change_pct, "\u2014");
  ASSERT_EQ(v.positions.size(), 1u);
  EXPECT_EQ(v.positions[0].day_change, std::nullopt);
  EXPECT_EQ(v.positions[0].day_change_text, "");
}

}  // namespace
}  // namespace vek::app::services::snapshot

namespace vek::app::services::snapshot {
namespace {

core::Transaction buy(const char* id, const char* account, core::Date day, const char* quantity,
                      const char* amount) {
  core::Transaction t;
  t.id = core::TransactionId(id);
  t.account_id = core::AccountId(account);
  t.security_id = core::SecurityId("VOD.L");
  t.kind = core::TransactionKind::Buy;
  t.trade_date = day;
  t.quantity = dec(quantity);
  t.amount = core::Money{dec(amount), Currency::GBP};
  return t;
}

// The cost of pounds bought at 1.20 and 1.50 dollars is what was paid in dollars, whatever
// the pound does since: the gain is the value at today's rate less that, so it takes in the
// pound's move. A position no trade stands behind is at today's rate and its cell says so.
TEST(SnapshotValuation, ACostInTheBaseIsWhatItsLotsCostOnTheirTradeDates) {
  using std::chrono::January;
  const core::Date d1 = std::chrono::year(2025) / January / 2;
  const core::Date d2 = std::chrono::year(2025) / std::chrono::February / 1;
  const core::Date today = std::chrono::year(2025) / std::chrono::February / 11;
  Book book;
  for (const char* id : {"traded", "tracked", "stated"}) {
    core::Account a;
    a.id = core::AccountId(id);
    book.accounts.push_back(a);
  }
  core::Security vod;
  vod.id = core::SecurityId("VOD.L");
  vod.ticker = "VOD.L";
  vod.currency = Currency::GBP;
  book.securities = {vod};
  book.quotes = {quote("VOD.L", "12")};
  book.quotes[0].currency = Currency::GBP;
  book.fx.insert(Currency::EUR, d1, dec("1.00"));
  book.fx.insert(Currency::EUR, d2, dec("1.25"));
  book.fx.insert(Currency::EUR, today, dec("1.04"));
  book.fx.insert(Currency::GBP, d1, dec("1.20"));
  book.fx.insert(Currency::GBP, d2, dec("1.50"));
  book.fx.insert(Currency::GBP, today, dec("1.30"));  // today's
  book.ledger = {buy("b1", "traded", d1, "100", "1000"), buy("b2", "traded", d2, "100", "1000")};
  std::vector<core::Holding> held = {holding("traded", "VOD.L", "200", "2000", Currency::GBP),
                                     holding("tracked", "VOD.L", "10", "100", Currency::GBP),
                                     holding("stated", "VOD.L", "10", "100", Currency::GBP)};
  // Known from a statement of d2 (midday, whatever the zone): its cost at that day's rate.
  held.back().as_of = core::Instant(std::chrono::sys_days(d2)) + std::chrono::hours(12);
  struct Case {
    Currency base;
    const char* cost;          // 1,000 GBP at each buy's rate
    const char* gain;          // 2,400 GBP at today's rate less the cost
    const char* tracked_cost;  // 100 GBP at today's rate: known from before every rate
    const char* stated_cost;   // 100 GBP at d2's rate
    const char* total_cost;
    const char* total_gain;
  };
  // In euro each pound cost 1.20 on both days (1.20 / 1.00, 1.50 / 1.25) and is 1.25 today.
  for (const Case& c : {Case{Currency::USD, "$2,700.00", "+$420.00", "$130.00", "$150.00", "2980", "452"},
                        Case{Currency::EUR, "€2,400.00", "+€600.00", "€125.00", "€120.00", "2645", "655"}}) {
    const Valuation v = book.value(held, c.base);
    const auto row = [&](const char* account) {
      return *std::find_if(v.positions.begin(), v.positions.end(),
                           [&](const auto& r) { return r.account_id == account; });
    };
    const auto traded = row("traded");
    EXPECT_EQ(traded.cost_text, c.cost);
    EXPECT_EQ(traded.gain_text, c.gain);
    EXPECT_EQ(traded.cost_rate, core::CostRate::TradeDate);
    EXPECT_EQ(row("tracked").cost_text, c.tracked_cost);
    EXPECT_EQ(row("tracked").cost_rate, core::CostRate::Today);
    EXPECT_EQ(row("stated").cost_text, c.stated_cost);
    EXPECT_EQ(row("stated").cost_rate, core::CostRate::AsOf);
    EXPECT_EQ(v.totals.cost_basis, dec(c.total_cost));
    EXPECT_EQ(v.totals.unrealized_gain, dec(c.total_gain));
    const auto rows = window::holding_rows(v.positions);
    const std::map<std::string, std::string_view> notes = {
        {"traded", ""}, {"tracked", state::kCostAtTodaysRate}, {"stated", state::kCostAtAsOfRate}};
    for (const auto& r : rows) EXPECT_EQ(r.basis_note, notes.at(r.account_id)) << r.account_id;
  }
}

}  // namespace
}  // namespace vek::app::services::snapshot

namespace vek::app::services::snapshot {
namespace {

// The Overview's realized gain in the base is what each sale brought at its day's rate less
// what its lots were paid at theirs, the pound's move while held included; today's rate
// moves none of it. The kept gains of the shared ledger follow the rates and the base.
TEST(SnapshotGains, ARealizedGainIsWhatSalesBroughtOverWhatTheirLotsCostEachAtItsDaysRate) {
  using std::chrono::January;
  const auto day = [](int d) { return core::Date(std::chrono::year(2025) / January / d); };
  const auto row = [&](const char* id, const char* account, core::TransactionKind kind, int d,
                       const char* quantity, const char* amount, Currency currency) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account);
    t.security_id = core::SecurityId(currency == Currency::GBP ? "VOD.L" : "VTI");
    t.kind = kind;
    t.trade_date = day(d);
    t.quantity = dec(quantity);
    t.amount = core::Money{dec(amount), currency};
    return t;
  };
  using K = core::TransactionKind;
  // Pounds: 10 for 1,000 at 1.20 and 10 for 1,000 at 1.50, 15 sold for 2,250 at 1.40 (3,150
  // USD for 1,200 + 750 USD of lots). Dollars: 50 over cost.
  auto ledger = std::make_shared<const data::repo::Ledger>(
      data::repo::Ledger{row("b1", "a", K::Buy, 2, "10", "1000", Currency::GBP),
                         row("b2", "a", K::Buy, 4, "10", "1000", Currency::GBP),
                         row("s1", "a", K::Sell, 6, "15", "2250", Currency::GBP),
                         row("d1", "a", K::Dividend, 6, "0", "-30", Currency::GBP),
                         row("b3", "b", K::Buy, 2, "1", "100", Currency::USD),
                         row("s2", "b", K::Sell, 6, "1", "150", Currency::USD)});
  core::FxRates fx;
  fx.insert(Currency::EUR, day(1), dec("1.00"));
  fx.insert(Currency::EUR, day(5), dec("1.25"));
  for (const auto& [d, rate] : {std::pair{1, "1.20"}, {3, "1.50"}, {5, "1.40"}, {8, "2.00"}})
    fx.insert(Currency::GBP, day(d), dec(rate));
  core::FxRates moved;  // the pound of the first buy at 1.30 instead
  for (const auto& [d, rate] : {std::pair{1, "1.30"}, {3, "1.50"}, {5, "1.40"}, {8, "2.00"}})
    moved.insert(Currency::GBP, day(d), dec(rate));
  struct Case {
    const char* what;
    const core::FxRates* rates;
    Currency base;
    const char* gain;
    const char* text;
  };
  // At today's 2.00 the pounds' 750 would read 1,500 USD. In euro the sale brought 3,150 /
  // 1.25 for lots of 1,200 / 1.00 and 750 / 1.00, and the dollars 150 / 1.25 for 100 / 1.00.
  const Case cases[] = {
      {"dollars", &fx, Currency::USD, "1250", "+$1,250.00"},
      {"euro", &fx, Currency::EUR, "590", "+€590.00"},
      {"the first lot at another day's rate", &moved, Currency::USD, "1150", "+$1,150.00"},
      {"the rates before them again", &fx, Currency::USD, "1250", "+$1,250.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RealizedGain whole = realized_gain(*ledger, core::LotMethod::Fifo, {}, *c.rates, c.base);
    EXPECT_EQ(whole.gain, dec(c.gain));
    // The shared ledger's kept gains say the same, whatever the call before them read.
    const RealizedGain kept = realized_gain(ledger, core::LotMethod::Fifo, {}, *c.rates, c.base);
    EXPECT_EQ(kept.gain, dec(c.gain));
    EXPECT_EQ(realized_and_income(kept, Decimal(), {}, c.base).realized_gain_text, c.text);
  }
  // No rate into yen: the pound's gain is left out and counted, the yen figure never summed.
  const RealizedGain yen = realized_gain(*ledger, core::LotMethod::Fifo, {}, fx, Currency::JPY);
  EXPECT_EQ(yen.groups_without_rate, 2u);
  // No sale converts: the gain is unknown, not ¥0, and so is a total of no known part.
  const state::RealizedAndIncome unknown = realized_and_income(yen, std::nullopt, {}, Currency::JPY);
  EXPECT_EQ(unknown.realized_gain_text, "\u2014");
  EXPECT_EQ(unknown.total_gain_text, "\u2014");
  EXPECT_EQ(realized_and_income(yen, dec("100"), {}, Currency::JPY).total_gain_text, "+\u00a5100")
      << "a known unrealized gain is what could be valued";
  // Pounds left out of euros, dollars in: the gain is the dollars', 150 / 1.25 less 100 / 1.00.
  core::FxRates euros_only;
  euros_only.insert(Currency::EUR, day(1), dec("1.00"));
  euros_only.insert(Currency::EUR, day(5), dec("1.25"));
  const RealizedGain partial = realized_gain(*ledger, core::LotMethod::Fifo, {}, euros_only, Currency::EUR);
  EXPECT_EQ(partial.unconverted, std::vector<Currency>{Currency::GBP});
  EXPECT_EQ(realized_and_income(partial, std::nullopt, {}, Currency::EUR).realized_gain_text, "+\u20ac20.00");
}

}  // namespace
}  // namespace vek::app::services::snapshot

namespace vek::app::services::snapshot {
namespace {

// A security's history names each row's account as the holdings do: three brokerage
// accounts, two of them at one broker, read apart, and a rename reaches rows already made.
TEST(SnapshotRows, AlikeAccountsReadApartInTheHistoryAsInTheHoldings) {
  const auto account = [](const char* id, const char* institution, int opened) {
    core::Account a;
    a.id = core::AccountId(id);
    a.institution = institution;
    a.account_type = core::AccountType::Brokerage;
    a.created_at = core::Instant(std::chrono::seconds(opened));
    return a;
  };
  std::vector<core::Account> accounts = {account("a", "Broker 1", 1), account("b", "Broker 2", 2),
                                         account("c", "Broker 1", 3)};
  const auto buy = [](const char* id, const char* account_id) {
    core::Transaction t;
    t.id = core::TransactionId(id);
    t.account_id = core::AccountId(account_id);
    t.security_id = core::SecurityId("VTI");
    t.kind = core::TransactionKind::Buy;
    t.trade_date = core::Date(std::chrono::year(2025) / std::chrono::January / 2);
    t.quantity = Decimal(1);
    t.amount = core::Money{Decimal(100), Currency::USD};
    return t;
  };
  const auto ledger = std::make_shared<const data::repo::Ledger>(
      data::repo::Ledger{buy("t1", "a"), buy("t2", "b"), buy("t3", "c")});
  core::Security vti;
  vti.id = core::SecurityId("VTI");
  vti.ticker = "VTI";
  vti.name = "Total Market";
  const std::vector<core::Security> securities = {vti};
  SecuritiesById by_security = {{"VTI", &securities[0]}};
  const auto labels_of = [&] {
    AccountsById by_account;
    for (const auto& a : accounts) by_account[a.id.str()] = &a;
    const state::TransactionRows rows =
        transaction_rows(ledger, accounts, securities, by_account, by_security, {}, Currency::USD, {});
    std::vector<const state::TransactionRow*> refs;
    for (const state::TransactionRow& r : rows.rows()) refs.push_back(&r);
    std::vector<std::string> shown;
    for (const auto& row : app::security::recent_transactions_table(refs, false).rows)
      shown.push_back(row.cells.at(0).text);
    return shown;
  };
  EXPECT_EQ(labels_of(), (std::vector<std::string>{"Brokerage \u00b7 Broker 1", "Brokerage \u00b7 Broker 2",
                                                   "Brokerage \u00b7 Broker 1 (2)"}));
  const std::map<std::string, std::string> holdings_names = window::distinct_account_names(accounts);
  EXPECT_EQ(labels_of().at(2), holdings_names.at("c"));
  accounts[2].display_name = "Savings";
  EXPECT_EQ(labels_of(),
            (std::vector<std::string>{"Brokerage \u00b7 Broker 1", "Brokerage \u00b7 Broker 2", "Savings"}));
}

}  // namespace
}  // namespace vek::app::services::snapshot
