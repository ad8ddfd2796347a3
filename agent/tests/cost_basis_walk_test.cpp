// The walk of every position's lots over the generated medium portfolio, in dollars and in
// euros, digit for digit and in its order: the positions, each change and what was left out
// are the figures every cost the agent and the window show is summed from, so a faster walk
// must leave each of them as it was.
#include <gtest/gtest.h>

#include <string>

#include "agent/bridge/supervisor.h"
#include "agent/readonly/fx.h"
#include "agent/readonly/market.h"
#include "bench/support/store.h"
#include "core/cost_basis.h"
#include "data/sha256.h"

namespace vek::agent {
namespace {

std::string walk_text(const vek::core::cost_basis::PositionChanges& walk) {
  std::string text;
  for (const auto& p : walk.positions)
    text += p.account_id.str() + '|' + p.security_id.str() + '|' + std::string(vek::core::code(p.currency)) +
            '|' + p.own.to_string() + '|' + std::to_string(p.before_rates) + std::to_string(p.beyond) + '\n';
  text += "--\n";
  for (const auto& c : walk.changes)
    text += c.cost.to_string() + '|' + c.held.to_string() + '|' + c.security_id.str() + '|' +
            vek::core::format_date(c.trade_date) + '|' + std::to_string(c.position) + '|' +
            std::to_string(c.row) + '\n';
  text += std::to_string(walk.left_out) + '|' +
          (walk.first_left_out ? std::to_string(*walk.first_left_out) : "-");
  return text;
}

TEST(CostBasisWalk, TheGeneratedPortfoliosWalkIsAsItWasInDollarsAndInEuros) {
  auto built = vek::bench::TempDatabase::built(vek::bench::Size::M);
  ASSERT_TRUE(built) << built.error().fmt();
  auto pool = bridge::open_read_only_pool((*built)->folder() / "vek.db");
  ASSERT_TRUE(pool);
  const auto ledger = readonly::whole_ledger(*pool);
  ASSERT_TRUE(ledger);
  const auto rates = readonly::load_fx_rates(*pool);
  ASSERT_TRUE(rates);
  ASSERT_GT((*ledger)->size(), 1000u);
  // Digests of the walk as it was before its rows were grouped once by their position.
  const struct {
    vek::core::Currency base;
    const char* digest;
  } cases[] = {
      {vek::core::Currency::USD, "e11be71f9635c615966bf84ccea4a0c65d605e3b1cf78836e5edf51b13074348"},
      {vek::core::Currency::EUR, "20a434f572df7c92c31afe12d5d5ebb691377bc92d2ff191cb573144f36dbc09"},
  };
  for (const auto& c : cases) {
    const auto walk = vek::core::cost_basis::position_changes(**ledger, **rates, c.base);
    EXPECT_GT(walk.changes.size(), 1000u);
    EXPECT_EQ(vek::data::sha256_hex(walk_text(walk)), c.digest) << vek::core::code(c.base);
  }
}

}  // namespace
}  // namespace vek::agent
