// Another program's commits to vek.db reach the window: a price or a holding changed, or a
// holding deleted by a script, is read again and posted, where the window kept the figures
// stored before. Vek's own commits are left to the rebuilds their writers post.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>

#include "app/logic/pages/security/page_header.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/services/jobs/security_reads.h"
#include "app/logic/services/workers/outside_writes.h"
#include "app/logic/tests/doors_fixture.h"
#include "app/logic/window/frame/window_publish.h"
#include "data/repo/kept_answers.h"
#include "data/repo/prices.h"
#include "data/tests/book_rows.h"
#include "reactive/reactive.h"

namespace vek::app::services::snapshot {
namespace {

using core::dec;

struct OutsideWrites : DoorsFixture {
  window::MailboxHandle mailbox;
  std::shared_ptr<data::SqliteRepository> held;  // as the start holds the repository
  int rebuilds = 0;
  std::function<void()> tick;

  void SetUp() override {
    DoorsFixture::SetUp();
    namespace rows = data::book_rows;
    for (const std::string& sql :
         {rows::account("a1", "1000", "USD"), rows::security("AAPL", "USD", "Apple"),
          rows::holding("a1", "AAPL", "10", "1000", "USD"), rows::quote("AAPL", "150")})
      exec(sql);
    held = std::shared_ptr<data::SqliteRepository>(repo.get(), [](auto*) {});
    tick = outside_writes_follower(OutsideWritesInputs{.repo = held,
                                                       .rebuild =
                                                           [this](const std::string&, core::Currency base) {
                                                             ++rebuilds;
                                                             return std::optional(window(base));
                                                           },
                                                       .benchmark_symbol = nullptr,
                                                       .base_currency = nullptr,
                                                       .mailbox = mailbox});
    tick();  // the first look only notes the file
  }

  // Written as another program writes: through a connection of its own that Vek did not open.
  void write_elsewhere(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.file("vek.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  std::optional<state::PortfolioSnapshot> posted() {
    std::lock_guard lock(mailbox.ui->mu);
    return mailbox.ui->value.snapshot.take();
  }
};

TEST_F(OutsideWrites, AnotherProgramsCommitIsReadAgainAndPosted) {
  struct Case {
    const char* what;
    std::string sql;
    core::Decimal value;  // the portfolio's after it: the 1,000 of cash and the shares
  };
  const Case cases[] = {
      {"a price changed", "UPDATE quotes_live SET last = '200' WHERE security_id = 'AAPL'", dec("3000")},
      {"a holding changed", "UPDATE holdings SET quantity = '20' WHERE id = 'a1-AAPL'", dec("5000")},
      {"a holding deleted", "DELETE FROM holdings WHERE id = 'a1-AAPL'", dec("1000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_elsewhere(c.sql);
    tick();
    auto snapshot = posted();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->totals.value, c.value);
  }
}

// A trade a script adds moves the ledger account's holding as a trade Vek stores does, where
// the cash moved and the shares stayed as they were.
TEST_F(OutsideWrites, AnotherProgramsTradesMoveTheLedgerAccountsHoldings) {
  namespace rows = data::book_rows;
  const auto quantity = [](const state::PortfolioSnapshot& s) {
    for (const state::PositionRow& p : s.positions)
      if (p.security_id == "AAPL") return p.quantity;
    return core::Decimal{};
  };
  write_elsewhere(rows::trade("t1", "a1", "AAPL", "buy", "2025-01-02", "10", "1000", "USD") + ";" +
                  rows::trade("t2", "a1", "AAPL", "buy", "2025-02-03", "5", "750", "USD"));
  tick();
  auto snapshot = posted();
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(quantity(*snapshot), dec("15"));
  EXPECT_EQ(snapshot->totals.cost_basis, dec("1750"));

  // A trade deleted names no account any more: every account follows its ledger.
  write_elsewhere("DELETE FROM transactions WHERE id = 't2'");
  tick();
  snapshot = posted();
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(quantity(*snapshot), dec("10"));
  EXPECT_EQ(snapshot->totals.cost_basis, dec("1000"));
  // The follow is Vek's own write: the next look rebuilds nothing.
  const int before = rebuilds;
  tick();
  EXPECT_EQ(rebuilds, before);
}

// The holdings follow only the transactions written after the start: another program's commit
// that leaves the ledger alone moves no holding, where the first one after the start had every
// account whose transactions ever changed follow its ledger.
TEST_F(OutsideWrites, AScriptsCommitThatLeavesTheLedgerAloneMovesNoHolding) {
  namespace rows = data::book_rows;
  // Stored before this start: the holding stands apart from the row, as its own write left it.
  exec(rows::trade("t1", "a1", "AAPL", "buy", "2025-01-02", "3", "300", "USD"));
  tick = outside_writes_follower(OutsideWritesInputs{
      .repo = held,
      .rebuild = [this](const std::string&, core::Currency base) { return std::optional(window(base)); },
      .benchmark_symbol = nullptr,
      .base_currency = nullptr,
      .mailbox = mailbox});
  tick();
  write_elsewhere("INSERT OR REPLACE INTO settings (key, value) VALUES ('ui.theme', 'dark')");
  tick();
  const auto stored = query("SELECT quantity FROM holdings WHERE id = 'a1-AAPL'");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(*stored.front().get<std::string>("quantity"), "10");
}

TEST_F(OutsideWrites, NoCommitOrOnlyVeksOwnRebuildsNothing) {
  tick();
  exec("UPDATE quotes_live SET last = '200' WHERE security_id = 'AAPL'");
  tick();
  EXPECT_EQ(rebuilds, 0);
  EXPECT_FALSE(posted().has_value());
  // Vek's own commit does not hide another program's made after it.
  write_elsewhere("UPDATE quotes_live SET last = '300' WHERE security_id = 'AAPL'");
  tick();
  auto snapshot = posted();
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->totals.value, dec("4000"));

  // Once the start lets the repository go (the quit), the file is left alone.
  held.reset();
  write_elsewhere("UPDATE quotes_live SET last = '400' WHERE security_id = 'AAPL'");
  const int before = rebuilds;
  tick();
  EXPECT_EQ(rebuilds, before);
  EXPECT_FALSE(posted().has_value());
}

// The follower with the window's state in a scope of its own, and the window's drain.
struct OutsideWritesOnTheWindow : OutsideWrites {
  reactive::Scope scope;

