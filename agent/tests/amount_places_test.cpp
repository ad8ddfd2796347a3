// Every amount of money the portfolio tools answer, on a book whose exact figures run to
// many decimals (an average cost of 33.333…, a cost in euros converted at a rate of five
// decimals, a fee stored at three): each is written in its currency's minor units, in
// dollars and in yen, rounded once from the exact figure as the window writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agent/tests/readonly_fixture.h"
#include "agent/tests/session_harness.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/company.h"
#include "agent/tools/holdings.h"
#include "agent/tools/performance.h"
#include "agent/tools/portfolio.h"
#include "agent/tools/record.h"
#include "agent/tools/transactions.h"
#include "core/currency.h"
#include "core/decimal.h"
#include "core/money.h"

namespace vek::agent::testing {
namespace {

using vek::core::Decimal;

// The tools' clock is held here, one day after the book's last quotes and rates. A one-year range
// back from this moment starts before the first trade of 2025-06-02, so it takes in the whole
// book.
const vek::core::Instant kNow = vek::core::parse_rfc3339("2026-03-14T12:00:00Z").value();

// Gives a finished SQL literal: the quotes are part of the result, so it must not go through `q`
// again. The amount is a JSON string and not a number, which keeps every decimal as typed.
std::string money_in(const std::string& amount, const std::string& currency) {
  return "'{\"amount\":\"" + amount + "\",\"currency\":\"" + currency + "\"}'";
}

// The id also serves as the ticker, so the tests can use one name both to find a row and to ask a
// tool for it.
std::string security_row(const std::string& id, const std::string& currency) {
  return "INSERT INTO securities (id, ticker, name, security_type, currency, source) VALUES (" + q(id) +
         ", " + q(id) + ", " + q(id + " Inc.") + ", 'stock', " + q(currency) + ", 'manual')";
}

// Writes a trade of account 'a1'. The signs are the caller's: in this book a buy has a positive
// quantity and amount, a sell has both negative, and a dividend has quantity 0 and a negative
// amount. Empty `fees` stores NULL and not zero, so the trade answers no fee at all.
std::string trade(const std::string& id, const std::string& security, const std::string& kind,
                  const std::string& quantity, const std::string& price, const std::string& amount,
                  const std::string& fees, const std::string& currency, const std::string& day) {
  return "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
         "settle_date, source, fees, subtype, iso_currency_code) VALUES (" +
         q(id) + ", 'a1', " + q(security) + ", " + q(kind) + ", " + q(quantity) + ", " +
         money_in(price, currency) + ", " + money_in(amount, currency) + ", " + q(day) +
         ", NULL, 'manual', " + (fees.empty() ? std::string("NULL") : money_in(fees, currency)) + ", NULL, " +
         q(currency) + ")";
}

// One close fills open, high and low too, and the adjusted close stays NULL, so a valuation has a
// single price to find for each day.
std::string bar(const std::string& security, const std::string& day, const std::string& close) {
  return "INSERT INTO prices (security_id, ts, open, high, low, close, adjclose, volume, source) VALUES (" +
         q(security) + ", " + q(day + "T21:00:00Z") + ", " + q(close) + ", " + q(close) + ", " + q(close) +
         ", " + q(close) + ", NULL, 100, 'yahoo')";
}

// The rate is dollars for one unit of the currency. Turning dollars into yen therefore divides by
// it: 510 / 0.0066667 is about 76,500 yen.
std::string rate(const std::string& currency, const std::string& day, const std::string& usd_per_unit) {
  return "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (" + q(currency) + ", " +
         q(day) + ", " + q(usd_per_unit) + ", " + q(day + "T21:00:00Z") + ")";
}

// USD: 3 bought for 100.00, 1 sold, so the 2 left cost 66.666…; a dividend stored at four
// decimals and a fee at three. EUR: 7 bought for 1000.00 at 1.08373 a euro, 3 sold, so the 4
// left cost 571.428… euros. Prices of four and three decimals; yen rates for the yen base.
std::vector<std::string> many_decimals_book() {
  // Rates differ between the trade date and the last day so that a conversion at the wrong one
  // shows: the euro cost of 571.428… is 619.27 dollars at 1.08373 but 630.95 at 1.10417. The
  // quotes agree with themselves, each day change being the last price less the previous close
  // (33.3333 - 33.2099 = 0.1234). A change to one of these figures has to be carried through to
  // the numbers expected in the tests below.
  return {
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, cash_balance, "
      "cash_currency) VALUES ('a1', 'Bank', 'brokerage', 'manual', '2024-01-02T10:00:00Z', '100.125', 'USD')",
      security_row("XAAB", "USD"),
      security_row("EURS", "EUR"),
      trade("t1", "XAAB", "buy", "3", "33.3333", "100.00", "1.005", "USD", "2025-06-02"),
      trade("t2", "XAAB", "sell", "-1", "40.1234", "-40.12", "", "USD", "2025-09-01"),
      trade("t3", "XAAB", "dividend", "0", "0", "-1.2345", "", "USD", "2025-12-15"),
      trade("t4", "EURS", "buy", "7", "142.857", "1000.00", "", "EUR", "2025-06-02"),
      trade("t5", "EURS", "sell", "-3", "150", "-450.00", "", "EUR", "2025-09-01"),
      "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source) VALUES "
      "('a1-XAAB', 'a1', 'XAAB', '2', " +
          money_in("66.666666666666666666666666667", "USD") +
          ", '2026-03-13T21:00:00Z', 'manual'), "
          "('a1-EURS', 'a1', 'EURS', '4', " +
          money_in("571.42857142857142857142857143", "EUR") + ", '2026-03-13T21:00:00Z', 'manual')",
      "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) VALUES "
      "('XAAB', '2026-03-13T21:00:00Z', '33.3333', NULL, NULL, '0.1234', 'yahoo', '33.2099'), "
      "('EURS', '2026-03-13T21:00:00Z', '150.125', NULL, NULL, '-1.0625', 'yahoo', '151.1875')",
      rate("EUR", "2025-06-02", "1.08373"),
      rate("EUR", "2026-03-13", "1.10417"),
      rate("JPY", "2025-06-02", "0.0069133"),
      rate("JPY", "2026-03-13", "0.0066667"),
      bar("XAAB", "2025-06-02", "33.3333"),
      bar("XAAB", "2025-09-01", "40.1234"),
      bar("XAAB", "2026-03-13", "33.3333"),
      bar("EURS", "2025-06-02", "142.857"),
      bar("EURS", "2025-09-01", "150.000"),
      bar("EURS", "2026-03-13", "150.125"),
  };
}

// One amount as an answer writes it, with the currency the answer names for it.
struct Amount {
  // Tool, row and field, used only to name the amount in a failure message.
  std::string where;
  // Kept as text because the test counts the places that were written, not the value.
  std::string text;
  // Empty when the answer gave an amount without naming its currency; the test requires each one
  // to parse as a currency.
  std::string currency;
};

// An absent amount is left out and raises no failure here. That is why the test also demands a
// minimum number of amounts: a tool that answered nothing would otherwise pass.
void add(std::vector<Amount>& out, std::string where, const std::optional<Decimal>& amount,
         const std::string& currency) {
  if (amount) out.push_back({std::move(where), record::decimal_text(*amount), currency});
}
// For answers whose amounts are already text, as in the transactions list; the text is taken over
// untouched.
void add(std::vector<Amount>& out, std::string where, const std::optional<std::string>& text,
         const std::string& currency) {
  if (text) out.push_back({std::move(where), *text, currency});
}

// Counts the characters after the point, trailing zeros included: "66.67" gives 5 - 2 - 1 = 2,
// "0.00" also gives 2, and "89577", with no point, gives 0.
size_t places_of(const std::string& text) {
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : text.size() - point - 1;
}

// The book's database together with the settings file that names the base currency. The tools get
// the folder and read the base from there, so the same rows can be answered in dollars or in yen.
struct Book {
  ReadOnlyDb db;
  explicit Book(const char* base) {
    db.exec_all(many_decimals_book());
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before a tool can read it.
    std::ofstream(db.folder() / "user.toml") << "[general]\nbase_currency = \"" << base << "\"\n";
  }
  tools::PortfolioSource source() const {
    return {db.pool(), db.folder(), [] { return kNow; }, {}};
  }
  // The company tool takes a wider scope than the portfolio tools. Reading the portfolio is
  // switched on because these tests ask it for the position, and the clock is the same fixed one.
  tools::ResearchScope research() const {
    tools::ResearchScope s;
    s.pool = db.pool();
    s.now = [] { return kNow; };
    s.read_portfolio = true;
    s.config_folder = db.folder();
    return s;
  }
};

// Every amount of money list_holdings, get_portfolio, get_performance, get_company's position
// and list_transactions answer over the book.
std::vector<Amount> answered_amounts(const Book& book) {
  // The checks in this function are EXPECT and not ASSERT, because a fatal assertion can only be
  // used in a function returning void. So each failed check is followed by an `if` that keeps the
  // code from reading an answer that is not there.
  std::vector<Amount> out;
  tools::ListHoldingsParams holdings_params;
  holdings_params.include_lots = true;
  const auto holdings = tools::list_holdings_body(book.source(), holdings_params);
  EXPECT_TRUE(holdings) << holdings.error().message;
  if (!holdings) return out;
  // Taken from the answer and not from the book's argument, so the converted amounts are judged by
  // the currency the tool itself names. It refers into `holdings`, which lives to the end of the
  // function.
  const std::string& base = holdings->base_currency;
  EXPECT_EQ(holdings->holdings.size(), 2u);
  for (const auto& h : holdings->holdings) {
    const std::string at = "list_holdings " + h.security_id + ".";
    // The cost has a currency of its own, which need not be that of the price, so it is not
    // checked against `h.currency`.
    add(out, at + "cost_basis", h.cost_basis, h.cost_currency.value_or(""));
    add(out, at + "cost_basis_base", h.cost_basis_base, base);
    add(out, at + "market_value", h.market_value, h.currency);
    add(out, at + "market_value_base", h.market_value_base, base);
    add(out, at + "day_change", h.day_change, h.currency);
    add(out, at + "day_change_base", h.day_change_base, base);
    EXPECT_TRUE(h.lots) << h.security_id;
    if (!h.lots) continue;
    // The lots' entry covers the whole position across accounts. Its sums in the currency paid and
    // its sums in the base are therefore recorded under different currencies.
    add(out, at + "lots.cost_basis", h.lots->cost_basis, h.lots->currency.value_or(""));
    add(out, at + "lots.basis_reported", h.lots->basis_reported,
        h.lots->basis_reported_currency.value_or(""));
    add(out, at + "lots.cost_basis_base", h.lots->cost_basis_base, h.lots->base_currency);
    add(out, at + "lots.computed_basis_at", h.lots->computed_basis_at, h.lots->base_currency);
  }

  tools::GetPortfolioParams portfolio_params;
  // Only the parts that carry money are asked for. The allocation is taken by security, so each
  // slice is named by its key in a failure message.
  portfolio_params.include = {{"summary", "accounts"}};
  portfolio_params.allocation = {{"security"}};
  const auto portfolio = tools::get_portfolio_body(book.source(), portfolio_params);
  EXPECT_TRUE(portfolio) << portfolio.error().message;
  if (portfolio && portfolio->summary) {
    const auto& s = *portfolio->summary;
    add(out, "get_portfolio summary.total_value", s.total_value, s.base_currency);
    add(out, "get_portfolio summary.day_change", s.day_change, s.base_currency);
    add(out, "get_portfolio summary.cash", s.cash, s.base_currency);
    add(out, "get_portfolio summary.cost_basis", s.cost_basis, s.base_currency);
    add(out, "get_portfolio summary.unrealized_gain", s.unrealized_gain, s.base_currency);
  }
  if (portfolio && portfolio->accounts)
    for (const auto& a : *portfolio->accounts)
      add(out, "get_portfolio accounts.cash_balance", a.cash_balance, a.cash_currency);
  if (portfolio)
    for (const auto& a : portfolio->allocation)
      for (const auto& slice : a.slices)
        add(out, "get_portfolio allocation." + slice.key, slice.value, a.base_currency);

  tools::GetPerformanceParams performance_params;
  // One year back from the fixed clock, which covers the buys, the sells and the dividend.
  performance_params.range = tools::RangeParam{"1y", {}, {}};
  performance_params.include = {{"metrics", "valuation_series"}};
  const auto performance = tools::get_performance_body(book.source(), "SPY", performance_params);
  EXPECT_TRUE(performance) << performance.error().message;
  if (performance) {
    EXPECT_TRUE(performance->metrics && performance->valuation_series);
    if (performance->metrics) {
      add(out, "get_performance metrics.net_contributions", performance->metrics->net_contributions,
          performance->metrics->base_currency);
      add(out, "get_performance metrics.market_gain", performance->metrics->market_gain,
          performance->metrics->base_currency);
    }
    if (performance->valuation_series)
      for (const auto& p : performance->valuation_series->points) {
        // Each point is named by its date, so a failure shows the day on which an amount had too
        // many places.
        add(out, "get_performance valuation_series " + p.date + ".value", p.value,
            performance->base_currency);
        add(out, "get_performance valuation_series " + p.date + ".basis", p.basis,
            performance->base_currency);
      }
  }

  for (const char* ticker : {"XAAB", "EURS"}) {
    tools::GetCompanyParams company_params;
    company_params.ticker = ticker;
    company_params.sections = {{"in_portfolio"}};
    // The company tool hands its answer to a callback, and the promise turns that into something
    // the test can wait for. The callback refers to `answered`, which must outlive it; `get` below
    // returns only once the answer has been set.
    std::promise<AgentResult<dto::CompanyDto>> answered;
    auto company = answered.get_future();
    tools::get_company_body(book.research(), company_params, CancelToken{},
                            [&](AgentResult<dto::CompanyDto> r) { answered.set_value(std::move(r)); });
    EXPECT_EQ(company.wait_for(kDeadline), std::future_status::ready);
    const auto got = company.get();
    EXPECT_TRUE(got && got->in_portfolio) << ticker;
    // Moves on to the next ticker, so one missing position does not hide the amounts of the other.
    if (!got || !got->in_portfolio) continue;
    const auto& p = *got->in_portfolio;
    const std::string at = std::string("get_company ") + ticker + " in_portfolio.";
    add(out, at + "market_value", p.market_value, p.currency);
    add(out, at + "unrealized_gain", p.unrealized_gain, p.currency);
    add(out, at + "cost_basis", p.cost_basis, p.cost_currency.value_or(""));
    add(out, at + "market_value_base", p.market_value_base, p.base_currency);
    add(out, at + "cost_basis_base", p.cost_basis_base, p.base_currency);
    add(out, at + "unrealized_gain_base", p.unrealized_gain_base, p.base_currency);
  }

  // No filter, so all five trades are listed. Only t1 has a fee; the NULL fees of the others are
  // skipped by `add`.
  const auto transactions = tools::list_transactions_body(book.db.pool(), {});
  EXPECT_TRUE(transactions) << transactions.error().message;
  if (transactions)
    for (const auto& t : transactions->transactions) {
      add(out, "list_transactions " + t.id + ".amount", t.amount, t.currency);
      add(out, "list_transactions " + t.id + ".fees", t.fees, t.fees_currency.value_or(""));
    }
  return out;
}

// Two bases are needed because their minor units differ: dollars have two places and yen none. An
// amount converted to yen but still written with cents passes in the first round and fails in the
// second.
TEST(AmountPlaces, EveryAnsweredAmountIsInItsCurrencysMinorUnits) {
  for (const char* base : {"USD", "JPY"}) {
    SCOPED_TRACE(base);
    const Book book(base);
    const std::vector<Amount> amounts = answered_amounts(book);
    // Every field above, the series' points aside, answered over this book.
    EXPECT_GE(amounts.size(), 40u);
    size_t in_base = 0;
    for (const Amount& a : amounts) {
      const auto currency = vek::core::parse_currency(a.currency);
      ASSERT_TRUE(currency) << a.where << " names '" << a.currency << "'";
      // No row of the book is held in yen, so with the yen base this counts converted amounts
      // only. The minimum below shows that the conversion did take place and that the check was
      // not met by dollars and euros alone.
      if (a.currency == base) ++in_base;
      // An upper limit and not an exact count: fewer places are accepted, more are not.
      EXPECT_LE(places_of(a.text), vek::core::decimals(*currency))
          << a.where << " = " << a.text << " " << a.currency;
    }
    EXPECT_GT(in_base, 10u);
  }
}

// The figures Holdings and the security page show, rounded once from the exact ones as the
// money formatter rounds them.
TEST(AmountPlaces, TheRoundedFiguresAreTheWindowsOwn) {
  const Book book("USD");
  tools::ListHoldingsParams params;
  params.include_lots = true;
  const auto holdings = tools::list_holdings_body(book.source(), params);
  ASSERT_TRUE(holdings) << holdings.error().message;
  // The map points into the vector inside `holdings`, which must stay alive and unchanged while
  // the pointers are used.
  std::map<std::string, const dto::HoldingDto*> by_id;
  for (const auto& h : holdings->holdings) by_id[h.security_id] = &h;
  ASSERT_TRUE(by_id.count("XAAB") && by_id.count("EURS"));
  const auto& usd = *by_id.at("XAAB");
  EXPECT_EQ(usd.cost_basis.value().to_string(), "66.67");
  EXPECT_EQ(usd.market_value->to_string(), "66.67");  // 2 x 33.3333 = 66.6666
  EXPECT_EQ(usd.day_change->to_string(), "0.25");     // 2 x 0.1234 = 0.2468
  EXPECT_EQ(usd.lots->computed_basis_at->to_string(), "66.67");
  const auto& eur = *by_id.at("EURS");
  EXPECT_EQ(eur.cost_basis.value().to_string(), "571.43");
  // 571.428571… euros at the trade date's 1.08373 = 619.274285…
  EXPECT_EQ(eur.cost_basis_base->to_string(), "619.27");
  // Shows that the conversion starts from the exact cost. Rounding to 571.43 euros first and
  // converting then would give 619.2758…, written 619.28, a cent more than the figure expected
  // here.
  EXPECT_EQ(eur.lots->computed_basis_at->to_string(), "619.27");
  // 4 x 150.125 = 600.50 euros at 1.10417 = 663.054085
  EXPECT_EQ(eur.market_value_base->to_string(), "663.05");

  tools::GetCompanyParams company_params;
  company_params.ticker = "XAAB";
  company_params.sections = {{"in_portfolio"}};
  std::promise<AgentResult<dto::CompanyDto>> answered;
  auto company = answered.get_future();
  tools::get_company_body(book.research(), company_params, CancelToken{},
                          [&](AgentResult<dto::CompanyDto> r) { answered.set_value(std::move(r)); });
  // A wait with a limit, so a callback that never comes fails the test here and does not hang it
  // in `get`.
  ASSERT_EQ(company.wait_for(kDeadline), std::future_status::ready);
  const auto got = company.get();
  ASSERT_TRUE(got && got->in_portfolio);
  // 66.6666 less 66.666…67: a loss of a fraction of a cent, written as none.
  EXPECT_EQ(got->in_portfolio->unrealized_gain_base->to_string(), "0.00");
  // Cost and value are each rounded from their own exact figure and both end at 66.67, though they
  // differ by about 0.00007. The gain above is taken from the exact figures too.
  EXPECT_EQ(got->in_portfolio->cost_basis_base->to_string(), "66.67");
  EXPECT_EQ(got->in_portfolio->market_value->to_string(), "66.67");
}

}  // namespace
}  // namespace vek::agent::testing

