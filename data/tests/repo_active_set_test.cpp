// The active security set and the retention sweep over a small fixture database.

#include <gtest/gtest.h>

#include "data/repo/active_set.h"
#include "data/repo/chart_subjects.h"
#include "data/stored/values.h"
#include "log/log.h"
#include "portfolio_fixture.h"

namespace vek::data::repo {
namespace {

using namespace portfolio_testing;

// The keys every stored workspace holds, and a pane's required keys but its subjects.
const std::string kHead = "id = \"ws\"\nname = \"n\"\ntime_range = \"All\"\ninterval = \"Daily\"\n";
// These lines must follow a [[panes]] header, and kHead must come before the first one: in TOML a
// bare key belongs to the last table header above it.
const std::string kPaneKeys = "chart_type = \"Line\"\nnormalize = \"Absolute\"\nlayout = [0, 0, 1, 1]\n";

// Stores securities, holdings, tags and chart workspaces through plain SQL, so that a test can
// also hold values such as a quantity that is no number.
struct ActiveSecuritySet : PortfolioFixture {
  // The defaults give an unpinned, held stock, which is not active until a holding, tag or chart
  // makes it so. A null ticker is stored as SQL NULL, not as an empty text.
  void security(const std::string& id, const char* ticker, const std::string& name,
                const char* type = "stock", const char* kind = "held", int pinned = 0) {
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency, kind, is_pinned) "
        "VALUES (?, ?, ?, ?, 'USD', ?, ?)",
        {id, ticker ? sql::Value(ticker) : sql::Value(), name, type, kind, pinned});
  }
  // The quantity is bound as text exactly as given, blanks included. The row's id is built from
  // the security, so each security gets one holding in account A1.
  void holding(const std::string& security, const std::string& quantity) {
    exec(
        "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES (?, 'A1', ?, "
        "?, ?, "
        "'2025-01-01T00:00:00+00:00')",
        {"A1-" + security, security, quantity, R"({"amount":"0","currency":"USD"})"});
  }
  // The tag row is shared: OR IGNORE lets later calls reuse 't1' and add just their membership.
  // The entity need not exist as a security.
  void tag(const std::string& entity) {
    exec(
        "INSERT OR IGNORE INTO tags (id, name, created_at) VALUES ('t1', 'Watch', "
        "'2025-01-01T00:00:00+00:00')");
    exec(
        "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) "
        "VALUES ('t1', 'security', ?, '2025-01-01T00:00:00+00:00')",
        {entity});
  }
  // Numbers the rows ws-1, ws-2 and so on; the id inside each spec stays "ws" and plays no part in
  // the row's key.
  int workspaces = 0;
  void workspace(const std::string& spec) {
    const std::string id = "ws-" + std::to_string(++workspaces);
    exec("INSERT INTO chart_workspaces (id, name, spec, updated_at) VALUES (?, ?, ?, 0)", {id, id, spec});
  }