  void TearDown() override {
    scope.dispose();
    OutsideWrites::TearDown();
  }

  // What the window's drain runs on its thread.
  void drain() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mailbox.ui->mu);
      work = std::exchange(mailbox.ui->value.finished_work, {});
    }
    for (auto& apply : work) apply();
  }
};

// A script that changes the agent's switches is obeyed by the running window and its agent
// server, where both kept the switches read at start until a restart.
struct OutsideAgentSwitches : OutsideWritesOnTheWindow {
  state::AgentState agent;
  std::shared_ptr<OwnSettingWrites> own = std::make_shared<OwnSettingWrites>();

  void SetUp() override {
    OutsideWritesOnTheWindow::SetUp();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      agent.enabled = reactive::create_signal(true);
      agent.cap_read_portfolio = reactive::create_signal(true);
      agent.cap_research = reactive::create_signal(true);
      agent.cap_notes = reactive::create_signal(true);
      agent.cap_tags = reactive::create_signal(false);
      agent.cap_app = reactive::create_signal(false);
    });
    for (const char* key : {"enabled", "cap.read_portfolio", "cap.research", "cap.notes"})
      exec(std::string("INSERT OR REPLACE INTO settings(key, value) VALUES ('agent.") + key + "', 'true')");
    for (const char* key : {"cap.tags", "cap.app"})
      exec(std::string("INSERT OR REPLACE INTO settings(key, value) VALUES ('agent.") + key + "', 'false')");
    tick = outside_writes_follower(OutsideWritesInputs{.repo = held,
                                                       .rebuild = {},
                                                       .benchmark_symbol = nullptr,
                                                       .base_currency = nullptr,
                                                       .mailbox = mailbox,
                                                       .agent = agent,
                                                       .own_agent_writes = own});
    tick();
  }
};

TEST_F(OutsideAgentSwitches, AScriptsSwitchesReachTheWindowAndTheServer) {
  using agent::Capability;
  write_elsewhere(
      "UPDATE settings SET value = 'false' WHERE key = 'agent.cap.notes';"
      "UPDATE settings SET value = 'true' WHERE key IN ('agent.cap.tags', 'agent.cap.app')");
  tick();
  drain();
  EXPECT_TRUE(agent.enabled.get_untracked());
  EXPECT_FALSE(agent.cap_notes.get_untracked());
  EXPECT_TRUE(agent.cap_tags.get_untracked());
  EXPECT_TRUE(agent.cap_app.get_untracked());
  // What the window publishes to the server's capability gate.
  const agent::CapabilitySet published = window::published_capabilities(agent);
  EXPECT_FALSE(published.has(Capability::Notes));
  EXPECT_TRUE(published.has(Capability::Tags));
  EXPECT_TRUE(published.has(Capability::App));

  // Access taken away; a capability row deleted reads off, as it does at start.
  write_elsewhere(
      "UPDATE settings SET value = 'false' WHERE key = 'agent.enabled';"
      "DELETE FROM settings WHERE key = 'agent.cap.tags'");
  tick();
  drain();
  EXPECT_FALSE(agent.enabled.get_untracked());
  EXPECT_FALSE(agent.cap_tags.get_untracked());
  EXPECT_TRUE(agent.cap_read_portfolio.get_untracked());
}

