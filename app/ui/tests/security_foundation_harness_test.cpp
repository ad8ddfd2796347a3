// The security page's derived values on the real window over the seeded M portfolio: every
// held security resolves from its lower-cased ticker and reads as held, and a security
// known only to the stored securities resolves through them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/logic/pages/security/security_id.h"
#include "app/tests/vek_harness.h"
#include "core/unicode.h"
#include "data/repo/securities.h"

namespace vek::app::testing {
namespace {

TEST(SecurityFoundationEndToEnd, HeldSecuritiesResolveFromTheirTickersAndReadAsHeld) {
  Harness harness(Seed::M);
  // A chart-only security whose id is not its ticker upper-cased.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    core::Security s;
    s.id = core::SecurityId("ZZWATCH");
    s.ticker = "ZZW.L";
    s.name = "Watched Only plc";
    s.kind = core::SecurityKind::ChartOnly;
    s.source = "manual";
    ASSERT_TRUE(data::repo::upsert_security(repo, s));
  }));
  const Ended ended = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const state::PortfolioSnapshot snapshot = s.portfolio.portfolio_snapshot.get_untracked();
    const std::vector<core::Security> securities = s.portfolio.securities.get_untracked();
    const std::vector<state::TransactionRow> rows = s.portfolio.transaction_rows.get_untracked();
    ASSERT_FALSE(snapshot.positions.empty());
    ASSERT_FALSE(rows.empty());

    std::set<std::string> checked;
    for (const state::PositionRow& p : snapshot.positions) {
      if (p.symbol.empty() || !checked.insert(p.security_id).second) continue;
      const security::SecurityRef ref{core::unicode::ascii_lower(p.symbol), p.name, std::nullopt};
      const std::string id = security::resolve_security_id(ref, snapshot.positions, securities);
      EXPECT_EQ(id, p.security_id) << p.symbol;
      EXPECT_TRUE(security::security_is_held(id, rows)) << p.symbol;
    }
    EXPECT_GT(checked.size(), 50U);

    const security::SecurityRef watched{"zzw.l", "", std::nullopt};
    EXPECT_EQ(security::resolve_security_id(watched, snapshot.positions, securities), "ZZWATCH");
    EXPECT_FALSE(security::security_is_held(std::string("ZZWATCH"), rows));
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace
}  // namespace vek::app::testing
