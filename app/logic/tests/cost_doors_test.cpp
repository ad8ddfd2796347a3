// The window's cost and gain figures and the agent's over one stored book: the same figure
// from the same derivation, each lot and each sale at its trade date's rate, in dollars and
// in euro, over a broker's reported basis, a money-market fund, a holding without a quote and
// one priced at zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agent/tools/company.h"
#include "agent/tools/holdings.h"
#include "agent/tools/portfolio.h"
#include "app/logic/pages/security/header_stats.h"
#include "app/logic/pages/security/position_strip.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/services/jobs/security_reads.h"
#include "app/logic/tests/doors_fixture.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "data/tests/book_rows.h"

namespace vek::app::services::snapshot {
namespace {

using core::Currency;
using core::dec;
using core::Decimal;

struct CostDoors : DoorsFixture {
  void SetUp() override {
    DoorsFixture::SetUp();
    namespace rows = data::book_rows;
    // Pounds bought at 1.20 and 1.50 dollars (euro at 1.00), 5 sold at 1.40: 5 left of the
    // first lot (600 USD) and the second whole (1,500 USD).
    for (const std::string& sql : {
             rows::account("a1", "1000", "USD"),
             rows::account("a2", "100", "GBP"),
             rows::security("VOD", "GBP", "Vodafone"),
             rows::security("AAPL", "USD", "Apple"),
             rows::security("BRK", "USD", "Berkshire"),
             rows::security("MMF", "USD", "Treasury Money Market Fund"),
             rows::security("NOQ", "USD", "Unquoted"),
             rows::security("ZERO", "USD", "Priced at zero"),
             rows::rate("GBP", "2025-01-01", "1.20"),
             rows::rate("GBP", "2025-02-01", "1.50"),
             rows::rate("GBP", "2025-03-01", "1.40"),
             rows::rate("GBP", "2026-06-01", "1.30"),
             rows::rate("EUR", "2025-01-01", "1.00"),
             rows::rate("EUR", "2026-06-01", "1.10"),
             rows::trade("t1", "a1", "VOD", "buy", "2025-01-02", "10", "1000", "GBP"),
             rows::trade("t2", "a1", "VOD", "buy", "2025-02-03", "10", "1000", "GBP"),
             rows::trade("t3", "a1", "VOD", "sell", "2025-03-03", "5", "700", "GBP"),
             rows::trade("t4", "a1", "AAPL", "buy", "2025-01-02", "10", "1000", "USD"),
             rows::trade("t5", "a1", "BRK", "buy", "2025-01-02", "2", "300", "USD"),
             rows::holding("a1", "VOD", "15", "1500", "GBP"),
             rows::holding("a1", "AAPL", "10", "1000", "USD"),
             rows::holding("a1", "BRK", "2", "300", "USD", rows::money("360", "USD")),  // the broker's figure
             rows::holding("a1", "MMF", "500", "500", "USD"),
             rows::holding("a1", "NOQ", "1", "50", "USD"),
             rows::holding("a1", "ZERO", "3", "30", "USD"),
             rows::quote("VOD", "110"),
             rows::quote("AAPL", "150"),
             rows::quote("BRK", "200"),
             rows::quote("MMF", "1"),
             rows::quote("ZERO", "0"),
         })
      exec(sql);
  }

