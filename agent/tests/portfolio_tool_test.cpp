// get_portfolio and list_holdings against small stored portfolios: every allocation
// dimension with its edge cases, the parts of the snapshot and their outcomes, the
// account texts an agent may see, and the holdings with their filters and cost basis.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/holdings.h"
#include "agent/tools/performance.h"
#include "agent/tools/portfolio.h"
#include "agent/tools/reconstruction.h"
#include "agent/tools/record.h"
#include "core/decimal.h"
#include "data/repo/read_cache.h"
#include "data/tests/temp_dir.h"

namespace vek::agent::testing {
namespace {

using vek::core::dec;
using vek::core::Decimal;

const vek::core::Instant kPortfolioNow = vek::core::parse_rfc3339("2026-03-14T12:00:00Z").value();

tools::PortfolioSource portfolio_source(const ReadOnlyDb& db) {
  return {db.pool(), db.folder(), [] { return kPortfolioNow; }, {}};
}

std::string money_in(const std::string& amount, const std::string& currency) {
  return "'{\"amount\":\"" + amount + "\",\"currency\":\"" + currency + "\"}'";
}

std::string account_with_cash(const std::string& id, const std::string& nickname, const std::string& cash,
                              const std::string& currency = "USD", const std::string& tracking = "ledger",
                              const std::string& display = "NULL") {
  return "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, "
         "cash_balance, "
         "cash_currency, source, display_name, color, tracking, account_number) VALUES (" +
         q(id) + ", 'Bank 1234567', 'brokerage', " + (nickname.empty() ? "NULL" : q(nickname)) +
         ", 'manual', '2024-01-02T10:00:00Z', " + q(cash) + ", " + q(currency) + ", 'manual', " + display +
         ", NULL, " + q(tracking) + ", '99887766')";
}

std::string listed_security(const std::string& id, const std::string& type, const std::string& currency,
                            const std::string& name = "") {
  return "INSERT INTO securities (id, ticker, cusip, name, security_type, currency, source, kind, region) "
         "VALUES (" +
         q(id) + ", " + q(id) + ", NULL, " + q(name.empty() ? id + " Inc." : name) + ", " + q(type) + ", " +
         q(currency) + ", 'manual', 'held', NULL)";
}

std::string holding_at_cost(const std::string& account, const std::string& security,
                            const std::string& quantity, const std::string& basis,
                            const std::string& basis_currency = "USD", const std::string& reported = "NULL") {
  return "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source, "
         "basis_reported) VALUES (" +
         q(account + "-" + security) + ", " + q(account) + ", " + q(security) + ", " + q(quantity) + ", " +
         money_in(basis, basis_currency) + ", '2026-03-13T21:00:00Z', 'manual', " + reported + ")";
}

std::string quote_row(const std::string& security, const std::string& last, const std::string& change = "0") {
  return "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) "
         "VALUES (" +
         q(security) + ", '2026-03-13T21:00:00Z', " + q(last) + ", NULL, NULL, " + q(change) +
         ", 'yahoo', NULL)";
}

std::string latest_rate(const std::string& currency, const std::string& usd_per_unit) {
  return "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (" + q(currency) +
         ", '2026-03-13', " + q(usd_per_unit) + ", '2026-03-13T21:00:00Z')";
}

std::string sector_profile(const std::string& security, const std::string& entries) {
  return "INSERT INTO sector_profiles (security_id, fetched_at, coverage, payload_json) VALUES (" +
         q(security) + ", '2026-03-13T21:00:00Z', 'full', '{\"coverage\":\"Full\",\"entries\":[" + entries +
         "]}')";
}

// 400 in holdings: AAPL 150 (a stock with a tech profile), VOD.L 60 (priced in pence, no
// profile), a money-market fund 90 (recognised by its name, whatever its type and
// profile) and VTI 100 (a fund in the region dataset, its profile weights adding up to
// 0.9); and 100 of cash in a1. a2 holds nothing.
std::vector<std::string> small_book() {
  return {account_with_cash("a1", "Taxable", "100"),
          account_with_cash("a2", "IRA 123456789", "0"),
          listed_security("AAPL", "stock", "USD"),
          listed_security("VOD.L", "stock", "GBX"),
          listed_security("MMF", "mutual_fund", "USD", "Treasury Money Market Fund"),
          listed_security("VTI", "etf", "USD"),
          holding_at_cost("a1", "AAPL", "10", "100.00"),
          holding_at_cost("a1", "VOD.L", "100", "4000", "GBX"),
          holding_at_cost("a1", "MMF", "90", "90.00"),
          holding_at_cost("a1", "VTI", "10", "80.00"),
          quote_row("AAPL", "15", "0.5"),
          quote_row("VOD.L", "50", "-1"),
          quote_row("MMF", "1"),
          quote_row("VTI", "10", "0.2"),
          latest_rate("GBP", "1.2"),
          sector_profile("AAPL", R"({"sector":"Technology","industry":"Consumer Electronics","weight":"1"})"),
          sector_profile("VTI", R"({"sector":"Technology","weight":"0.5"},)"
                                R"({"sector":"FinancialServices","weight":"0.4"})"),
          sector_profile("MMF", R"({"sector":"Technology","weight":"1"})")};
}

struct Slice {
  std::string key;
  std::string label;
  Decimal weight_pct;
  Decimal value;
  friend bool operator==(const Slice&, const Slice&) = default;
};

std::ostream& operator<<(std::ostream& os, const Slice& s) {
  return os << s.key << "/" << s.label << "/" << s.weight_pct.to_string() << "/" << s.value.to_string();
}

std::vector<Slice> slices_of(const dto::AllocationDto& a) {
  std::vector<Slice> out;
  for (const auto& s : a.slices) out.push_back({s.key, s.label, s.weight_pct, s.value});
  return out;
}

// One dimension's expected slices.
struct DimensionCase {
  const char* dimension;
  std::vector<Slice> slices;
};

// Each dimension of `db` in `base`, as its case says, at the fixture's clock.
void expect_dimensions(const ReadOnlyDb& db, std::span<const DimensionCase> cases, const char* base) {
  for (const DimensionCase& c : cases) {
    SCOPED_TRACE(c.dimension);
    auto got = tools::compute_allocation(portfolio_source(db), c.dimension);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->dimension.text, c.dimension);
    EXPECT_EQ(slices_of(*got), c.slices);
    EXPECT_EQ(got->base_currency, base);
    EXPECT_EQ(got->as_of, kPortfolioNow);
  }
}

TEST(Allocation, EachDimensionSplitsTheSmallBook) {
  const std::string a1 = alias::account_alias("a1");
  const DimensionCase cases[] = {
      {"security",
       {{"AAPL", "AAPL", dec("37.5"), dec("150")},
        {"MMF", "MMF", dec("22.5"), dec("90")},
        {"VOD.L", "VOD.L", dec("15"), dec("60")},
        {"VTI", "VTI", dec("25"), dec("100")}}},
      // As in the window, the account that holds nothing has no slice.
      {"account", {{a1, "Taxable", dec("100"), dec("500")}}},
      // As the window's allocation counts them: the money-market fund at its cost and a1's
      // cash with it, the rest at their prices.
      {"asset_class",
       {{"cash", "Cash", dec("38"), dec("190.00")},
        {"equity", "Equity", dec("42"), dec("210")},
        {"etf", "ETF", dec("20"), dec("100")}}},
      // As the window's breakdown: a1's cash with the money-market fund in Cash, and the
      // tenth of VTI its profile leaves in no sector Unclassified with VOD.L.
      {"sector",
       {{"technology", "Technology", dec("40"), dec("200")},
        {"financial_services", "Financial Services", dec("8"), dec("40")},
        {"cash", "Cash", dec("38"), dec("190.00")},
        {"unclassified", "Unclassified", dec("14"), dec("70")}}},
      // VTI is in the dataset; the stocks are not, and store no region of their own.
      {"region",
       {{"cash", "Cash", dec("38"), dec("190")},
        {"united_states", "United States", dec("20"), dec("100")},
        {"unknown", "Unknown", dec("42"), dec("210")}}},
      // By the currency each is priced in, as the Allocation page groups them: VOD.L in
      // pence, the rest and a1's cash in dollars.
      {"currency", {{"GBX", "GBX", dec("12"), dec("60")}, {"USD", "USD", dec("88"), dec("440")}}},
  };
  ReadOnlyDb db;
  db.exec_all(small_book());
  expect_dimensions(db, cases, "USD");
}

TEST(Allocation, FailuresBelongToTheDimension) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    const char* dimension;
    ErrorCode code;
    std::string message;  // empty: succeeds
  };
  const std::string zero = "total portfolio value is zero, cannot compute allocation";
  const Case cases[] = {
      {"capital letter", {}, "Sector", ErrorCode::InvalidParams, "unknown allocation dimension 'Sector'"},
      {"blank", {}, " sector", ErrorCode::InvalidParams, "unknown allocation dimension ' sector'"},
      {"beyond the decimal range",
       {listed_security("BIG", "stock", "USD"),
        holding_at_cost("a2", "BIG", "79228162514264337593543950335", "1"), quote_row("BIG", "2")},
       "sector",
       ErrorCode::InvalidParams,
       "portfolio value out of range, cannot compute allocation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOnlyDb db;
    db.exec_all(small_book());
    db.exec_all(c.extra);
    auto got = tools::compute_allocation(portfolio_source(db), c.dimension);
    if (c.message.empty()) {
      EXPECT_TRUE(got) << got.error().message;
      continue;
    }
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, c.code);
    EXPECT_EQ(got.error().message, c.message);
  }

  // Nothing held: the securities have nothing to split, while cash still splits by account
  // and is the whole of the asset classes, the sectors and the regions; without accounts
  // there is nothing at all.
  ReadOnlyDb empty;
  empty.exec_all({account_with_cash("a1", "", "50"), account_with_cash("a2", "", "150")});
  auto by_security = tools::compute_allocation(portfolio_source(empty), "security");
  ASSERT_FALSE(by_security);
  EXPECT_EQ(by_security.error().message, zero);
  for (const char* dimension : {"sector", "region"}) {
    auto got = tools::compute_allocation(portfolio_source(empty), dimension);
    ASSERT_TRUE(got) << dimension << ": " << got.error().message;
    EXPECT_EQ(slices_of(*got), (std::vector<Slice>{{"cash", "Cash", dec("100"), dec("200")}})) << dimension;
  }
  auto by_account = tools::compute_allocation(portfolio_source(empty), "account");
  ASSERT_TRUE(by_account);
  EXPECT_EQ(by_account->slices.at(0).weight_pct, dec("25"));
  auto by_class = tools::compute_allocation(portfolio_source(empty), "asset_class");
  ASSERT_TRUE(by_class) << by_class.error().message;
  EXPECT_EQ(slices_of(*by_class), (std::vector<Slice>{{"cash", "Cash", dec("100"), dec("200")}}));
  ReadOnlyDb none;
  EXPECT_EQ(tools::compute_allocation(portfolio_source(none), "account").error().message, zero);
}

