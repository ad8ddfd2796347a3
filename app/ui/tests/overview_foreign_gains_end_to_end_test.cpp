// A book of pounds and dollars in the real window, the rates moving between the buys, the
// sales and today: the Overview's realized gain is what each sale brought at its day's rate
// less what its lots were paid at theirs (under the lot method chosen), and its cost basis,
// unrealized gain and cash are the agent's get_portfolio figures, through vek-mcp as an agent
// host runs it, both equal to a replay by hand in dollars and in euro.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/official_client.h"
#include "app/ui/window/main_window.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "data/config/pref_lists.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/tests/book_rows.h"

namespace vek::app::testing {
namespace {

namespace fs = std::filesystem;
using core::Currency;
using core::dec;
using core::Decimal;
using nlohmann::json;

// The seeded book replaced by a small one. Rates in dollars: the pound 1.20, 1.50, 1.40 on
// the buys' and the sales' days and 1.30 today; the euro 1.00, 1.20, 1.25 and 1.10 today.
// Pounds: 10 for 1,000 and 10 for 1,000, 15 sold for 2,250. Dollars: AAPL 10 for 1,000 and
// 5 for 600, 6 sold for 960; BRK 2 for 300 with a broker's basis of 360; a money-market fund
// of 500; NOQ, never quoted. Cash: 1,000 USD and 100 GBP.
void store_book(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  ASSERT_TRUE(conn.ok());
  const auto exec = [&](const std::string& sql) {
    const auto done = (*conn)->execute(sql, {});
    ASSERT_TRUE(done.ok()) << sql;
  };
  for (const char* table : {"lot_disposals", "holding_snapshots", "holdings", "transactions", "quotes_live",
                            "fx_rates", "accounts"})
    exec(std::string("DELETE FROM ") + table);
  namespace rows = data::book_rows;
  for (const std::string& sql : {
           rows::account("a1", "1000", "USD"),
           rows::account("a2", "100", "GBP"),
           rows::security("FXVOD", "GBP", "Pound Telecom"),
           rows::security("FXAAPL", "USD", "Dollar Devices"),
           rows::security("FXBRK", "USD", "Reported Holdings"),
           rows::security("FXMMF", "USD", "Treasury Money Market Fund"),
           rows::security("FXNOQ", "USD", "Never Quoted"),
           rows::rate("GBP", "2025-01-01", "1.20"),
           rows::rate("GBP", "2025-02-01", "1.50"),
           rows::rate("GBP", "2025-03-01", "1.40"),
           rows::rate("GBP", "2026-06-01", "1.30"),
           rows::rate("EUR", "2025-01-01", "1.00"),
           rows::rate("EUR", "2025-02-01", "1.20"),
           rows::rate("EUR", "2025-03-01", "1.25"),
           rows::rate("EUR", "2026-06-01", "1.10"),
           rows::trade("fx-t1", "a1", "FXVOD", "buy", "2025-01-02", "10", "1000", "GBP"),
           rows::trade("fx-t2", "a1", "FXVOD", "buy", "2025-02-03", "10", "1000", "GBP"),
           rows::trade("fx-t3", "a1", "FXVOD", "sell", "2025-03-03", "15", "2250", "GBP"),
           rows::trade("fx-t4", "a1", "FXAAPL", "buy", "2025-01-02", "10", "1000", "USD"),
           rows::trade("fx-t5", "a1", "FXAAPL", "buy", "2025-02-03", "5", "600", "USD"),
           rows::trade("fx-t6", "a1", "FXAAPL", "sell", "2025-03-03", "6", "960", "USD"),
           rows::trade("fx-t7", "a1", "FXBRK", "buy", "2025-01-02", "2", "300", "USD"),
           rows::holding("a1", "FXVOD", "5", "500", "GBP"),
           rows::holding("a1", "FXAAPL", "9", "1000", "USD"),
           rows::holding("a1", "FXBRK", "2", "300", "USD", rows::money("360", "USD")),
           rows::holding("a1", "FXMMF", "500", "500", "USD"),
           rows::holding("a1", "FXNOQ", "1", "50", "USD"),
           rows::quote("FXVOD", "110"),
           rows::quote("FXAAPL", "150"),
           rows::quote("FXBRK", "200"),
           rows::quote("FXMMF", "1"),
       })
    exec(sql);
  // The holdings are the ledger's: the start's one-time mend has nothing to put back.
  ASSERT_TRUE(data::repo::set_setting(repo, data::repo::kLedgerMendMarker, "done").ok());
  // The Overview's header shows the four figures compared.
  const std::vector<data::config::MetricPref> header = {{"cash", true, false},
                                                        {"unrealized", true, false},
                                                        {"realized_gl", true, false},
                                                        {"cost_basis", true, false}};
  ASSERT_TRUE(data::repo::set_setting(repo, data::config::kOverviewMetricPrefsKey,
                                      data::config::MetricPref::write_list(header))
                  .ok());
}

// The value shown on the Overview header's tile `id`, its figure and the note drawn beside
// it read together; empty while it is not built.
std::string tile_value(Running& app, const std::string& id) {
  auto* tile = app.window().findChild<QWidget*>(QString::fromStdString("overview-metric-" + id));
  auto* value =
      tile ? tile->findChild<ui::toolkit::TextLabel*>(QStringLiteral("overview-metric-value")) : nullptr;
  if (!value || !value->isVisible()) return std::string();
  auto* note = tile->findChild<ui::toolkit::TextLabel*>(QStringLiteral("overview-metric-note"));
  return value->text().toStdString() + (note ? note->text().toStdString() : std::string());
}

struct Case {
  const char* what;
  Currency base;
  const char* lot_method;
  Decimal realized, cost, unrealized, cash;
};

TEST(OverviewForeignGainsEndToEnd, TheOverviewAndTheAgentReadTheReplaysCostGainAndCash) {
  if (!official_client_available())
    GTEST_SKIP() << "the conformance bed's node modules are missing: run scripts/setup";
  // First in, first out, in dollars: the pounds' sale brought 3,150 for the first lot's 1,200
  // and half the second's 750 (at today's 1.30 its 750 pounds of gain would read 975); AAPL's
  // 6 took 6 of the first 10, 600: 360. Open: 5 pounds at 1.50 (750), AAPL 4 x 100 and 5 x 120
  // (1,000), BRK's reported 360, NOQ unpriced and left out: cost 2,110 for a value of
  // 5 x 110 x 1.30 + 1,350 + 400 = 2,465. Cash: 1,000, 130 of pounds and the fund's 500.
  // Last in, first out, the sales take the second lot and half the first, 1,500 + 600 (3,150 -
  // 2,100 = 1,050), and the 5 at 120 and one at 100 (960 - 700 = 260); the stored cost of
  // what is held stays as it is.
  // In euro each amount in dollars is over the euro of its day: the pounds' lots 1,200 and
  // 1,250, their sale 2,520 (2,520 - 1,825 = 695); AAPL's lots 1,000 and 500, its sale 768 (768 -
  // 600 = 168). Open: 625 of pounds, AAPL 400 + 500, BRK's 360 over its lot's 300 at 1.00.
  const Case cases[] = {
      {"dollars, first in first out", Currency::USD, "fifo", dec("1560"), dec("2110"), dec("355"),
       dec("1630")},
      {"euro, first in first out", Currency::EUR, "fifo", dec("863"), dec("1885"),
       dec("2465") / dec("1.1") - dec("1885"), dec("1630") / dec("1.1")},
      {"dollars, last in first out", Currency::USD, "lifo", dec("1310"), dec("2110"), dec("355"),
       dec("1630")},
  };
  Harness harness(Seed::S);
  ASSERT_TRUE(harness.with_repository(store_book));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(harness.sandbox().config_dir() / "user.toml")
        << "[general]\nbase_currency = \"" << core::code(c.base)
        << "\"\n\n[holdings.drawer]\ndefault_lot_method = \"" << c.lot_method << "\"\n";
    const auto shown = [&](const Decimal& amount) { return core::money_fmt::format_money(amount, c.base); };
    const auto signed_shown = [&](const Decimal& amount) {
      return core::money_fmt::format_signed(amount, c.base);
    };
    const Ended end = harness.run([&](Running& app) {
      ASSERT_TRUE(app.wait_for_startup());
      app.open(state::View::Overview);
      const std::string cost = shown(c.cost) + " \u00b7 1 unpriced left out";
      ASSERT_TRUE(app.wait_until([&] { return tile_value(app, "cost_basis") == cost; }))
          << tile_value(app, "cost_basis") << " for " << cost;
      EXPECT_EQ(tile_value(app, "realized_gl"), signed_shown(c.realized));
      EXPECT_EQ(tile_value(app, "unrealized").rfind(signed_shown(c.unrealized) + " (", 0), 0u)
          << tile_value(app, "unrealized");
      EXPECT_EQ(tile_value(app, "cash"), shown(c.cash));

      const state::AppState& s = app.state();
      s.agent.enabled.set(true);
      s.agent.cap_read_portfolio.set(true);
      ASSERT_TRUE(
          app.wait_until([&] { return fs::exists(harness.sandbox().data_dir() / "agent" / "agent.sock"); }));
      OfficialClient agent;
      ASSERT_TRUE(agent.start(app, harness.sandbox().data_dir())) << agent.failure;
      const json summary =
          served(agent.call(app, "get_portfolio", {{"include", {"summary"}}})).value("summary", json());
      ASSERT_TRUE(summary.is_object());
      EXPECT_EQ(summary.value("base_currency", ""), core::code(c.base));
      EXPECT_EQ(summary.value("unpriced_holdings", -1), 1);
      for (const auto& [field, want] :
           {std::pair{"cost_basis", c.cost}, {"unrealized_gain", c.unrealized}, {"cash", c.cash}}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(summary[field].is_string()) << summary.dump();
        // Rounded once from the exact figure, as the tile writes it.
        EXPECT_EQ(dec(summary[field].get<std::string>()), core::round_to_minor(want, c.base));
      }
      agent.finish(app);
    });
    ASSERT_TRUE(end.clean()) << end.error << " status " << end.status;
  }
}

}  // namespace
}  // namespace vek::app::testing