  // get_company's position, as the security page's strip shows it.
  agent::dto::InPortfolioDto position(Currency base, const char* ticker) {
    agent::tools::ResearchScope scope;
    scope.pool = agent_source(base).pool;
    scope.now = [] { return core::now_utc(); };
    scope.read_portfolio = true;
    scope.config_folder = config.path();
    agent::tools::GetCompanyParams params;
    params.ticker = ticker;
    params.sections = std::vector<std::string>{"in_portfolio"};
    std::promise<agent::AgentResult<agent::dto::CompanyDto>> answer;
    agent::tools::get_company_body(
        scope, params, agent::CancelToken{},
        [&](agent::AgentResult<agent::dto::CompanyDto> r) { answer.set_value(std::move(r)); });
    auto company = answer.get_future().get();
    EXPECT_TRUE(company && company->in_portfolio) << (company ? "" : company.error().message);
    return company && company->in_portfolio ? *company->in_portfolio : agent::dto::InPortfolioDto{};
  }
};

TEST_F(CostDoors, TheWindowAndTheAgentReadOneCostAndOneGain) {
  struct Case {
    Currency base;
    Decimal cost, unrealized, cash, value, realized;
    const char* cost_text;
  };
  // Cost: the pounds' 2,100, AAPL's 1,000 and BRK's reported 360; the fund is cash, NOQ and
  // ZERO have no price and stay out of the cost as of the gain. Value 1,130 of cash in the
  // accounts, 500 of the fund, 15 × 110 GBP, 1,500 and 400. Realized: 5 pounds sold for 980
  // USD that cost 600. In euro each trade's dollars are over 1.00 and today's over 1.10.
  const Case cases[] = {
      {Currency::USD, dec("3460"), dec("585"), dec("1630"), dec("5675"), dec("380"),
       "$3,460.00 \u00b7 2 unpriced left out"},
      {Currency::EUR, dec("3460"), dec("4045") / dec("1.1") - dec("3460"), dec("1630") / dec("1.1"),
       dec("5675") / dec("1.1"), dec("380"), "€3,460.00 \u00b7 2 unpriced left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::code(c.base)));
    const state::PortfolioSnapshot s = window(c.base);
    EXPECT_EQ(s.totals.cost_basis, c.cost);
    EXPECT_EQ(s.texts.cost, c.cost_text);
    EXPECT_EQ(s.totals.unrealized_gain.round_dp(12), c.unrealized.round_dp(12));
    EXPECT_EQ(s.totals.cash.round_dp(12), c.cash.round_dp(12));
    EXPECT_EQ(s.totals.value.round_dp(12), c.value.round_dp(12));
    EXPECT_EQ(s.realized.realized_gain, c.realized);

    const auto source = agent_source(c.base);
    auto portfolio = agent::tools::get_portfolio_body(source, {});
    ASSERT_TRUE(portfolio && portfolio->summary) << (portfolio ? "" : portfolio.error().message);
    const auto& summary = *portfolio->summary;
    // The window's exact totals, rounded once as its tiles write them.
    const auto written = [&](const Decimal& amount) { return core::round_to_minor(amount, c.base); };
    EXPECT_EQ(summary.base_currency, core::code(c.base));
    EXPECT_EQ(summary.cost_basis, written(s.totals.cost_basis));
    EXPECT_EQ(summary.unrealized_gain, written(s.totals.unrealized_gain));
    EXPECT_EQ(summary.cash, written(s.totals.cash));
    EXPECT_EQ(summary.total_value, written(s.totals.value));
    EXPECT_EQ(summary.unpriced_holdings, 2u);

    // Each holding's cost is the row's Cost, the broker's figure where one is reported.
    auto listed = agent::tools::list_holdings_body(source, {});
    ASSERT_TRUE(listed) << listed.error().message;
    for (const state::PositionRow& row : s.positions) {
      const auto held = std::find_if(listed->holdings.begin(), listed->holdings.end(),
                                     [&](const auto& h) { return h.security_id == row.security_id; });
      ASSERT_NE(held, listed->holdings.end()) << row.security_id;
      EXPECT_EQ(held->cost_basis_base, row.cost ? std::optional(written(*row.cost)) : std::nullopt)
          << row.security_id;
    }
    const auto brk = std::find_if(listed->holdings.begin(), listed->holdings.end(),
                                  [](const auto& h) { return h.security_id == "BRK"; });
    ASSERT_NE(brk, listed->holdings.end());
    EXPECT_EQ(brk->cost_basis, dec("360"));
  }
}

// A price of zero is no price and a quote's zero move without a previous close no day's
// move: where the Holdings row shows no figure the agent's holding gives none (null, never a
// 0), and where it shows one the agent's is its exact figure rounded as the row writes it.
TEST_F(CostDoors, AHoldingWithoutAPriceOrADaysMoveHasNoneInEitherDoor) {
  exec("UPDATE quotes_live SET previous_close = '148', day_change = '2' WHERE security_id = 'AAPL'");
  for (const Currency base : {Currency::USD, Currency::EUR}) {
    SCOPED_TRACE(std::string(core::code(base)));
    const state::PortfolioSnapshot s = window(base);
    auto listed = agent::tools::list_holdings_body(agent_source(base), {});
    ASSERT_TRUE(listed) << listed.error().message;
    ASSERT_FALSE(s.positions.empty());
    for (const state::PositionRow& row : s.positions) {
      SCOPED_TRACE(row.security_id);
      const auto held = std::find_if(listed->holdings.begin(), listed->holdings.end(),
                                     [&](const auto& h) { return h.security_id == row.security_id; });
      ASSERT_NE(held, listed->holdings.end());
      EXPECT_EQ(held->last_price.has_value(), !row.price_text.empty());
      EXPECT_EQ(held->last_price, row.price);
      EXPECT_EQ(held->market_value.has_value(), !row.local_value_text.empty());
      if (held->market_value && row.local_value) {
        EXPECT_EQ(*held->market_value, core::round_to_minor(*row.local_value, row.price_currency));
      }
      EXPECT_EQ(held->day_change_base.has_value(), !row.day_change_text.empty());
      if (held->day_change_base && row.day_change) {
        EXPECT_EQ(*held->day_change_base, core::round_to_minor(*row.day_change, base));
      }
    }
    const auto of = [&](const char* id) {
      return *std::find_if(listed->holdings.begin(), listed->holdings.end(),
                           [&](const auto& h) { return h.security_id == id; });
    };
    EXPECT_FALSE(of("ZERO").last_price) << "priced at zero";
    EXPECT_FALSE(of("ZERO").market_value);
    EXPECT_FALSE(of("BRK").day_change) << "a zero move without a previous close";
    EXPECT_EQ(of("AAPL").day_change, dec("20"));
    EXPECT_EQ(of("NOQ").market_value, std::nullopt) << "no quote";
  }
}

// Statement prices alone (no quote with a previous close or a move): the Overview's day
// change reads none, and get_portfolio's is null rather than a flat 0; once a price moves,
// both read its move.
TEST_F(CostDoors, ThePortfoliosDayChangeIsUnknownInBothDoorsWhileNothingPricedMoves) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "AAPL moved" : "nothing moved");
    if (moved)
      exec("UPDATE quotes_live SET previous_close = '148', day_change = '2' WHERE security_id = 'AAPL'");
    const state::PortfolioSnapshot s = window(Currency::USD);
    auto portfolio = agent::tools::get_portfolio_body(agent_source(Currency::USD), {});
    ASSERT_TRUE(portfolio && portfolio->summary) << (portfolio ? "" : portfolio.error().message);
    const auto& summary = *portfolio->summary;
    if (!moved) {
      EXPECT_EQ(s.texts.day_change, "\u2014");
      EXPECT_EQ(summary.day_change, std::nullopt);
      EXPECT_EQ(summary.day_change_pct, std::nullopt);
      continue;
    }
    EXPECT_NE(s.texts.day_change, "\u2014");
    EXPECT_EQ(summary.day_change, s.totals.day_change);
    EXPECT_EQ(summary.day_change, dec("20"));
    // One percent in both doors, the agent's at the places the Overview's Day Change % reads.
    ASSERT_TRUE(summary.day_change_pct);
    EXPECT_EQ(summary.day_change_pct, core::money_fmt::shown_percent(s.totals.day_change_pct, 2));
    EXPECT_EQ(core::money_fmt::signed_percent(*summary.day_change_pct, 2).text, s.texts.day_change_pct);
  }
}