// A holding with no price yet (a statement's new symbol while offline) has no known value:
// as on the Allocation page it is in no slice, and every dimension still answers, naming it.
TEST(Allocation, AHoldingWithoutAPriceIsInNoSlice) {
  ReadOnlyDb plain;
  plain.exec_all(small_book());
  ReadOnlyDb unpriced;
  unpriced.exec_all(small_book());
  unpriced.exec_all({listed_security("NOQ", "stock", "USD"), listed_security("NEW", "etf", "EUR"),
                     holding_at_cost("a1", "NOQ", "1", "5"), holding_at_cost("a2", "NOQ", "3", "9"),
                     holding_at_cost("a2", "NEW", "2", "7")});
  for (const std::string_view dimension : dto::kAllocationDimensionWords) {
    SCOPED_TRACE(dimension);
    auto want = tools::compute_allocation(portfolio_source(plain), dimension);
    auto got = tools::compute_allocation(portfolio_source(unpriced), dimension);
    ASSERT_TRUE(want) << want.error().message;
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(slices_of(*got), slices_of(*want));
    EXPECT_TRUE(want->unpriced.empty());
    EXPECT_EQ(got->unpriced, (std::vector<std::string>{"NEW", "NOQ"}));
  }
}

// Cash is a class of its own as in the window: each account's balance above zero in the
// base currency, a cash-like fund at its cost without a quote; an overdrawn account and
// one whose currency has no rate add nothing.
TEST(Allocation, AssetClassesCountTheAccountsCashAsTheWindowDoes) {
  ReadOnlyDb db;
  db.exec_all({account_with_cash("a1", "Taxable", "300", "GBP"), account_with_cash("a2", "Joint", "-50"),
               account_with_cash("a3", "Abroad", "70", "CHF"), listed_security("AAPL", "stock", "USD"),
               listed_security("MMF", "mutual_fund", "USD", "Treasury Money Market Fund"),
               holding_at_cost("a1", "AAPL", "10", "100.00"), holding_at_cost("a2", "MMF", "40", "40.00"),
               quote_row("AAPL", "18"), latest_rate("GBP", "1.2")});
  auto got = tools::compute_allocation(portfolio_source(db), "asset_class");
  ASSERT_TRUE(got) << got.error().message;
  // 360 of pounds and the fund's 40 against the stock's 180: 68.97 % and 31.03 %, written at
  // one place as the Allocation page writes them.
  EXPECT_EQ(slices_of(*got), (std::vector<Slice>{{"cash", "Cash", dec("69.0"), dec("400.00")},
                                                 {"equity", "Equity", dec("31.0"), dec("180")}}));
}

