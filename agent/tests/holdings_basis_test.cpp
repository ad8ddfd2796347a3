// The ledger cost the agent gives with a holding's lots against the lots the security page
// lists and the cost Holdings shows, on the generated small and medium portfolios, in
// dollars and in euros: for every held security, the agent's `computed_basis_at` is the sum
// of each account's open lots, each in the base currency at its trade date's rate (what was
// paid), and so is each holding's `cost_basis_base` of its own account's lots, to the cent
// its row shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/bridge/supervisor.h"
#include "agent/tools/holdings.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/fx_rates.h"
#include "core/lots.h"
#include "data/repo/fx_rates.h"
#include "data/repo/holdings.h"
#include "data/repo/transactions.h"

namespace vek::agent {
namespace {

using vek::core::Decimal;

// The day after the generator's last bar, at noon.
const vek::core::Instant kNow =
    vek::core::Instant(std::chrono::sys_days(vek::bench::last_price_day())) + std::chrono::hours(36);

// Every holding, through every page of the list.
std::vector<dto::HoldingDto> agent_holdings(const tools::PortfolioSource& source) {
  std::vector<dto::HoldingDto> out;
  tools::ListHoldingsParams params;
  params.include_lots = true;
  for (;;) {
    auto got = tools::list_holdings_body(source, params);
    EXPECT_TRUE(got) << got.error().message;
    if (!got) return out;
    out.insert(out.end(), got->holdings.begin(), got->holdings.end());
    if (!got->page.next_cursor) return out;
    params.cursor = got->page.next_cursor;
  }
}

void check_size(vek::bench::Size size) {
  auto db = vek::bench::TempDatabase::built(size);
  ASSERT_TRUE(db) << db.error().fmt();
  auto pool = bridge::open_read_only_pool((*db)->folder() / "vek.db");
  ASSERT_TRUE(pool);
  auto ledger = vek::data::repo::whole_ledger((*db)->repo());
  auto holdings = vek::data::repo::list_holdings((*db)->repo());
  auto rows = vek::data::repo::load_fx_rates_since((*db)->repo(), std::nullopt);
  ASSERT_TRUE(ledger && holdings && rows);
  const vek::core::FxRates fx = vek::core::FxRates::from_rows(*rows);
  const vek::core::Date today = vek::core::utc_date(kNow);

  // The lots as the security page builds them: per account, first in first out, over the
  // account's rows of the security, in the currency of their amounts.
  std::map<std::pair<std::string, std::string>, std::vector<vek::core::Transaction>> positions;
  for (const auto& t : **ledger)
    if (t.trade_date <= today) positions[{t.security_id.str(), t.account_id.str()}].push_back(t);

  for (const vek::core::Currency base : {vek::core::Currency::USD, vek::core::Currency::EUR}) {
    SCOPED_TRACE(std::string(vek::bench::size_name(size)) + " in " + std::string(vek::core::code(base)));
    std::filesystem::create_directories((*db)->folder() / "config");
    std::ofstream((*db)->folder() / "config" / "user.toml")
        << "[general]\nbase_currency = \"" << vek::core::code(base) << "\"\n";
    const tools::PortfolioSource source{*pool, (*db)->folder() / "config", [] { return kNow; }, {}};
    const auto held = agent_holdings(source);
    std::map<std::string, dto::CostBasisEntryDto> entries;
    // By security and account alias: each row's cost, as its row writes it.
    std::map<std::pair<std::string, std::string>, Decimal> agent_cost;
    for (const auto& h : held) {
      if (h.ticker && h.lots) entries.insert_or_assign(*h.ticker, *h.lots);
      ASSERT_TRUE(h.cost_basis_base) << h.security_id;
      agent_cost[{h.security_id, h.account_id}] = *h.cost_basis_base;
    }
    ASSERT_FALSE(entries.empty());

    // The replay: each open lot at the rate of its trade date.
    std::map<std::string, Decimal> lots_cost, at_latest;
    std::map<std::pair<std::string, std::string>, Decimal> account_lots_cost;
    for (const auto& [key, own] : positions) {
      std::vector<const vek::core::Transaction*> order = vek::core::lots::transaction_order(own);
      const auto currency = vek::core::lots::cost_currency(order);
      if (!currency) continue;
      Decimal cost, own_cost;
      for (const auto& lot : vek::core::lots::build_lots(own, vek::core::LotMethod::Fifo, {}).lots) {
        const auto rate = fx.cross_rate_on(*currency, base, lot.trade_date);
        ASSERT_TRUE(rate) << key.first;
        cost = cost + lot.cost_basis * *rate;
        own_cost = own_cost + lot.cost_basis;
      }
      lots_cost[key.first] = lots_cost[key.first] + cost;
      account_lots_cost[{key.first, alias::account_alias(key.second)}] = cost;
      at_latest[key.first] = at_latest[key.first] + *fx.convert(base, own_cost, *currency);
    }
    size_t checked = 0, differ_from_lots = 0, moved_by_rates = 0;
    for (const auto& [ticker, entry] : entries) {
      ASSERT_TRUE(entry.computed_basis_at) << ticker;
      EXPECT_EQ(entry.base_currency, vek::core::code(base));
      // The generator's tickers are the securities' ids.
      const Decimal agent = entry.computed_basis_at->round_dp(2);
      const Decimal replay = lots_cost[ticker].round_dp(2);
      if (agent != replay) ++differ_from_lots;
      if (at_latest[ticker].round_dp(2) != replay) ++moved_by_rates;
      EXPECT_EQ(agent.to_string(), replay.to_string()) << ticker;
      ++checked;
    }
    EXPECT_EQ(checked, entries.size());
    EXPECT_EQ(differ_from_lots, 0u);
    size_t rows_checked = 0;
    for (const auto& [key, cost] : agent_cost) {
      const auto replay = account_lots_cost.find(key);
      if (replay == account_lots_cost.end()) continue;
      EXPECT_EQ(cost.normalize().to_string(), replay->second.round_dp(2).normalize().to_string())
          << key.first << " in " << key.second;
      ++rows_checked;
    }
    EXPECT_GT(rows_checked, entries.size() / 2);
    // The book holds foreign securities whose rates moved since they were bought: the
    // comparison is no latest-rate figure by another name.
    EXPECT_GT(moved_by_rates, 0u);
  }
}

TEST(HoldingsBasisAtSizes, TheAgentsLedgerCostIsTheLotsAndTheHoldingsCostAtS) {
  check_size(vek::bench::Size::S);
}

TEST(HoldingsBasisAtSizes, TheAgentsLedgerCostIsTheLotsAndTheHoldingsCostAtM) {
  check_size(vek::bench::Size::M);
}

}  // namespace
}  // namespace vek::agent