// The Overview's Day Change % and get_portfolio's over a book worth nothing before the day's
// move (bought at nothing yesterday, or short more than it holds): unknown in both doors,
// "—" and null, never "0.00%"; the move itself still reads. Worth something before, both read
// the one percent.
TEST_F(DoorsFixture, ThePortfoliosDayChangePercentIsUnknownInBothDoorsWithNothingWorthAnythingBefore) {
  namespace rows = data::book_rows;
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    const char* day_change;
    const char* day_change_pct;
  };
  const std::string moved =
      "UPDATE quotes_live SET previous_close = '0', day_change = '15' WHERE security_id = 'AAPL'";
  const std::vector<Case> cases = {
      {"worth nothing before",
       {rows::holding("a1", "AAPL", "10", "100", "USD"), rows::quote("AAPL", "15"), moved},
       "+$150.00",
       "\u2014"},
      {"short more than held before",
       {rows::holding("a1", "AAPL", "1", "10", "USD"), rows::holding("a1", "SHRT", "-1", "-10", "USD"),
        rows::quote("AAPL", "10"), rows::quote("SHRT", "8"),
        "UPDATE quotes_live SET previous_close = '9', day_change = '1' WHERE security_id = 'AAPL'",
        "UPDATE quotes_live SET previous_close = '12', day_change = '-4' WHERE security_id = 'SHRT'"},
       "+$5.00",
       "\u2014"},
      {"worth something before",
       {rows::holding("a1", "AAPL", "10", "100", "USD"), rows::quote("AAPL", "15"),
        "UPDATE quotes_live SET previous_close = '10', day_change = '5' WHERE security_id = 'AAPL'"},
       "+$50.00 (+50.00%)",
       "+50.00%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* table : {"holdings", "quotes_live", "securities", "accounts"})
      exec(std::string("DELETE FROM ") + table);
    exec(rows::account("a1", "0", "USD"));
    exec(rows::security("AAPL", "USD", "Apple"));
    exec(rows::security("SHRT", "USD", "Shorted"));
    for (const std::string& sql : c.rows) exec(sql);
    const state::PortfolioSnapshot s = window(Currency::USD);
    EXPECT_EQ(s.texts.day_change, c.day_change);
    EXPECT_EQ(s.texts.day_change_pct, c.day_change_pct);
    auto portfolio = agent::tools::get_portfolio_body(agent_source(Currency::USD), {});
    ASSERT_TRUE(portfolio && portfolio->summary) << (portfolio ? "" : portfolio.error().message);
    const auto& pct = portfolio->summary->day_change_pct;
    EXPECT_EQ(pct ? core::money_fmt::signed_percent(*pct, 2).text : std::string("\u2014"), c.day_change_pct);
  }
}