// Every dimension values and places each position as the window's allocation does, here in
// a euro base: the money-market fund at its cost (62.50 USD, €50) though its quote says
// 65 USD; a1's €200 of cash in Cash and a2's overdraft in nothing; the short holding in the
// asset classes and the securities alone, as the window counts a position below zero; and
// ACME's region from the user's rule. A dollar is €0.80.
TEST(Allocation, EveryDimensionValuesAsTheWindowInAnotherBase) {
  ReadOnlyDb db;
  vek::data::testing::write_bytes(db.folder() / "user.toml", "[general]\nbase_currency = \"EUR\"\n");
  vek::data::testing::write_bytes(db.folder() / "classifications.toml",
                                  "[[map]]\nmatch = { ticker = \"ACME\" }\nregion = \"Japan\"\n");
  db.exec_all({account_with_cash("a1", "Taxable", "200", "EUR"), account_with_cash("a2", "Joint", "-50"),
               listed_security("ACME", "stock", "USD"),
               listed_security("MMF", "mutual_fund", "USD", "Treasury Money Market Fund"),
               listed_security("VTI", "etf", "USD"), listed_security("SHRT", "stock", "USD"),
               holding_at_cost("a1", "ACME", "10", "150.00"), holding_at_cost("a1", "MMF", "62.5", "62.50"),
               holding_at_cost("a2", "VTI", "5", "100.00"), holding_at_cost("a2", "SHRT", "-5", "-100.00"),
               quote_row("ACME", "18.75"), quote_row("MMF", "1.04"), quote_row("VTI", "25"),
               quote_row("SHRT", "25"), latest_rate("EUR", "1.25"),
               sector_profile("VTI", R"({"sector":"Technology","weight":"0.5"})"),
               sector_profile("MMF", R"({"sector":"Technology","weight":"1"})")});
  const std::string a1 = alias::account_alias("a1");
  const std::string a2 = alias::account_alias("a2");
  const DimensionCase cases[] = {
      {"security",
       {{"ACME", "ACME", dec("75"), dec("150")},
        {"MMF", "MMF", dec("25"), dec("50")},
        {"SHRT", "SHRT", dec("-50"), dec("-100")},
        {"VTI", "VTI", dec("50"), dec("100")}}},
      {"account", {{a1, "Taxable", dec("80"), dec("400")}, {a2, "Joint", dec("20"), dec("100")}}},
      {"asset_class",
       {{"cash", "Cash", dec("62.5"), dec("250")},
        {"equity", "Equity", dec("12.5"), dec("50")},
        {"etf", "ETF", dec("25"), dec("100")}}},
      {"sector",
       {{"technology", "Technology", dec("10"), dec("50")},
        {"cash", "Cash", dec("50"), dec("250")},
        {"unclassified", "Unclassified", dec("40"), dec("200")}}},
      {"region",
       {{"cash", "Cash", dec("50"), dec("250")},
        {"developed_ex_us", "Developed ex-US", dec("30"), dec("150")},
        {"united_states", "United States", dec("20"), dec("100")}}},
      // The short holding and a2's overdraft are in no currency's share, as in the window.
      {"currency", {{"EUR", "EUR", dec("40"), dec("200")}, {"USD", "USD", dec("60"), dec("300")}}},
  };
  expect_dimensions(db, cases, "EUR");
}

// A third and two thirds read as the Allocation page writes them, adding up to 100.0.
TEST(Allocation, WeightsAreSharedInTenthsAndACurrencyWithoutRateDropsOut) {
  ReadOnlyDb db;
  db.exec_all({account_with_cash("a1", "", "0"), listed_security("A", "stock", "USD"),
               listed_security("B", "stock", "USD"), listed_security("C", "stock", "CHF"),
               holding_at_cost("a1", "A", "1", "1"), holding_at_cost("a1", "B", "2", "1"),
               holding_at_cost("a1", "C", "5", "1", "CHF"), quote_row("A", "100"), quote_row("B", "100"),
               quote_row("C", "7")});
  auto got = tools::compute_allocation(portfolio_source(db), "security");
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(got->slices.size(), 2u);  // C has no rate, so it is in no sum
  EXPECT_EQ(record::decimal_text(got->slices[0].weight_pct), "33.3");
  EXPECT_EQ(record::decimal_text(got->slices[1].weight_pct), "66.7");
  EXPECT_EQ(tools::region_slug(" Developed ex-US "), "developed_ex_us");
}

std::vector<std::string> portfolio_sections(const dto::PortfolioDto& p) {
  std::vector<std::string> out;
  for (const auto& s : p.include)
    out.push_back(s.section + "=" + std::string(selectors::as_str(s.status)) +
                  (s.message ? ":" + *s.message : ""));
  return out;
}

TEST(GetPortfolio, PartsResolveOnceInTheirOrderAndDimensionsFailAlone) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  auto call = [&](const tools::GetPortfolioParams& p) {
    return tools::get_portfolio_body(portfolio_source(db), p);
  };

  auto plain = call({});
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(portfolio_sections(*plain), (std::vector<std::string>{"summary=ok"}));
  EXPECT_FALSE(plain->accounts);
  EXPECT_FALSE(plain->tags);
  EXPECT_TRUE(plain->allocation.empty());
  EXPECT_EQ(plain->as_of, kPortfolioNow);

  tools::GetPortfolioParams p;
  p.include = std::vector<std::string>{"tags", "summary", "tags", "accounts"};
  p.allocation = std::vector<std::string>{"Sector", "account", "sector"};
  auto all = call(p);
  ASSERT_TRUE(all) << all.error().message;
  EXPECT_EQ(portfolio_sections(*all),
            (std::vector<std::string>{"summary=ok", "accounts=ok", "tags=ok",
                                      "allocation:Sector=error:unknown allocation dimension "
                                      "'Sector'",
                                      "allocation:account=ok", "allocation:sector=ok"}));
  EXPECT_EQ(all->include.at(3).code, "invalid_params");
  ASSERT_EQ(all->allocation.size(), 2u);
  EXPECT_EQ(all->allocation[0].dimension.text, "account");
  EXPECT_EQ(all->allocation[1].dimension.text, "sector");

  p.include = std::vector<std::string>{"summary", "allocation"};
  auto refused = call(p);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "unknown include value 'allocation'; accepted: summary, accounts, tags");
}