// The real window found the script's switch missed whenever Vek committed in the same few
// seconds (its quote cycle, an audit row): what moved in the file is followed whoever else
// wrote, and what did not move leaves the window's switch as the person set it.
TEST_F(OutsideAgentSwitches, WhatMovedInTheFileIsFollowedAndNothingElse) {
  write_elsewhere("UPDATE settings SET value = 'false' WHERE key = 'agent.cap.notes'");
  exec("UPDATE quotes_live SET last = '160' WHERE security_id = 'AAPL'");  // Vek's own, at once
  tick();
  drain();
  EXPECT_FALSE(agent.cap_notes.get_untracked());

  // The person's clicks, on then off at once: the first write lands while the second is on
  // its way, and the window keeps the last click.
  auto first = own->enter("agent.cap.tags");
  auto second = own->enter("agent.cap.tags");
  agent.cap_tags.set(false);
  exec("UPDATE settings SET value = 'true' WHERE key = 'agent.cap.tags'");
  first.reset();
  tick();
  drain();
  EXPECT_FALSE(agent.cap_tags.get_untracked());
  exec("UPDATE settings SET value = 'false' WHERE key = 'agent.cap.tags'");
  second.reset();
  tick();
  drain();
  EXPECT_FALSE(agent.cap_tags.get_untracked());
  // No capability stored at all: the first grant stores the defaults, the switches stay.
  write_elsewhere("DELETE FROM settings WHERE key LIKE 'agent.cap.%'");
  tick();
  drain();
  EXPECT_TRUE(agent.cap_read_portfolio.get_untracked());
  EXPECT_FALSE(agent.cap_notes.get_untracked());
}

// The open security page after another program's price write: its price came from the quote
// and bars read when it opened while its position's value followed the new quote. One drain
// now gives both from the stored prices.
struct OutsidePriceOnOpenPage : OutsideWritesOnTheWindow {
  reactive::Signal<std::shared_ptr<const state::SecurityResearch>> research;

  void SetUp() override {
    OutsideWritesOnTheWindow::SetUp();
    exec(
        "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
        "('AAPL', '2026-06-26T21:00:00Z', '140', '140', '140', '140', 0, 'yahoo'), "
        "('AAPL', '2026-06-29T21:00:00Z', '150', '150', '150', '150', 0, 'yahoo')");
    // The page as its open read it.
    state::SecurityResearch opened;
    opened.symbol = "AAPL";
    core::CompanyOverview overview;
    overview.symbol = "AAPL";
    overview.name = "Apple";
    opened.overview = std::move(overview);
    opened.prices = read_price_history(*repo, "AAPL");
    opened.quote = read_live_quote(*repo, "AAPL");
    scope = reactive::Scope::root().child();
    scope.run([&] {
      research = reactive::create_signal(std::make_shared<const state::SecurityResearch>(std::move(opened)));
    });
    {
      std::lock_guard lock(mailbox.ui->mu);
      mailbox.ui->value.research_asked = "AAPL";
    }
    tick = outside_writes_follower(OutsideWritesInputs{
        .repo = held,
        .rebuild = [this](const std::string&, core::Currency base) { return std::optional(window(base)); },
        .benchmark_symbol = nullptr,
        .base_currency = nullptr,
        .mailbox = mailbox,
        .research = research});
    tick();
  }
  // The header's price and the strip's value, as the page derives them.
  std::pair<std::string, core::Decimal> page(const state::PortfolioSnapshot& snapshot) {
    const security::SecurityRef ref{"AAPL", "Apple", std::nullopt};
    const auto header = security::header_snapshot(ref, research.get_untracked().get(), snapshot.positions, {},
                                                  core::Currency::USD, false);
    core::Decimal value;
    for (const state::PositionRow& row : header.held_rows) value = value + row.value;
    return {security::header_price_text(header), value};
  }
};