// The security page's position strip and get_company's position over the same holdings:
// Value, Cost and Gain in the base currency are one figure each, the pounds' cost as paid at
// each lot's trade date and their value at today's rate; without a price neither door has a
// value or a gain.
TEST_F(CostDoors, TheSecurityPagesPositionIsGetCompanysInTheBaseCurrency) {
  struct Case {
    Currency base;
    const char* ticker;
    const char* value;
    const char* cost;
    const char* gain;
  };
  // 15 pounds at 110 pence… at 1.30 dollars: 2,145 USD against the 2,100 paid; in euro at
  // 1.10 today, 1,950 against the 2,100 paid at 1.00.
  const Case cases[] = {
      {Currency::USD, "VOD", "$2,145.00", "$2,100.00", "+$45.00 (+2.14%)"},
      {Currency::EUR, "VOD", "\u20ac1,950.00", "\u20ac2,100.00", "-\u20ac150.00 (-7.14%)"},
      {Currency::EUR, "AAPL", "\u20ac1,363.64", "\u20ac1,000.00", "+\u20ac363.64 (+36.36%)"},
      {Currency::USD, "ZERO", "\u2014", "$30.00", "\u2014"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(core::code(c.base)) + " " + c.ticker);
    const state::PortfolioSnapshot s = window(c.base);
    const auto strip = security::position_stats(s.positions, c.ticker, c.base);
    ASSERT_TRUE(strip);
    std::map<std::string, std::string> shown;
    for (const security::PositionStat& stat : *strip) shown[stat.label] = stat.text;
    EXPECT_EQ(shown["Value"], c.value);
    EXPECT_EQ(shown["Cost"], c.cost);
    EXPECT_EQ(shown["Gain"], c.gain);

    const agent::dto::InPortfolioDto p = position(c.base, c.ticker);
    EXPECT_EQ(p.base_currency, core::code(c.base));
    EXPECT_EQ(security::money_or_dash(p.market_value_base, c.base), shown["Value"]);
    EXPECT_EQ(security::money_or_dash(p.cost_basis_base, c.base), shown["Cost"]);
    const std::string gain = p.unrealized_gain_base
                                 ? core::money_fmt::format_signed(*p.unrealized_gain_base, c.base)
                                 : std::string("\u2014");
    EXPECT_EQ(shown["Gain"].substr(0, gain.size()), gain);
  }
}