TEST(GetPortfolio, SummaryValuesInTheBaseCurrencyAndNamesWhatCannotConvert) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  db.exec_all({listed_security("NESN", "stock", "CHF"), holding_at_cost("a2", "NESN", "3", "200", "CHF"),
               quote_row("NESN", "90", "1"), listed_security("NOQ", "stock", "USD"),
               holding_at_cost("a2", "NOQ", "1", "25")});
  auto got = tools::get_portfolio_body(portfolio_source(db), {});
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->summary);
  const auto& s = *got->summary;
  // As the Overview counts them: 310 in quoted holdings, the fund's 90 at its cost and 100
  // cash; NESN has no rate; NOQ has no price, so no value and its cost in no figure.
  EXPECT_EQ(s.total_value, dec("500"));
  // 10 × 0.5 − 100 pence × 0.012 + 10 × 0.2
  EXPECT_EQ(s.day_change, dec("5.8"));
  // 5.8 / 494.2 = 1.1736… %, at the Overview's two places.
  ASSERT_TRUE(s.day_change_pct);
  EXPECT_EQ(s.day_change_pct->to_string(), "1.17") << "in percent";
  // The money-market fund is cash.
  EXPECT_EQ(s.cash, dec("190"));
  // 100 + 4000 pence + 80
  EXPECT_EQ(s.cost_basis, dec("228"));
  EXPECT_EQ(s.unrealized_gain, dec("82"));
  EXPECT_EQ(s.unpriced_holdings, 1u);
  EXPECT_EQ(s.fx_missing, (std::vector<std::string>{"CHF"}));
  EXPECT_EQ(got->fx_missing, (std::vector<std::string>{"CHF"}));
}

// The day's percent is against what the book was worth before the move, as the Overview's:
// bought at nothing yesterday, or short more than it holds, it has no percent, not 0 %.
TEST(GetPortfolio, DayChangePercentIsUnknownWithNothingWorthAnythingBefore) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::optional<Decimal> pct;
  };
  const Case cases[] = {
      {"worth something before",
       {listed_security("AAPL", "stock", "USD"), holding_at_cost("a1", "AAPL", "10", "100"),
        quote_row("AAPL", "15", "5")},
       dec("50")},
      {"worth nothing before",
       {listed_security("AAPL", "stock", "USD"), holding_at_cost("a1", "AAPL", "10", "100"),
        quote_row("AAPL", "15", "15")},
       std::nullopt},
      {"short more than held before",
       {listed_security("AAPL", "stock", "USD"), listed_security("SHRT", "stock", "USD"),
        holding_at_cost("a1", "AAPL", "1", "10"), holding_at_cost("a1", "SHRT", "-1", "-10"),
        quote_row("AAPL", "10", "1"), quote_row("SHRT", "8", "-4")},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOnlyDb db;
    db.exec_all({account_with_cash("a1", "Taxable", "0")});
    db.exec_all(c.rows);
    auto got = tools::get_portfolio_body(portfolio_source(db), {});
    ASSERT_TRUE(got && got->summary) << (got ? "" : got.error().message);
    EXPECT_EQ(got->summary->day_change_pct, c.pct);
  }
}

// A book no stored rate converts, in part or whole: every tool says an unknown is unknown,
// in the window's words, and never reads it as zero; what converts is all there.
TEST(GetPortfolio, AmountsNoRateConvertsAreUnknownInEveryToolNotZero) {
  struct Case {
    const char* name;
    const char* base;
    std::vector<std::string> rates;
    std::optional<std::string> whole, uk;  // the reasons, none while known
    std::vector<std::string> fx_missing;
    std::optional<Decimal> total;
    std::optional<Decimal> cash;
    std::optional<std::string> cash_unknown;
    std::vector<std::string> more = {};  // rows beside the book's
  };
  const std::string no_gbp_eur = "No GBP\u2192EUR rate stored yet; figures show once rates arrive";
  const std::string no_usd_eur = "No USD\u2192EUR rate stored yet; figures show once rates arrive";
  const std::vector<Case> cases = {
      {"NoRateIntoYen",
       "JPY",
       {},
       "No USD\u2192JPY or GBP\u2192JPY rate stored yet; figures show once rates arrive",
       "No GBP\u2192JPY rate stored yet; figures show once rates arrive",
       {"USD", "GBP"},
       std::nullopt,
       std::nullopt,
       "No USD\u2192JPY rate stored yet; figures show once rates arrive"},
      // A euro holding needs no rate; the dollars held beside it do: the cash is unknown, not 0.
      {"NoRateIntoEurosBesideAEuroHolding",
       "EUR",
       {},
       std::nullopt,
       no_gbp_eur,
       {"USD", "GBP"},
       dec("120"),
       std::nullopt,
       no_usd_eur,
       {listed_security("SAP", "stock", "EUR"), holding_at_cost("us", "SAP", "1", "100", "EUR"),
        quote_row("SAP", "120", "1")}},
      {"PoundsMissingInEuros",
       "EUR",
       {latest_rate("EUR", "1.25")},
       std::nullopt,
       no_gbp_eur,
       {"GBP"},
       dec("560"),
       dec("80"),
       std::nullopt},
      {"EveryRateInEuros",
       "EUR",
       {latest_rate("EUR", "1.25"), latest_rate("GBP", "1.5")},
       std::nullopt,
       std::nullopt,
       {},
       dec("584"),
       dec("80"),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOnlyDb db;
    // "us": 3 AAPL at $200 and $100 cash; "uk": 10 VOD at £2.
    db.exec_all({account_with_cash("us", "Taxable", "100"), account_with_cash("uk", "Abroad", "0"),
                 listed_security("AAPL", "stock", "USD"), listed_security("VOD", "stock", "GBP"),
                 holding_at_cost("us", "AAPL", "3", "450"), holding_at_cost("uk", "VOD", "10", "15", "GBP"),
                 quote_row("AAPL", "200", "1"), quote_row("VOD", "2", "0.1")});
    db.exec_all(c.rates);
    db.exec_all(c.more);
    vek::data::testing::write_bytes(db.folder() / "user.toml",
                                    std::string("[general]\nbase_currency = \"") + c.base + "\"\n");
    const tools::PortfolioSource source = portfolio_source(db);

    auto portfolio = tools::get_portfolio_body(source, {});
    ASSERT_TRUE(portfolio) << portfolio.error().message;
    const auto& s = *portfolio->summary;
    EXPECT_EQ(s.values_unknown, c.whole);
    EXPECT_EQ(s.total_value, c.total);
    EXPECT_EQ(s.cash, c.cash);
    EXPECT_EQ(s.cash_unknown, c.cash_unknown);
    // The held currencies left out, as every other tool and the status bar name them: never the base.
    EXPECT_EQ(s.fx_missing, c.fx_missing);
    EXPECT_EQ(portfolio->fx_missing, c.fx_missing);
    if (c.whole) {
      EXPECT_FALSE(s.day_change || s.cash || s.cost_basis || s.unrealized_gain || s.day_change_pct);
    }

    for (const char* dimension : {"asset_class", "account", "security", "sector", "region", "currency"}) {
      SCOPED_TRACE(dimension);
      auto got = tools::compute_allocation(source, dimension);
      if (!c.whole && std::string_view(dimension) == "sector") continue;  // no profiles: a failure of its own
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(got->values_unknown, c.whole);
      EXPECT_EQ(got->fx_missing, c.fx_missing);
      EXPECT_EQ(got->slices.empty(), c.whole.has_value());
      for (const auto& slice : got->slices) EXPECT_FALSE(slice.value.is_zero()) << slice.key;
    }

    auto performance = [&](std::optional<std::string> scope, std::optional<std::string> id) {
      tools::GetPerformanceParams p;
      p.scope = std::move(scope);
      p.id = std::move(id);
      return tools::get_performance_body(source, "SPY", p);
    };
    for (const auto& [scope, id, reason] : std::vector<
             std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>>{
             {std::nullopt, std::nullopt, c.whole},
             {"account", alias::account_alias("uk"), c.uk},
             {"security", "VOD", c.uk}}) {
      SCOPED_TRACE(id.value_or("portfolio"));
      auto got = performance(scope, id);
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(got->values_unknown, reason);
      if (!reason) continue;
      EXPECT_FALSE(got->returns || got->metrics || got->valuation_series);
      ASSERT_FALSE(got->include.empty());
      for (const auto& view : got->include) {
        EXPECT_EQ(view.status, selectors::SectionOutcome::Error) << view.section;
        EXPECT_EQ(view.message, reason);
      }
    }
  }
}

// Shares moved in without their cost count in the value and not in the gain, as the
// window counts them, and the holding says how many there are.
TEST(GetPortfolio, SharesWithoutACostAreLeftOutOfTheGain) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  auto got = tools::get_portfolio_body(portfolio_source(db), {});
  ASSERT_TRUE(got && got->summary);
  const Decimal before = got->summary->unrealized_gain.value();
  // 20 of 21 MOVED shares came in without a cost: the one with a cost is worth 50, cost 40.
  db.exec_all({listed_security("MOVED", "stock", "USD"), holding_at_cost("a2", "MOVED", "21", "40"),
               "UPDATE holdings SET shares_without_basis = '20' WHERE security_id = 'MOVED'",
               quote_row("MOVED", "50")});
  got = tools::get_portfolio_body(portfolio_source(db), {});
  ASSERT_TRUE(got && got->summary);
  EXPECT_EQ(got->summary->unrealized_gain, before + dec("10"));
  auto listed = tools::list_holdings_body(portfolio_source(db), {});
  ASSERT_TRUE(listed) << listed.error().message;
  for (const auto& h : listed->holdings)
    EXPECT_EQ(h.shares_without_basis, h.security_id == "MOVED" ? std::optional(dec("20")) : std::nullopt)
        << h.security_id;
}