  // The fixture: each security is named for why it is or is not active.
  void SetUp() override {
    PortfolioFixture::SetUp();
    add_account("A1");
    // A zero quantity does not count as held, but the negative one below does: the test is for
    // non-zero, not for positive.
    security("HELD_ZERO", "HZ", "Zero Co");
    holding("HELD_ZERO", "0");
    security("HELD_NEG", "HN", "Short Co");
    holding("HELD_NEG", "-5");
    // Read as 12 despite the blanks, so it is active; "twelve" below cannot be read and counts as
    // not held, without failing the query.
    security("HELD_SPACED", "HS", "Spaced Co");
    holding("HELD_SPACED", " 12 ");
    security("HELD_BAD", "HB", "Bad Qty Co");
    holding("HELD_BAD", "twelve");
    security("PINNED", "PIN", "Pinned Co", "etf", "held", 1);
    // Pinned, held and tagged at once, to show that none of these outweighs the exclusion of cash.
    security("CASH_ALL", "CSH", "Cash Everything", "cash", "held", 1);
    holding("CASH_ALL", "100");
    tag("CASH_ALL");
    // Pinned and typed as a mutual fund, yet expected to be inactive: the exclusion reaches beyond
    // the "cash" type.
    security("MMF", "VMFXX", "Federal Fund", "mutual_fund", "held", 1);
    // For a chart_only security a pin and a holding are not enough; the next two get in by a tag
    // and by a chart.
    security("CHART_PINNED", "CP", "Chart Pinned", "stock", "chart_only", 1);
    holding("CHART_PINNED", "3");
    security("CHART_TAGGED", "CT", "Chart Tagged", "stock", "chart_only", 1);
    tag("CHART_TAGGED");
    security("CHART_CHARTED", "CC", "Chart Charted", "stock", "chart_only");
    security("US0378331005", "AAPL", "Apple");  // charted through its lower-case ticker
    security("TAGGED", "TG", "Tagged Co");
    tag("TAGGED");
    tag("GHOST");  // no securities row
    security("IDLE", "IDL", "Idle Co");

    // Writes the subjects as an array of tables, where the next workspace uses an inline array;
    // both forms must read. The Account subject adds no security.
    workspace(kHead + "[[panes]]\n" + kPaneKeys +
              "[[panes.symbols]]\nTicker = \"aapl\"\n[[panes.symbols]]\nAccount = \"A1\"\n");
    // CHART_CHARTED is the security's id, its ticker being CC, so a chart subject may name either.
    // NOPE matches no row and adds nothing.
    workspace(kHead + "[[panes]]\n" + kPaneKeys +
              "symbols = [\"Portfolio\", { Ticker = \"CHART_CHARTED\" }, { Ticker = \"NOPE\" }]\n");
    // No panes is still a well-formed workspace. Of the five stored, the two after this one are
    // those that do not read.
    workspace(kHead + "panes = []\n");
    workspace("this is not toml");
    workspace(kHead + "[[panes]]\n" + kPaneKeys);  // a pane without symbols
  }
};

TEST_F(ActiveSecuritySet, MembershipByPinHoldingTagAndChart) {
  log::Capture capture;
  auto active = list_active_security_ids(*repo);
  ASSERT_TRUE(active.ok()) << active.error().fmt();
  // Ids, not tickers: "aapl" in a chart comes back as US0378331005. GHOST is absent because its
  // tag has no securities row behind it.
  EXPECT_EQ(*active, (ActiveSet{"CHART_CHARTED", "CHART_TAGGED", "HELD_NEG", "HELD_SPACED", "PINNED",
                                "TAGGED", "US0378331005"}));
  auto records = capture.records();
  size_t warnings = 0;
  for (const auto& r : records) {
    if (r.message != "skipped unparseable chart workspace specs while computing the active set") continue;
    ++warnings;
    EXPECT_EQ(r.target, "vek_data::repo");
    EXPECT_EQ(r.fields,
              (std::vector<std::pair<std::string, std::string>>{{"unparseable", "2"}, {"total", "5"}}));
  }
  // One summary for the whole computation, not one warning for each bad spec; the good workspaces
  // still count.
  EXPECT_EQ(warnings, 1u);
}

TEST_F(ActiveSecuritySet, AKeptIdNeedsOnlyASecuritiesRow) {
  struct Case {
    std::optional<std::string> keep;
    bool cash_added;
    size_t size;
  };
  // Keeping CASH_ALL overrides the cash exclusion and gives 7 + 1 = 8. The benchmark id has no
  // securities row in this fixture, so the size stays 7.
  const Case cases[] = {{"CASH_ALL", true, 8}, {"__benchmark_SPY__", false, 7}, {std::nullopt, false, 7}};
  for (const Case& c : cases) {
    auto cn = conn();
    auto active = list_active_security_ids_on(*cn, c.keep);
    ASSERT_TRUE(active.ok());
    EXPECT_EQ(active->contains("CASH_ALL"), c.cash_added);
    EXPECT_EQ(active->size(), c.size);
  }
}

