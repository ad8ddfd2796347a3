// The window's cost and gain figures and the agent's over one stored book: the same figure
// from the same derivation, each lot and each sale at its trade date's rate, in dollars and
// in euro, over a broker's reported basis, a money-market fund, a holding without a quote and
// one priced at zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/supervisor.h"
#include "agent/tools/holdings.h"
#include "agent/tools/portfolio.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::services::snapshot {
namespace {

using namespace std::chrono_literals;
using core::Currency;
using core::dec;
using core::Decimal;

std::string q(const std::string& text) { return "'" + text + "'"; }
std::string money(const std::string& amount, const std::string& currency) {
  return "'{\"amount\":\"" + amount + "\",\"currency\":\"" + currency + "\"}'";
}

struct CostDoors : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  data::history::SparklineCache cache;

  void SetUp() override {
    StoreFixture::SetUp();
    for (const char* table : {"holdings", "transactions", "securities", "accounts"})
      exec(std::string("DELETE FROM ") + table);
    const auto account = [&](const std::string& id, const std::string& cash, const std::string& currency) {
      exec(
          "INSERT INTO accounts (id, institution, account_type, nickname, linked_via, created_at, "
          "cash_balance, "
          "cash_currency, source, display_name, color, tracking, account_number) VALUES (" +
          q(id) + ", 'Bank', 'brokerage', NULL, 'manual', '2024-01-02T10:00:00Z', " + q(cash) + ", " +
          q(currency) + ", 'manual', NULL, NULL, 'ledger', NULL)");
    };
    const auto security = [&](const std::string& id, const std::string& currency, const std::string& name) {
      exec(
          "INSERT INTO securities (id, ticker, cusip, name, security_type, currency, source, kind, region) "
          "VALUES (" +
          q(id) + ", " + q(id) + ", NULL, " + q(name) + ", 'stock', " + q(currency) +
          ", 'manual', 'held', NULL)");
    };
    const auto holding = [&](const std::string& account, const std::string& id, const std::string& quantity,
                             const std::string& cost, const std::string& currency,
                             const std::string& reported = "NULL") {
      exec(
          "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of, source, "
          "basis_reported) VALUES (" +
          q(account + "-" + id) + ", " + q(account) + ", " + q(id) + ", " + q(quantity) + ", " +
          money(cost, currency) + ", '2026-06-29T21:00:00Z', 'manual', " + reported + ")");
    };
    const auto quote = [&](const std::string& id, const std::string& last) {
      exec(
          "INSERT INTO quotes_live (security_id, ts, last, bid, ask, day_change, source, previous_close) "
          "VALUES (" +
          q(id) + ", '2026-06-29T21:00:00Z', " + q(last) + ", NULL, NULL, '0', 'yahoo', NULL)");
    };
    int n = 0;
    const auto trade = [&](const std::string& id, const std::string& kind, const std::string& day,
                           const std::string& quantity, const std::string& amount,
                           const std::string& currency) {
      exec(
          "INSERT INTO transactions (id, account_id, security_id, kind, quantity, price, amount, trade_date, "
          "settle_date, source, fees, subtype, iso_currency_code) VALUES (" +
          q("t" + std::to_string(++n)) + ", 'a1', " + q(id) + ", " + q(kind) + ", " + q(quantity) + ", " +
          money("1", currency) + ", " + money(amount, currency) + ", " + q(day) +
          ", NULL, 'manual', NULL, NULL, " + q(currency) + ")");
    };
    const auto rate = [&](const std::string& currency, const std::string& day, const std::string& usd) {
      exec("INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES (" + q(currency) + ", " +
           q(day) + ", " + q(usd) + ", '2026-06-29T21:00:00Z')");
    };
    account("a1", "1000", "USD");
    account("a2", "100", "GBP");
    security("VOD", "GBP", "Vodafone");
    security("AAPL", "USD", "Apple");
    security("BRK", "USD", "Berkshire");
    security("MMF", "USD", "Treasury Money Market Fund");
    security("NOQ", "USD", "Unquoted");
    security("ZERO", "USD", "Priced at zero");
    // Pounds bought at 1.20 and 1.50 dollars (euro at 1.00), 5 sold at 1.40: 5 left of the
    // first lot (600 USD) and the second whole (1,500 USD).
    rate("GBP", "2025-01-01", "1.20");
    rate("GBP", "2025-02-01", "1.50");
    rate("GBP", "2025-03-01", "1.40");
    rate("GBP", "2026-06-01", "1.30");
    rate("EUR", "2025-01-01", "1.00");
    rate("EUR", "2026-06-01", "1.10");
    trade("VOD", "buy", "2025-01-02", "10", "1000", "GBP");
    trade("VOD", "buy", "2025-02-03", "10", "1000", "GBP");
    trade("VOD", "sell", "2025-03-03", "5", "700", "GBP");
    trade("AAPL", "buy", "2025-01-02", "10", "1000", "USD");
    trade("BRK", "buy", "2025-01-02", "2", "300", "USD");
    holding("a1", "VOD", "15", "1500", "GBP");
    holding("a1", "AAPL", "10", "1000", "USD");
    holding("a1", "BRK", "2", "300", "USD", money("360", "USD"));  // the broker's figure
    holding("a1", "MMF", "500", "500", "USD");
    holding("a1", "NOQ", "1", "50", "USD");
    holding("a1", "ZERO", "3", "30", "USD");
    quote("VOD", "110");
    quote("AAPL", "150");
    quote("BRK", "200");
    quote("MMF", "1");
    quote("ZERO", "0");
  }