// A holding none of whose shares has a known cost has no cost, as the Holdings page shows
// "No cost basis": not a cost of nothing, whatever the row stores.
TEST(ListHoldings, AHoldingWithNoShareOfKnownCostAnswersNoCost) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  db.exec_all({listed_security("GIFT", "stock", "EUR"), holding_at_cost("a2", "GIFT", "10", "0", "EUR"),
               "UPDATE holdings SET shares_without_basis = '10' WHERE security_id = 'GIFT'",
               quote_row("GIFT", "30"), listed_security("PART", "stock", "USD"),
               holding_at_cost("a2", "PART", "21", "40"),
               "UPDATE holdings SET shares_without_basis = '20' WHERE security_id = 'PART'",
               quote_row("PART", "50")});
  auto listed = tools::list_holdings_body(portfolio_source(db), {});
  ASSERT_TRUE(listed) << listed.error().message;
  bool seen_gift = false;
  bool seen_part = false;
  for (const auto& h : listed->holdings) {
    if (h.security_id == "GIFT") {
      seen_gift = true;
      EXPECT_EQ(h.cost_basis, std::nullopt);
      EXPECT_EQ(h.cost_basis_base, std::nullopt);
      EXPECT_EQ(h.cost_basis_base_rate, std::nullopt);
      EXPECT_EQ(h.shares_without_basis, dec("10"));
      EXPECT_EQ(h.market_value, dec("300.00"));
      // No cost is in no currency: the code goes with its amount, and stays in the answer.
      EXPECT_EQ(h.cost_currency, std::nullopt);
      std::string text;
      ASSERT_TRUE(record::record_write(h, text));
      EXPECT_NE(text.find(R"("cost_basis":null,"cost_currency":null,)"), std::string::npos) << text;
    } else if (h.security_id == "PART") {
      // One share of 21 has its cost: that cost stands.
      seen_part = true;
      EXPECT_EQ(h.cost_basis, dec("40.00"));
      EXPECT_EQ(h.cost_currency, "USD");
      EXPECT_EQ(h.cost_basis_base, dec("40.00"));
    } else {
      EXPECT_TRUE(h.cost_basis) << h.security_id;
    }
  }
  EXPECT_TRUE(seen_gift && seen_part);
}

TEST(GetPortfolio, AccountsShowAliasesMaskedTextsAndSnapshotAccountsAreNamed) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  db.exec_all(
      {account_with_cash("snap", "Pension", "0", "EUR", "snapshot", "'Pension 987654321'"),
       account_with_cash("snap-empty", "Old pension", "0", "USD", "snapshot"),
       "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
       "value, source, created_at) VALUES ('snap', 'VTI', '2026-03-01', '1', '1', 'USD', NULL, "
       "'statement', '2026-03-01T00:00:00Z'), ('a1', 'VTI', '2026-03-01', '1', '1', 'USD', NULL, "
       "'statement', '2026-03-01T00:00:00Z')"});
  tools::GetPortfolioParams p;
  p.include = std::vector<std::string>{"accounts"};
  auto got = tools::get_portfolio_body(portfolio_source(db), p);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->accounts);
  ASSERT_EQ(got->accounts->size(), 4u);
  // ^acct-[0-9a-f]{10}$
  auto alias_form = [](const std::string& id) {
    return id.size() == 15 && id.starts_with("acct-") &&
           id.find_first_not_of("0123456789abcdef", 5) == std::string::npos;
  };
  for (const auto& a : *got->accounts) EXPECT_TRUE(alias_form(a.id)) << a.id;
  const auto& ira = got->accounts->at(1);
  EXPECT_EQ(ira.id, alias::account_alias("a2"));
  EXPECT_EQ(ira.name, "IRA ****6789");
  EXPECT_EQ(ira.number_mask, "****6789");
  EXPECT_EQ(ira.institution, "Bank ****4567");
  EXPECT_EQ(ira.tracking.text, "ledger");
  EXPECT_EQ(got->accounts->at(2).name, "Pension ****4321");
  EXPECT_EQ(got->accounts->at(2).tracking.text, "snapshot");
  // Only the snapshot account with rows; its label is masked like every account text.
  EXPECT_EQ(got->excluded_from_return,
            (std::vector<dto::AccountSummaryRef>{{alias::account_alias("snap"), "Pension ****4321"}}));
  // No euro is held (the pension's cash is nothing): no rate is missing for any amount.
  EXPECT_TRUE(got->fx_missing.empty());
}