// A value and a cost that each round away from the exact figure: the gain reads as the
// value less the cost as written, on the Holdings row, the page's strip and the agent's
// answer alike, not a cent apart from them; its percent is the exact gain's.
TEST_F(CostDoors, AGainIsTheWrittenValueLessTheWrittenCostInEveryDoor) {
  namespace rows = data::book_rows;
  struct Case {
    const char* ticker;
    const char* price;
    const char* cost;
    const char* value_text;
    const char* cost_text;
    const char* gain_text;
    const char* percent;
  };
  // Exactly 6.672, 6.668 and 6.67, each 6.67 rounded on its own.
  const Case cases[] = {
      {"UPC", "10.006", "3.334", "$10.01", "$3.33", "+$6.68", "+200.12%"},
      {"DNC", "10.004", "3.336", "$10.00", "$3.34", "+$6.66", "+199.88%"},
      {"EVN", "10.005", "3.335", "$10.00", "$3.34", "+$6.66", "+200.00%"},
  };
  for (const Case& c : cases)
    for (const std::string& sql :
         {rows::security(c.ticker, "USD", c.ticker), rows::holding("a1", c.ticker, "1", c.cost, "USD"),
          rows::quote(c.ticker, c.price)})
      exec(sql);
  const state::PortfolioSnapshot s = window(Currency::USD);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticker);
    const auto row = std::find_if(s.positions.begin(), s.positions.end(),
                                  [&](const state::PositionRow& p) { return p.security_id == c.ticker; });
    ASSERT_NE(row, s.positions.end());
    EXPECT_EQ(row->value_text, c.value_text);
    EXPECT_EQ(row->cost_text, c.cost_text);
    EXPECT_EQ(row->gain_text, c.gain_text);
    EXPECT_EQ(row->gain_pct_text, c.percent);

    const auto strip = security::position_stats(s.positions, c.ticker, Currency::USD);
    ASSERT_TRUE(strip);
    std::map<std::string, std::string> shown;
    for (const security::PositionStat& stat : *strip) shown[stat.label] = stat.text;
    EXPECT_EQ(shown["Value"], c.value_text);
    EXPECT_EQ(shown["Cost"], c.cost_text);
    EXPECT_EQ(shown["Gain"], std::string(c.gain_text) + " (" + c.percent + ")");

    const agent::dto::InPortfolioDto p = position(Currency::USD, c.ticker);
    ASSERT_TRUE(p.unrealized_gain_base);
    EXPECT_EQ(core::money_fmt::format_signed(*p.unrealized_gain_base, Currency::USD), c.gain_text);
  }
}