  state::PortfolioSnapshot window(Currency base) {
    const BuildEnvironment env{2026y / std::chrono::June / 30d,
                               data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
    auto s = build_portfolio_snapshot(*repo, cache, "SPY", base, env);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    return s.ok() ? std::move(*s) : state::PortfolioSnapshot{};
  }

  agent::tools::PortfolioSource agent_source(Currency base) {
    std::ofstream(config.path() / "user.toml")
        << "[general]\nbase_currency = \"" << core::code(base) << "\"\n";
    auto pool = agent::bridge::open_read_only_pool(dir.file("vek.db"));
    EXPECT_TRUE(pool.ok()) << (pool.ok() ? "" : pool.error().fmt());
    return {*pool, config.path(), [] { return core::now_utc(); }, {}};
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
    EXPECT_EQ(summary.base_currency, core::code(c.base));
    EXPECT_EQ(summary.cost_basis, s.totals.cost_basis);
    EXPECT_EQ(summary.unrealized_gain, s.totals.unrealized_gain);
    EXPECT_EQ(summary.cash, s.totals.cash);
    EXPECT_EQ(summary.total_value, s.totals.value);
    EXPECT_EQ(summary.unpriced_holdings, 2u);

    // Each holding's cost is the row's Cost, the broker's figure where one is reported.
    auto listed = agent::tools::list_holdings_body(source, {});
    ASSERT_TRUE(listed) << listed.error().message;
    for (const state::PositionRow& row : s.positions) {
      const auto held = std::find_if(listed->holdings.begin(), listed->holdings.end(),
                                     [&](const auto& h) { return h.security_id == row.security_id; });
      ASSERT_NE(held, listed->holdings.end()) << row.security_id;
      EXPECT_EQ(held->cost_basis_base, row.cost) << row.security_id;
    }
    const auto brk = std::find_if(listed->holdings.begin(), listed->holdings.end(),
                                  [](const auto& h) { return h.security_id == "BRK"; });
    ASSERT_NE(brk, listed->holdings.end());
    EXPECT_EQ(brk->cost_basis, dec("360"));
  }
}

}  // namespace
}  // namespace vek::app::services::snapshot