// An account reads as the window names it, in the accounts part, the account slices and
// the accounts a return leaves out alike: its display name unless blank, its nickname, else
// its kind; alike names told apart by institution, then the number's last four digits;
// longer digit runs masked.
TEST(GetPortfolio, AccountsAreNamedAsTheWindowNamesThem) {
  auto account = [](const std::string& id, const std::string& nickname, const std::string& display,
                    const std::string& type, const std::string& institution, const std::string& number,
                    const std::string& tracking = "ledger") {
    return "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, "
           "cash_balance, "
           "cash_currency, source, display_name, color, tracking, account_number) VALUES (" +
           q(id) + ", " + q(institution) + ", " + q(type) + ", " + (nickname.empty() ? "NULL" : q(nickname)) +
           ", 'manual', '2024-01-02T10:00:00Z', '10', 'USD', 'manual', " + display + ", NULL, " +
           q(tracking) + ", " + (number.empty() ? "NULL" : q(number)) + ")";
  };
  ReadOnlyDb db;
  db.exec_all(
      {account("b1", "", "NULL", "brokerage", "Broker 1", ""),
       account("b2", "", "NULL", "brokerage", "Broker 2", ""),
       account("r1", "", "NULL", "roth_ira", "Broker 1", "111-1234"),
       account("r2", "", "NULL", "roth_ira", "Broker 1", "222-5678"),
       account("j1", "Joint", "'   '", "brokerage", "Broker 1", ""),
       account("n1", "Old", "'Savings 123456789'", "brokerage", "Broker 3", "", "snapshot"),
       "INSERT INTO holding_snapshots (account_id, security_id, as_of, quantity, cost_basis, currency, "
       "value, source, created_at) VALUES ('n1', 'VTI', '2026-03-01', '1', '1', 'USD', NULL, "
       "'statement', '2026-03-01T00:00:00Z')"});
  const std::map<std::string, std::string> want = {{alias::account_alias("b1"), "Brokerage \u00b7 Broker 1"},
                                                   {alias::account_alias("b2"), "Brokerage \u00b7 Broker 2"},
                                                   {alias::account_alias("r1"), "Roth IRA \u00b7\u00b71234"},
                                                   {alias::account_alias("r2"), "Roth IRA \u00b7\u00b75678"},
                                                   {alias::account_alias("j1"), "Joint"},
                                                   {alias::account_alias("n1"), "Savings ****6789"}};
  tools::GetPortfolioParams p;
  p.include = std::vector<std::string>{"accounts"};
  p.allocation = std::vector<std::string>{"account"};
  auto got = tools::get_portfolio_body(portfolio_source(db), p);
  ASSERT_TRUE(got) << got.error().message;
  std::map<std::string, std::string> accounts, slices;
  for (const auto& a : *got->accounts) accounts[a.id] = a.name;
  ASSERT_EQ(got->allocation.size(), 1u);
  for (const auto& s : got->allocation[0].slices) slices[s.key] = s.label;
  EXPECT_EQ(accounts, want);
  EXPECT_EQ(slices, want);
  EXPECT_EQ(got->excluded_from_return,
            (std::vector<dto::AccountSummaryRef>{{alias::account_alias("n1"), "Savings ****6789"}}));
}

TEST(GetPortfolio, NumberMaskComesFromTheNicknameOrTheId) {
  struct Case {
    const char* nickname;
    const char* id;
    std::optional<std::string> mask;
  };
  const Case cases[] = {
      {"Joint ****1234", "a1", "****1234"},
      {"x*1234", "a1", "****1234"},
      {"*12345", "a1", "****2345"},
      {"IRA 12345678", "a1", "****5678"},
      {"Main", "snap-00123456", "****3456"},
      {"Joint 1234", "a-1234", std::nullopt},
      {"a*b1234", "a1", std::nullopt},
      {"", "", std::nullopt},
      {"12 123456 1234567", "a1", "****4567"},
      {"12345 67890", "a1", "****2345"},
      // An id made up for an account added by hand or imported without a free number is a
      // digest: its digits are no account number.
      {"Rainy Day", "manual-3f482819c0d7", std::nullopt},
      {"Rainy Day 9876543", "manual-3f482819c0d7", "****6543"},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::number_mask(c.nickname, c.id), c.mask) << c.nickname;
}

TEST(GetPortfolio, TagsListTheirMembersOnlyWhenAsked) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  db.exec_all(
      {"INSERT INTO tags (id, name, color, description, pinned, sort_order, created_at) VALUES "
       "('t1', 'income', 'green', NULL, 0, NULL, '2024-01-02T10:00:00Z'), "
       "('t2', 'Core', NULL, 'long term', 1, NULL, '2024-01-02T10:00:00Z')",
       "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
       "('t2', 'security', 'AAPL', '2024-01-02T10:00:00Z'), ('t2', 'security', 'VTI', "
       "'2024-01-02T10:00:00Z')"});
  tools::GetPortfolioParams p;
  p.include = std::vector<std::string>{"tags"};
  auto plain = tools::get_portfolio_body(portfolio_source(db), p);
  ASSERT_TRUE(plain && plain->tags);
  ASSERT_EQ(plain->tags->size(), 2u);
  EXPECT_EQ(plain->tags->at(0).name, "Core");
  EXPECT_FALSE(plain->tags->at(0).members);
  p.include_tag_members = true;
  auto members = tools::get_portfolio_body(portfolio_source(db), p);
  ASSERT_TRUE(members && members->tags);
  EXPECT_EQ(members->tags->at(0).members, (std::vector<std::string>{"AAPL", "VTI"}));
  EXPECT_EQ(members->tags->at(1).members, std::vector<std::string>{});
}

std::vector<std::string> holding_ids(const dto::HoldingListDto& list) {
  std::vector<std::string> out;
  for (const auto& h : list.holdings) out.push_back(h.security_id);
  return out;
}

TEST(ListHoldings, FiltersNarrowThePositionsAndRefuseWhatNamesNothing) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  db.exec_all(
      {holding_at_cost("a2", "AAPL", "2", "30"),
       "INSERT INTO tags (id, name, color, description, pinned, sort_order, created_at) VALUES "
       "('t1', 'Income', NULL, NULL, 0, NULL, '2024-01-02T10:00:00Z'), ('t2', 'empty', NULL, NULL, 0, "
       "NULL, '2024-01-02T10:00:00Z')",
       "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
       "('t1', 'security', 'VOD.L', '2024-01-02T10:00:00Z'), ('t1', 'security', 'AAPL', "
       "'2024-01-02T10:00:00Z')"});
  struct Case {
    const char* name;
    tools::ListHoldingsParams params;
    std::vector<std::string> ids = {};
    ErrorCode code = ErrorCode::InvalidParams;
    std::string message = {};  // empty: succeeds
  };
  auto with = [](auto set) {
    tools::ListHoldingsParams p;
    set(p);
    return p;
  };
  const Case cases[] = {
      {"none", {}, {"AAPL", "VOD.L", "MMF", "VTI", "AAPL"}},
      {"alias", with([](auto& p) { p.account_id = alias::account_alias("a2"); }), {"AAPL"}},
      {"stored id",
       with([](auto& p) { p.account_id = "a1"; }),
       {},
       ErrorCode::NotFound,
       "no account with id 'a1'"},
      {"ticker any case", with([](auto& p) { p.ticker = "aapl"; }), {"AAPL", "AAPL"}},
      {"unknown ticker",
       with([](auto& p) { p.ticker = "MSFT"; }),
       {},
       ErrorCode::NotFound,
       "no security with ticker 'MSFT'"},
      {"account before ticker",
       with([](auto& p) {
         p.account_id = "nope";
         p.ticker = "MSFT";
       }),
       {},
       ErrorCode::NotFound,
       "no account with id 'nope'"},
      {"tag with blanks and case", with([](auto& p) { p.tag = " income "; }), {"AAPL", "VOD.L", "AAPL"}},
      {"unknown tag",
       with([](auto& p) { p.tag = " growth "; }),
       {},
       ErrorCode::NotFound,
       "no tag named ' growth '"},
      {"empty tag", with([](auto& p) { p.tag = "EMPTY"; }), {}},
      {"together",
       with([](auto& p) {
         p.account_id = alias::account_alias("a1");
         p.tag = "income";
         p.ticker = "vod.l";
       }),
       {"VOD.L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = tools::list_holdings_body(portfolio_source(db), c.params);
    if (c.message.empty()) {
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_EQ(holding_ids(*got), c.ids);
      continue;
    }
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, c.code);
    EXPECT_EQ(got.error().message, c.message);
  }
}