// Shares that all came in without their cost have no cost and no gain in either door: the
// Holdings row and the page's strip say "No cost basis", and the agent gives none, not a
// cost of nothing and the whole value gained.
TEST_F(CostDoors, AHoldingWithNoShareOfKnownCostHasNoCostInEitherDoor) {
  namespace rows = data::book_rows;
  for (const std::string& sql :
       {rows::security("GIFT", "USD", "Gifted"), rows::holding("a1", "GIFT", "4", "0", "USD"),
        std::string("UPDATE holdings SET shares_without_basis = '4' WHERE security_id = 'GIFT'"),
        rows::quote("GIFT", "25")})
    exec(sql);
  const state::PortfolioSnapshot s = window(Currency::USD);
  const auto row = std::find_if(s.positions.begin(), s.positions.end(),
                                [](const state::PositionRow& r) { return r.security_id == "GIFT"; });
  ASSERT_NE(row, s.positions.end());
  EXPECT_EQ(row->cost, std::nullopt);
  EXPECT_EQ(row->cost_text, state::kNoCostBasis);
  const auto strip = security::position_stats(s.positions, "GIFT", Currency::USD);
  ASSERT_TRUE(strip);
  std::map<std::string, std::string> shown;
  for (const security::PositionStat& stat : *strip) shown[stat.label] = stat.text;
  EXPECT_EQ(shown["Cost"], state::kNoCostBasis);
  EXPECT_EQ(shown["Gain"], "\u2014");

  auto listed = agent::tools::list_holdings_body(agent_source(Currency::USD), {});
  ASSERT_TRUE(listed) << listed.error().message;
  const auto held = std::find_if(listed->holdings.begin(), listed->holdings.end(),
                                 [](const auto& h) { return h.security_id == "GIFT"; });
  ASSERT_NE(held, listed->holdings.end());
  EXPECT_EQ(held->cost_basis, std::nullopt);
  EXPECT_EQ(held->cost_basis_base, std::nullopt);
  EXPECT_EQ(held->market_value_base, dec("100.00"));

  const agent::dto::InPortfolioDto p = position(Currency::USD, "GIFT");
  EXPECT_EQ(p.cost_basis, std::nullopt);
  EXPECT_EQ(p.unrealized_gain, std::nullopt);
  EXPECT_EQ(p.cost_basis_base, std::nullopt);
  EXPECT_EQ(p.unrealized_gain_base, std::nullopt);
  EXPECT_EQ(security::money_or_dash(p.market_value_base, Currency::USD), shown["Value"]);
}