// One malformed subject rejects the whole spec instead of being passed over, and tickers come back
// in pane order.
TEST_F(ActiveSecuritySet, ChartSubjectsReadOnlyTickersOfWellFormedPanes) {
  struct Case {
    std::string spec;
    std::optional<std::vector<std::string>> tickers;  // none: does not read
  };
  const std::string pane = "[[panes]]\n" + kPaneKeys;
  const Case cases[] = {
      {kHead + "panes = []", std::vector<std::string>{}},
      {kHead + pane +
           "symbols = [\"Portfolio\", { Tag = \"t1\" }, { Watchlist = \"w\" }, { Ticker = \"SPY\" }]\n" +
           pane + "symbols = [{ Ticker = \"QQQ\" }]",
       std::vector<std::string>{"SPY", "QQQ"}},
      {kHead + pane + "symbols = [{ Ticker = 1 }]", std::nullopt},
      {kHead + pane + "symbols = [\"Everything\"]", std::nullopt},
      {kHead + pane + "symbols = [{ Ticker = \"A\", Account = \"B\" }]", std::nullopt},
      {kHead, std::nullopt},  // no panes
      {kHead + "panes = [", std::nullopt},
      // The whole workspace must read, not only its subjects.
      {kHead +
           "[[panes]]\nsymbols = [{ Ticker = \"SPY\" }]\nchart_type = \"line\"\nnormalize = \"Absolute\"\n"
           "layout = [0, 0, 1, 1]",
       std::nullopt},
      {"panes = []", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = chart_ticker_subjects(c.spec);
    EXPECT_EQ(r.ok(), c.tickers.has_value()) << c.spec;
    // Guards the dereferences when the line above has already reported a mismatch.
    if (r.ok() && c.tickers) {
      EXPECT_EQ(*r, *c.tickers) << c.spec;
    }
  }
}

TEST_F(ActiveSecuritySet, TheSweepDeletesMarketDataOfInactiveSecuritiesAndOldAuditRows) {
  for (const char* id : {"PINNED", "IDLE", "HELD_ZERO", "__benchmark_SPY__"}) {
    // The other three come from the fixture; the benchmark needs its own row, or keeping its id
    // would have no effect.
    if (std::string(id) == "__benchmark_SPY__") security(id, nullptr, "Benchmark");
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
        "(?, '2025-01-01T00:00:00+00:00', '1', '1', '1', '1', 0, 'yahoo'), "
        "(?, '2025-01-02T00:00:00+00:00', '1', '1', '1', '1', 0, 'yahoo')",
        {id, id});
    exec(
        "INSERT INTO quotes_live (security_id, ts, last, day_change, source) VALUES (?, '', '0', '0', "
        "'yahoo')",
        {id});
    exec(
        "INSERT INTO intraday_bars (security_id, interval, ts, open, high, low, close, volume, source) "
        "VALUES (?, '5m', 1, '1', '1', '1', '1', 0, 'yahoo')",
        {id});
  }
  // One day to either side of the 90-day limit, far enough that the test's own running time cannot
  // matter.
  const std::string old_time = stored::timestamp_text(core::now_utc() - std::chrono::days(91));
  const std::string recent = stored::timestamp_text(core::now_utc() - std::chrono::days(89));
  exec("DELETE FROM audit_log");
  exec("INSERT INTO audit_log (action, detail, created_at) VALUES ('sync', 'old', ?), ('sync', 'recent', ?)",
       {old_time, recent});
  const uint64_t gen = repo->price_generation();

  auto counts = prune_orphans(*repo, std::string("__benchmark_SPY__"), 90);
  ASSERT_TRUE(counts.ok()) << counts.error().fmt();
  // Prices, quotes, intraday bars, audit rows. IDLE and HELD_ZERO are the inactive ones of the
  // four: 2 x 2 daily bars, 2 quotes, 2 intraday bars, and the 91-day-old audit row.
  EXPECT_EQ(*counts, (PruneCounts{4, 2, 2, 1}));
  // One step for the whole sweep, however many securities lost bars.
  EXPECT_EQ(repo->price_generation(), gen + 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices WHERE security_id IN ('PINNED', '__benchmark_SPY__')"), 4);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices"), 4);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM securities WHERE id IN ('IDLE', 'HELD_ZERO')"), 2);  // rows stay
  auto audit = rows("SELECT action, detail, actor FROM audit_log ORDER BY id");
  ASSERT_EQ(audit.size(), 2u);
  // The sweep's own audit row comes after the surviving one and is not pruned by it.
  EXPECT_EQ(db_testing::text(audit[0], "detail"), "recent");
  EXPECT_EQ(db_testing::text(audit[1], "action"), "custom:prune_orphans");
  // The active set is 8 here: the fixture's seven and the kept benchmark.
  EXPECT_EQ(db_testing::text(audit[1], "detail"),
            "pruned 4 prices, 2 quotes, 2 intraday_bars, 1 audit rows; active_set_size=8");
  EXPECT_EQ(db_testing::text(audit[1], "actor"), "user");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM temp.sqlite_master WHERE name = 'active_security_ids'"), 0);

  // Nothing more to delete: the generation stays, and zero or negative days keep the log.
  for (int64_t days : {0, -5}) {
    exec(
        "INSERT INTO audit_log (action, detail, created_at) VALUES ('sync', 'ancient', "
        "'2000-01-01T00:00:00+00:00')");
    auto again = prune_orphans(*repo, std::nullopt, days);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->audit_rows_deleted, 0u);
  }
  // One was inserted on each turn, and both outlived their sweep.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log WHERE detail = 'ancient'"), 2);
  // Without the kept id its bars go now.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices"), 2);
  // The first turn deletes the benchmark's two bars and moves the generation once more; the second
  // finds no bars to delete and leaves it.
  EXPECT_EQ(repo->price_generation(), gen + 2);
}