TEST(ListHoldings, ValuesInTheNativeAndTheBaseCurrency) {
  ReadOnlyDb db;
  db.exec_all(small_book());
  db.exec_all({listed_security("NESN", "stock", "CHF"), holding_at_cost("a2", "NESN", "3", "200", "CHF"),
               quote_row("NESN", "90", "1"), listed_security("NOQ", "stock", "USD"),
               holding_at_cost("a2", "NOQ", "1", "25")});
  auto got = tools::list_holdings_body(portfolio_source(db), {});
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(got->base_currency, "USD");
  auto find = [&](const std::string& id) -> const dto::HoldingDto& {
    for (const auto& h : got->holdings)
      if (h.security_id == id) return h;
    ADD_FAILURE() << id;
    return got->holdings.front();
  };
  const auto& vod = find("VOD.L");
  EXPECT_EQ(vod.account_id, alias::account_alias("a1"));
  EXPECT_EQ(vod.currency, "GBX");
  EXPECT_EQ(vod.market_value, dec("5000"));
  EXPECT_EQ(vod.market_value_base, dec("60"));
  EXPECT_EQ(vod.day_change, dec("-100"));
  EXPECT_EQ(vod.day_change_base, dec("-1.2"));
  EXPECT_EQ(vod.cost_basis_base, dec("48"));
  EXPECT_EQ(record::instant_text(vod.as_of), "2026-03-13T21:00:00+00:00");
  const auto& aapl = find("AAPL");
  EXPECT_EQ(aapl.market_value_base, aapl.market_value);
  EXPECT_EQ(record::decimal_text(*aapl.market_value), "150");
  const auto& nesn = find("NESN");
  EXPECT_EQ(nesn.market_value, dec("270"));
  EXPECT_FALSE(nesn.market_value_base);
  EXPECT_FALSE(nesn.cost_basis_base);
  const auto& noq = find("NOQ");
  EXPECT_FALSE(noq.last_price || noq.market_value || noq.market_value_base || noq.day_change ||
               noq.day_change_base);
  EXPECT_EQ(noq.cost_basis_base, dec("25"));
  for (const auto& h : got->holdings) EXPECT_FALSE(h.lots) << h.security_id;
}

// A money-market fund is cash at its cost, as the summary and the window count it, though its
// quote says otherwise: the holdings' values and the cash add up to the total.
TEST(ListHoldings, ACashLikeHoldingIsWorthItsCostAsInTheTotals) {
  ReadOnlyDb db;
  db.exec_all({account_with_cash("a1", "Taxable", "100"),
               listed_security("MMF", "mutual_fund", "USD", "Treasury Money Market Fund"),
               listed_security("AAPL", "stock", "USD"), holding_at_cost("a1", "MMF", "62.5", "62.50"),
               holding_at_cost("a1", "AAPL", "10", "100"), quote_row("MMF", "1.04", "0.01"),
               quote_row("AAPL", "15", "0.5")});
  auto listed = tools::list_holdings_body(portfolio_source(db), {});
  ASSERT_TRUE(listed) << listed.error().message;
  auto summary = tools::get_portfolio_body(portfolio_source(db), {});
  ASSERT_TRUE(summary && summary->summary) << (summary ? "" : summary.error().message);
  Decimal sum = dec("100");
  for (const auto& h : listed->holdings) {
    SCOPED_TRACE(h.security_id);
    ASSERT_TRUE(h.market_value_base);
    sum = sum + *h.market_value_base;
    if (h.security_id != "MMF") continue;
    EXPECT_EQ(h.market_value, dec("62.50"));
    EXPECT_EQ(h.market_value_base, dec("62.50"));
    EXPECT_EQ(h.last_price, dec("1.04"));
    EXPECT_FALSE(h.day_change || h.day_change_base);
  }
  EXPECT_EQ(summary->summary->total_value, sum);
  EXPECT_EQ(summary->summary->day_change, dec("5"));
}

TEST(ListHoldings, LotsCarryTheSecuritysBasisAcrossAccounts) {
  ReadOnlyDb db;
  const std::string txn =
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "settle_date, source, fees, subtype, iso_currency_code) VALUES ";
  db.exec_all({account_with_cash("a1", "", "0"), account_with_cash("a2", "", "0"),
               listed_security("AAPL", "stock", "USD"), listed_security("VTI", "etf", "USD"),
               holding_at_cost("a1", "AAPL", "10", "100.00", "USD", money_in("110.00", "USD")),
               holding_at_cost("a2", "AAPL", "5", "60.00", "USD", money_in("55.00", "USD")),
               holding_at_cost("a1", "VTI", "1", "9"),
               txn + "('t1', 'a1', 'AAPL', 'buy', '10', " + money_in("10", "USD") + ", " +
                   money_in("100.00", "USD") + ", '2025-01-10', NULL, 'manual', NULL, NULL, 'USD')",
               txn + "('t2', 'a2', 'AAPL', 'buy', '5', " + money_in("12", "USD") + ", " +
                   money_in("60.00", "USD") + ", '2025-02-10', NULL, 'manual', NULL, NULL, 'USD')",
               // After the current date: not yet in force.
               txn + "('t3', 'a2', 'AAPL', 'buy', '5', " + money_in("12", "USD") + ", " +
                   money_in("60.00", "USD") + ", '2026-05-10', NULL, 'manual', NULL, NULL, 'USD')"});
  tools::ListHoldingsParams p;
  p.include_lots = true;
  auto got = tools::list_holdings_body(portfolio_source(db), p);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(got->holdings.size(), 3u);
  const auto& a1 = got->holdings[0].lots;
  ASSERT_TRUE(a1);
  EXPECT_EQ(a1->ticker, "AAPL");
  EXPECT_EQ(a1->quantity, dec("15"));
  EXPECT_EQ(a1->cost_basis, dec("160"));
  EXPECT_EQ(a1->basis_reported, dec("165"));
  EXPECT_EQ(a1->computed_basis_at, dec("160"));
  EXPECT_EQ(got->holdings[1].lots, a1);  // the same entry in every account
  const auto& vti = got->holdings[2].lots;
  ASSERT_TRUE(vti);
  EXPECT_FALSE(vti->basis_reported);
  EXPECT_FALSE(vti->computed_basis_at);  // no ledger
}