TEST_F(OutsidePriceOnOpenPage, ThePriceAndTheValueShownComeFromOneReading) {
  struct Case {
    const char* what;
    std::string sql;
    std::string price;
    core::Decimal value;  // the 10 shares'
    size_t bars;
  };
  const Case cases[] = {
      {"the quote moved", "UPDATE quotes_live SET last = '200', ts = '2026-06-30T20:00:00Z'", "$200.00",
       dec("2000"), 2},
      {"the last day's bar written again and a later one added",
       "UPDATE prices SET close = '195' WHERE ts = '2026-06-29T21:00:00Z';"
       "INSERT INTO prices (security_id, ts, open, high, low, close, volume, source) VALUES "
       "('AAPL', '2026-06-30T21:00:00Z', '210', '210', '210', '210', 0, 'yahoo')",
       "$210.00", dec("2100"), 3},
  };
  std::optional<state::PortfolioSnapshot> shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_elsewhere(c.sql);
    tick();
    // A build that changes nothing the window shows is not posted.
    if (auto snapshot = posted()) shown = std::move(snapshot);
    ASSERT_TRUE(shown.has_value());
    drain();
    const auto [price, value] = page(*shown);
    EXPECT_EQ(price, c.price);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(research.get_untracked()->prices.size(), c.bars);
  }
  // The page left (or another security shown): nothing is put back.
  research.set(nullptr);
  write_elsewhere("UPDATE quotes_live SET last = '220'");
  tick();
  drain();
  EXPECT_EQ(research.get_untracked(), nullptr);
}

// A commit that leaves the page's prices alone (another program's setting, Vek's own note or
// kept answer) reads no bars and hands the window nothing, where each move of the file read
// the page's quote and history again and put a comparison of them on the window's thread.
// A price write after them is still followed.
TEST_F(OutsidePriceOnOpenPage, ACommitThatLeavesThePricesAloneReadsNoneOfThem) {
  namespace rows = data::book_rows;
  exec(rows::security("MSFT", "USD", "Microsoft"));
  write_elsewhere("UPDATE quotes_live SET last = '160', ts = '2026-06-30T20:00:00Z'");
  tick();
  drain();  // the page follows those writes: its prices are read at their counts
  // The window's and the agent's own lists of bars since, as a rebuild and a call ask for them.
  const core::SecurityId msft[] = {core::SecurityId("MSFT")};
  const core::SecurityId both[] = {core::SecurityId("AAPL"), core::SecurityId("MSFT")};
  ASSERT_TRUE(data::repo::load_price_series(*repo, msft, kPriceHistoryLimit).ok());
  ASSERT_TRUE(data::repo::load_price_series(*repo, both, 1).ok());
  struct Write {
    const char* what;
    std::function<void()> write;
    bool rebuilds;  // another program's: the snapshot's rebuild reads bars of its own
  };
  const Write unrelated[] = {
      {"another program's setting",
       [&] { write_elsewhere("INSERT OR REPLACE INTO settings (key, value) VALUES ('ui.theme', 'dark')"); },
       true},
      {"Vek's own setting",
       [&] { exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('ui.density', 'compact')"); }, false},
      {"Vek's own kept answer",
       [&] { ASSERT_TRUE(data::repo::store_kept_answer(*repo, "probe", "1", {1}).ok()); }, false},
  };
  for (const Write& w : unrelated) {
    SCOPED_TRACE(w.what);
    const uint64_t series = repo->read_cache().reads().series;
    w.write();
    tick();
    if (!w.rebuilds) {
      EXPECT_EQ(repo->read_cache().reads().series, series);
    }
    std::lock_guard lock(mailbox.ui->mu);
    EXPECT_TRUE(mailbox.ui->value.finished_work.empty());
  }
  write_elsewhere("UPDATE quotes_live SET last = '170'");
  tick();
  drain();
  ASSERT_TRUE(research.get_untracked()->quote.has_value());
  EXPECT_EQ(research.get_untracked()->quote->last, dec("170"));
}

TEST(CommittedElsewhere, TellsAnotherProgramsCommitFromVeksOwn) {
  using V = data::repo::ReadCache::Version;
  struct Case {
    const char* what;
    FileLook before, now;
    bool elsewhere;
  };
  const Case cases[] = {
      {"nothing moved", {V{1, 5}, 3}, {V{1, 5}, 3}, false},
      {"the version moved alone", {V{1, 5}, 3}, {V{1, 6}, 3}, true},
      {"Vek committed", {V{1, 5}, 3}, {V{1, 6}, 4}, false},
      {"another file at the path", {V{1, 5}, 3}, {V{2, 1}, 4}, true},
      {"the file unreadable", {V{1, 5}, 3}, {std::nullopt, 3}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(committed_elsewhere(c.before, c.now), c.elsewhere) << c.what;
}

}  // namespace
}  // namespace vek::app::services::snapshot