// The security page's price is the newest stored daily bar when that is newer than the stored
// quote (a tie goes to the quote): its header shows it, and its position's value and gain follow
// it, in the strip and in get_company alike. 15 pounds at 121 against the quote's 110, at 1.30
// dollars; a bar over a quote of zero prices no holding in either door.
TEST_F(CostDoors, TheSecurityPagesPriceValuesItsPositionInBothDoors) {
  struct Case {
    const char* ticker;
    const char* bar_ts;
    const char* price;  // the header's
    const char* value;
    const char* gain;
    std::optional<Decimal> market_value, unrealized_gain;
  };
  const Case cases[] = {
      {"VOD", "2026-06-30T21:00:00Z", "121", "$2,359.50", "+$259.50 (+12.36%)", dec("1815"), dec("315")},
      {"VOD", "2026-06-29T21:00:00Z", "110", "$2,145.00", "+$45.00 (+2.14%)", dec("1650"), dec("150")},
      {"VOD", "2026-06-26T21:00:00Z", "110", "$2,145.00", "+$45.00 (+2.14%)", dec("1650"), dec("150")},
      {"ZERO", "2026-06-30T21:00:00Z", "12", "\u2014", "\u2014", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ticker) + " " + c.bar_ts);
    exec("DELETE FROM prices");
    exec(std::string(
             "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES ('") +
         c.ticker + "', '" + c.bar_ts + "', '" + c.price + "', '" + c.price + "', '" + c.price + "', '" +
         c.price + "', 0, 'yahoo')");
    const state::PortfolioSnapshot s = window(Currency::USD);
    // The page's research as its job reads it from the store.
    state::SecurityResearch research;
    research.symbol = c.ticker;
    research.overview = core::CompanyOverview{};
    research.overview->symbol = c.ticker;
    research.overview->currency = std::string(c.ticker) == "VOD" ? Currency::GBP : Currency::USD;
    research.prices = read_price_history(*repo, c.ticker);
    research.quote = read_live_quote(*repo, c.ticker);
    const security::HeaderSnapshot header =
        security::header_snapshot(security::SecurityRef{c.ticker, c.ticker, std::nullopt}, &research,
                                  s.positions, {}, Currency::USD, false);
    EXPECT_EQ(header.price_state, security::PriceState::Known);
    EXPECT_EQ(header.last_close, dec(c.price));
    const auto strip = security::position_stats(header.held_rows, header.held_key, Currency::USD);
    ASSERT_TRUE(strip);
    std::map<std::string, std::string> shown;
    for (const security::PositionStat& stat : *strip) shown[stat.label] = stat.text;
    EXPECT_EQ(shown["Value"], c.value);
    EXPECT_EQ(shown["Gain"], c.gain);

    const agent::dto::InPortfolioDto p = position(Currency::USD, c.ticker);
    EXPECT_EQ(security::money_or_dash(p.market_value_base, Currency::USD), shown["Value"]);
    const std::string gain = p.unrealized_gain_base
                                 ? core::money_fmt::format_signed(*p.unrealized_gain_base, Currency::USD)
                                 : std::string("\u2014");
    EXPECT_EQ(shown["Gain"].substr(0, gain.size()), gain);
    EXPECT_EQ(p.market_value, c.market_value);
    EXPECT_EQ(p.unrealized_gain, c.unrealized_gain);
  }
}

// A money-market fund is cash in both doors: no Holdings row and no position strip in the
// window; the agent's position has its value at its cost whatever its price (a quote of
// 1.02 and a newer bar at 1.03 here), as list_holdings has it, no cost in the base and no
// gain in dollars or in the base.
TEST_F(CostDoors, AMoneyMarketFundsPositionIsCashInBothDoors) {
  exec("UPDATE quotes_live SET last = '1.02' WHERE security_id = 'MMF'");
  exec(
      "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
      "('MMF', '2026-06-30T21:00:00Z', '1.03', '1.03', '1.03', '1.03', 0, 'yahoo')");
  const state::PortfolioSnapshot s = window(Currency::USD);
  EXPECT_FALSE(security::position_stats(s.positions, "MMF", Currency::USD));
  const agent::dto::InPortfolioDto fund = position(Currency::USD, "MMF");
  EXPECT_TRUE(fund.held);
  EXPECT_EQ(fund.market_value, dec("500"));
  EXPECT_EQ(fund.currency, "USD");
  EXPECT_EQ(fund.market_value_base, dec("500"));
  EXPECT_EQ(fund.cost_basis_base, std::nullopt);
  EXPECT_EQ(fund.unrealized_gain_base, std::nullopt);
  EXPECT_EQ(fund.unrealized_gain, std::nullopt);
  auto listed = agent::tools::list_holdings_body(agent_source(Currency::USD), {});
  ASSERT_TRUE(listed) << listed.error().message;
  const auto held = std::find_if(listed->holdings.begin(), listed->holdings.end(),
                                 [](const auto& h) { return h.security_id == "MMF"; });
  ASSERT_NE(held, listed->holdings.end());
  EXPECT_EQ(held->market_value, fund.market_value);
  EXPECT_EQ(held->currency, fund.currency);
}