namespace vek::agent::testing {
namespace {

// The euro security of the book held in a second account too, at a cost its broker reports
// in dollars: the lots' entry adds no euros to dollars. Each sum stays in its one currency,
// or is none; across them the position's cost is the one in the base as paid (the euro lots
// at their trade date's rate, the dollars as they are), the security page's Cost.
TEST(HoldingLots, CostsInTwoCurrenciesAreNotAddedButSummedAsPaid) {
  struct Case {
    const char* base;
    const char* cost_basis_base;
  };
  // 571.428571… euros at 1.08373 = 619.274285… dollars, and the 510 reported; in yen the
  // euros at the trade date's 0.0069133 a yen, the dollars at the latest 0.0066667:
  // 89,577.23… + 76,499.62… = 166,076.85…
  for (const Case& c : {Case{"USD", "1129.27"}, Case{"JPY", "166077"}}) {
    SCOPED_TRACE(c.base);
    // Not const here, unlike in the tests above, because rows are added to the book before it is
    // read.
    Book book(c.base);
    // The second account has a holding but no trades, so its cost can come only from the row. The
    // stored cost and the reported basis differ on purpose: the expected 1129.27 is 619.27 + 510,
    // while counting the 500 would give 1119.27.
    book.db.exec_all(
        {"INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
         "('a2', 'Other Bank', 'brokerage', 'manual', '2024-01-02T10:00:00Z')",
         "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source, "
         "basis_reported) VALUES ('a2-EURS', 'a2', 'EURS', '3', " +
             money_in("500", "USD") + ", '2026-03-13T21:00:00Z', 'manual', " + money_in("510", "USD") + ")"});
    tools::ListHoldingsParams params;
    // Leaves the two EURS rows, one for each account; the XAAB holding would add a row without
    // this mix of currencies.
    params.ticker = "EURS";
    params.include_lots = true;
    const auto got = tools::list_holdings_body(book.source(), params);
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_EQ(got->holdings.size(), 2u);
    // The same figures are expected on both rows, because the lots' entry describes the position
    // and not the one account.
    for (const auto& h : got->holdings) {
      ASSERT_TRUE(h.lots) << h.account_id;
      const dto::CostBasisEntryDto& lots = *h.lots;
      // The 4 left in the first account and the 3 of the second: quantities add up across accounts
      // even where costs do not.
      EXPECT_EQ(lots.quantity, Decimal(7));
      // No sum is given when the costs paid are in more than one currency, and the currency is
      // absent with it, so a reader cannot take a partial sum for the whole.
      EXPECT_EQ(lots.cost_basis, std::nullopt) << "euros and dollars";
      EXPECT_EQ(lots.currency, std::nullopt);
      // One broker reports, in dollars.
      ASSERT_TRUE(lots.basis_reported);
      // The reported basis is judged apart from the cost: the broker's figure is the only one
      // reported, so it stays in dollars although the cost sum above is absent.
      EXPECT_EQ(*lots.basis_reported, Decimal(510));
      EXPECT_EQ(lots.basis_reported_currency, "USD");
      ASSERT_TRUE(lots.cost_basis_base);
      EXPECT_EQ(lots.cost_basis_base->to_string(), c.cost_basis_base);
      EXPECT_EQ(lots.base_currency, c.base);
    }
    // The position's cost in the base is its holdings' own, each as its row answers it.
    Decimal rows;
    for (const auto& h : got->holdings) rows += *h.cost_basis_base;
    // The rows are rounded before they are added and the total after, so the two may differ by a
    // last place. In yen, 89,577.23 and 76,499.62 become 89,577 and 76,500, which add up to the
    // total's 166,077. The tolerance of 1 covers one yen, the largest unit in use here.
    EXPECT_LE((rows - *got->holdings[0].lots->cost_basis_base).abs(), Decimal(1));
  }
}

// Held in one currency the sums stay in it, each written at its places.
TEST(HoldingLots, CostsInOneCurrencyAreSummedInIt) {
  // The base is yen while the security is in euros, so a sum wrongly given in the base cannot be
  // mistaken for one in the currency paid.
  Book book("JPY");
  tools::ListHoldingsParams params;
  params.ticker = "EURS";
  params.include_lots = true;
  const auto got = tools::list_holdings_body(book.source(), params);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(got->holdings.size(), 1u);
  const auto& lots = *got->holdings[0].lots;
  ASSERT_TRUE(lots.cost_basis);
  EXPECT_EQ(lots.cost_basis->to_string(), "571.43");
  EXPECT_EQ(lots.currency, "EUR");
  // No holding in this book carries a reported basis, so both the amount and its currency are
  // absent, not zero.
  EXPECT_EQ(lots.basis_reported, std::nullopt);
  EXPECT_EQ(lots.basis_reported_currency, std::nullopt);
  ASSERT_TRUE(lots.cost_basis_base);
  // 619.274285… dollars divided by the trade date's 0.0069133 is 89,577.23…, written without
  // places. At the last day's rates the same euros would come to about 94,643.
  EXPECT_EQ(lots.cost_basis_base->to_string(), "89577");
  // With no reported basis in the position, its cost in the base is the one computed from the
  // trades, so the two fields agree.
  EXPECT_EQ(lots.computed_basis_at, lots.cost_basis_base);
}

}  // namespace
}  // namespace vek::agent::testing