// A few securities' cost basis is read from their own rows while the whole ledger is not
// at hand (a call during the warm-up's read of it); the answer must be the one given
// once the whole ledger's history is kept, to the byte, over splits, sells, a transfer
// between accounts, a foreign buy and a trade not yet in force.
TEST(ListHoldings, LotsReadBeforeTheWholeLedgerAreTheOnesGivenAfter) {
  ReadOnlyDb db;
  const std::string txn =
      "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
      "settle_date, source, fees, subtype, iso_currency_code) VALUES ";
  auto row = [&](const char* id, const char* account, const char* security, const char* kind,
                 const char* quantity, const char* amount, const char* day, const char* currency = "USD") {
    return txn + "(" + q(id) + ", " + q(account) + ", " + q(security) + ", " + q(kind) + ", " + q(quantity) +
           ", " + money_in("1", currency) + ", " + money_in(amount, currency) + ", " + q(day) +
           ", NULL, 'manual', NULL, NULL, " + q(currency) + ")";
  };
  db.exec_all({account_with_cash("a1", "", "0"),
               account_with_cash("a2", "", "0"),
               listed_security("AAPL", "stock", "USD"),
               listed_security("SAP", "stock", "EUR"),
               listed_security("VTI", "etf", "USD"),
               listed_security("NOQ", "stock", "USD"),
               holding_at_cost("a1", "AAPL", "5", "40"),
               holding_at_cost("a2", "AAPL", "10", "100"),
               holding_at_cost("a1", "SAP", "3", "300", "EUR"),
               holding_at_cost("a1", "VTI", "1", "9"),
               holding_at_cost("a2", "NOQ", "2", "20"),
               latest_rate("EUR", "1.10"),
               "INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES "
               "('EUR', '2025-01-01', '1.05', '2025-01-01T21:00:00Z')",
               row("t1", "a1", "AAPL", "buy", "10", "100.00", "2025-01-10"),
               row("t2", "a1", "AAPL", "split", "2", "0", "2025-02-01"),
               row("t3", "a1", "AAPL", "sell", "-5", "80.00", "2025-03-01"),
               row("t4", "a1", "AAPL", "transfer", "-10", "0", "2025-04-01"),
               row("t5", "a2", "AAPL", "transfer", "10", "66.67", "2025-04-01"),
               row("t6", "a1", "AAPL", "buy", "5", "41.00", "2025-05-01"),
               row("t7", "a1", "SAP", "buy", "3", "300.00", "2025-01-15", "EUR"),
               row("t8", "a1", "VTI", "buy", "1", "9.00", "2025-06-01"),
               row("t9", "a1", "VTI", "buy", "1", "9.50", "2026-05-10")});
  const auto repo = readonly::repository_over(db.pool());
  auto& cache = repo.read_cache();
  auto with_lots = [](std::optional<std::string> account, std::optional<std::string> ticker) {
    tools::ListHoldingsParams p;
    p.include_lots = true;
    p.account_id = std::move(account);
    p.ticker = std::move(ticker);
    return p;
  };
  struct Case {
    const char* what;
    tools::ListHoldingsParams params;
    bool reads_the_ledger;  // most of the held securities wait for the whole
  };
  const Case cases[] = {
      {"one ticker", with_lots(std::nullopt, "AAPL"), false},
      {"a foreign one", with_lots(std::nullopt, "SAP"), false},
      {"one without ledger rows", with_lots(std::nullopt, "NOQ"), false},
      {"an account of two of the four", with_lots(alias::account_alias("a2"), std::nullopt), false},
      {"an account of three", with_lots(alias::account_alias("a1"), std::nullopt), true},
      {"every holding", with_lots(std::nullopt, std::nullopt), true},
  };
  auto text_of = [](const dto::HoldingListDto& dto) {
    std::string out;
    EXPECT_TRUE(record::record_write(dto, out));
    return out;
  };
  for (const auto& c : cases) {
    cache.clear();
    const uint64_t reads = cache.reads().ledger;
    const auto before = tools::list_holdings_body(portfolio_source(db), c.params);
    ASSERT_TRUE(before) << c.what << ": " << before.error().message;
    EXPECT_EQ(cache.reads().ledger, reads + (c.reads_the_ledger ? 1 : 0)) << c.what;
    ASSERT_TRUE(tools::kept_lots(db.pool(), vek::core::Currency::USD)) << c.what;
    ASSERT_TRUE(cache.current_ledger()) << c.what;
    const auto after = tools::list_holdings_body(portfolio_source(db), c.params);
    ASSERT_TRUE(after) << c.what;
    EXPECT_EQ(text_of(*before), text_of(*after)) << c.what;
  }
  // The figures themselves, each account's own lots: a1's 20 after the split, less 5 sold and
  // 10 moved out, leave 5 of the first lot at 25, and 5 are bought again for 41; a2 holds
  // the 10 moved in at the 66.67 they carry.
  const auto aapl = tools::list_holdings_body(portfolio_source(db), with_lots(std::nullopt, "AAPL"));
  ASSERT_TRUE(aapl && !aapl->holdings.empty() && aapl->holdings.front().lots);
  EXPECT_EQ(aapl->holdings.front().lots->computed_basis_at, dec("132.67"));
  // SAP's 300 euros were paid at 1.05, the rate in force on its trade day, not today's 1.10;
  // each amount names its currency.
  const auto sap = tools::list_holdings_body(portfolio_source(db), with_lots(std::nullopt, "SAP"));
  ASSERT_TRUE(sap && sap->holdings.size() == 1u && sap->holdings.front().lots);
  const auto& held = sap->holdings.front();
  EXPECT_EQ(held.currency, "EUR");
  EXPECT_EQ(held.cost_basis, dec("300"));
  EXPECT_EQ(held.cost_basis_base, dec("315"));
  ASSERT_TRUE(held.cost_basis_base_rate);
  EXPECT_EQ(held.cost_basis_base_rate->text, "trade_date");
  EXPECT_EQ(sap->base_currency, "USD");
  EXPECT_EQ(held.lots->cost_basis, dec("300"));
  EXPECT_EQ(held.lots->currency, "EUR");
  EXPECT_EQ(held.lots->computed_basis_at, dec("315"));
  EXPECT_EQ(held.lots->base_currency, "USD");
}

}  // namespace
}  // namespace vek::agent::testing