// Francs paid for a stock priced in dollars, with no rate for the franc: its value is known
// and its cost is not. Both doors say so (the strip's "—", the agent's null) instead of a
// cost of 0 and the whole value gained, and the portfolio's gain leaves it out with its cost.
TEST_F(CostDoors, ACostNoRateConvertsIsUnknownInBothDoorsAndOutOfTheGain) {
  namespace rows = data::book_rows;
  const state::PortfolioSnapshot before = window(Currency::USD);
  for (const std::string& sql : {rows::security("NESN", "USD", "Paid in francs"),
                                 rows::holding("a2", "NESN", "10", "900", "CHF"), rows::quote("NESN", "100")})
    exec(sql);
  const state::PortfolioSnapshot s = window(Currency::USD);
  const auto strip = security::position_stats(s.positions, "NESN", Currency::USD);
  ASSERT_TRUE(strip);
  std::map<std::string, std::string> shown;
  for (const security::PositionStat& stat : *strip) shown[stat.label] = stat.text;
  EXPECT_EQ(shown["Value"], "$1,000.00");
  EXPECT_EQ(shown["Cost"], "\u2014");
  EXPECT_EQ(shown["Avg cost"], "\u2014");
  EXPECT_EQ(shown["Gain"], "\u2014");

  const agent::dto::InPortfolioDto nesn = position(Currency::USD, "NESN");
  EXPECT_EQ(nesn.market_value_base, dec("1000"));
  EXPECT_EQ(nesn.cost_basis_base, std::nullopt);
  EXPECT_EQ(nesn.unrealized_gain_base, std::nullopt);
  // In its own currencies: the value in dollars, the cost in the francs it was paid in, and
  // no gain of dollars less francs.
  EXPECT_EQ(nesn.currency, "USD");
  EXPECT_EQ(nesn.market_value, dec("1000"));
  EXPECT_EQ(nesn.cost_basis, dec("900"));
  EXPECT_EQ(nesn.cost_currency, "CHF");
  EXPECT_EQ(nesn.unrealized_gain, std::nullopt);
  auto listed = agent::tools::list_holdings_body(agent_source(Currency::USD), {});
  ASSERT_TRUE(listed) << listed.error().message;
  for (const auto& h : listed->holdings) {
    SCOPED_TRACE(h.security_id);
    EXPECT_EQ(h.cost_currency, h.security_id == "NESN" ? "CHF" : h.security_id == "VOD" ? "GBP" : "USD");
  }

  // The portfolio: worth 1,000 more, with the same cost and the same gain.
  EXPECT_EQ(s.totals.value, before.totals.value + dec("1000"));
  EXPECT_EQ(s.totals.cost_basis, before.totals.cost_basis);
  EXPECT_EQ(s.totals.unrealized_gain, before.totals.unrealized_gain);
  EXPECT_EQ(s.totals.positions_without_basis, before.totals.positions_without_basis + 1);
  auto portfolio = agent::tools::get_portfolio_body(agent_source(Currency::USD), {});
  ASSERT_TRUE(portfolio && portfolio->summary) << (portfolio ? "" : portfolio.error().message);
  EXPECT_EQ(portfolio->summary->unrealized_gain, s.totals.unrealized_gain);
  EXPECT_EQ(portfolio->summary->cost_basis, s.totals.cost_basis);
  // Both name the franc as the rate missing, as the status bar does.
  EXPECT_EQ(s.fx_coverage.missing, (std::vector<Currency>{Currency::CHF}));
  EXPECT_EQ(portfolio->summary->fx_missing, (std::vector<std::string>{"CHF"}));
  EXPECT_EQ(portfolio->fx_missing, portfolio->summary->fx_missing);
}

}  // namespace
}  // namespace vek::app::services::snapshot