TEST_F(ActiveSecuritySet, DeletingOnlyQuotesLeavesTheGenerationAlone) {
  exec(
      "INSERT INTO quotes_live (security_id, ts, last, day_change, source) VALUES ('IDLE', '', '0', '0', "
      "'yahoo')");
  const uint64_t gen = repo->price_generation();
  // Zero days switches off the pruning of the log, hence the 0 in the last count.
  auto counts = prune_orphans(*repo, std::nullopt, 0);
  ASSERT_TRUE(counts.ok());
  EXPECT_EQ(*counts, (PruneCounts{0, 1, 0, 0}));
  // The generation stands for stored bars, so readers holding price series need not read them
  // again after a quote is deleted.
  EXPECT_EQ(repo->price_generation(), gen);
}

TEST_F(ActiveSecuritySet, AFailedSweepRollsEverythingBack) {
  exec(
      "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
      "('IDLE', '2025-01-01T00:00:00+00:00', '1', '1', '1', '1', 0, 'yahoo')");
  const int64_t audits = audit_count();
  const uint64_t gen = repo->price_generation();
  // Makes the sweep's own audit insert fail, so that its deletions have to be undone with it.
  exec("CREATE TRIGGER no_audit BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  auto r = prune_orphans(*repo, std::nullopt, 90);
  ASSERT_FALSE(r.ok());
  // The database's message reaches the caller unchanged.
  EXPECT_EQ(r.error().fmt(), "audit refused");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices"), 1);
  EXPECT_EQ(audit_count(), audits);
  EXPECT_EQ(repo->price_generation(), gen);
  exec("DROP TRIGGER no_audit");
  ASSERT_TRUE(prune_orphans(*repo, std::nullopt, 90).ok());  // no temporary table left behind
  // The same bar goes once the trigger is dropped, which shows that it survived before through the
  // rollback and not because IDLE was active.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices"), 0);
}

}  // namespace
}  // namespace vek::data::repo
