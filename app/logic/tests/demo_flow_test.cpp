// The demo load from the window's action to the drain: the write gate, the refusals and
// their texts, a seeding that fails half-way, the vault pass, and what the window shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/flows/demo/demo_flow.h"
#include "app/logic/flows/demo/demo_launcher.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "data/notes_vault/disk_vault.h"

namespace vek::app::demo_flow {
namespace {

using activity::ActivityEntry;
using window::ActivityUpdate;

const std::string kLoadedPrefix = "Demo portfolio loaded: ";

// Tests change load first and then call start(), which copies it into inputs, so a change to load
// after that does not reach the action already started. The gate belongs to the fixture object, so
// a test that leaves it taken does not disturb the next one.
class DemoFlow : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    load.repo = repo;
    load.mailbox = env.mailbox;
    // Stands in for the snapshot builder. It records the arguments it was called with and puts the
    // benchmark into the snapshot it returns, so a test can follow that value as far as the
    // window's state.
    load.rebuild = [this](const std::string& benchmark, core::Currency base) {
      rebuilds.emplace_back(benchmark, base);
      std::optional<state::PortfolioSnapshot> s;
      s.emplace().benchmark_symbol = benchmark;
      // One security in two accounts and one in one: two securities, as the overview counts.
      for (const auto& [account, symbol] : {std::pair{"a", "NVDA"}, {"b", "NVDA"}, {"a", "AAPL"}}) {
        state::PositionRow& p = s->positions.emplace_back();
        p.account_id = account;
        p.symbol = p.security_id = symbol;
      }
      return s;
    };
    load.benchmark_symbol = [] { return std::string("QQQ"); };
    load.base_currency = [] { return core::Currency::EUR; };
    load.clock = clock;
    inputs.runtime = runtime->handle();
    inputs.write_gate = gate;
    // Toasts are collected outside the fixture, so any left by an earlier test are thrown away
    // here. Otherwise a test that expects exactly one toast would count them too.
    testing::drain_toasts();
  }

  // Runs one load to its end: the action queues its work and settle() lets that work finish. A
  // test that must look at the time between calls start_demo_load itself.
  void start() {
    inputs.env = load;
    demo_flow::start_demo_load(inputs);
    settle();
  }
  // Takes the posts out of the mailbox and leaves an empty list, so each call returns only what
  // arrived since the last one. A test that later drains the mailbox has to put them back.
  std::vector<window::ActivityPost> posts() { return std::exchange(box().activity_posts, {}); }
  int64_t rows(const std::string& table) { return std::stoll(lines("SELECT COUNT(*) FROM " + table).at(0)); }
  // Each entry reads like "accounts=3", so when two lists differ the failure output names the
  // table.
  std::vector<std::string> table_counts() {
    std::vector<std::string> out;
    for (const char* t :
         {"accounts", "securities", "transactions", "holdings", "quotes_live", "tags", "tag_memberships",
          "user_events", "chart_workspaces", "saved_views", "settings", "audit_log"})
      out.push_back(std::string(t) + "=" + std::to_string(rows(t)));
    return out;
  }
  // Zero in the flag means that nobody holds the gate; a successful try_take() makes it non-zero.
  bool gate_free() const { return gate->flag.load() == 0; }

  demo_flow::DemoLoadEnv load;
  demo_flow::DemoLaunchInputs inputs;
  services::WriteGateHandle gate = std::make_shared<services::WriteGate>();
  std::vector<std::pair<std::string, core::Currency>> rebuilds;
};

// The running entry, then its update.
void expect_ended(const std::vector<window::ActivityPost>& got, const std::string& text, bool failed) {
  // Keeps the indexing below in range. A fatal assertion leaves only this helper, so the calling
  // test still runs on after it.
  ASSERT_EQ(got.size(), 2u);
  const auto* entry = std::get_if<ActivityEntry>(&got[0]);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->message, "Loading the demo portfolio…");
  EXPECT_EQ(entry->state, activity::kRunning);
  EXPECT_EQ(entry->kind, activity::ActivityKind::Ui);
  const auto* update = std::get_if<ActivityUpdate>(&got[1]);
  ASSERT_NE(update, nullptr);
  // The sequence number is the only link between the two posts. The drain uses the pair to end up
  // with one finished entry instead of two.
  EXPECT_EQ(update->sequence, entry->sequence);
  EXPECT_EQ(update->message, std::optional<std::string>(text));
  EXPECT_EQ(update->outcome, failed ? activity::kFailed : activity::kSucceeded);
  EXPECT_EQ(update->status, failed ? activity::kStateFailed : activity::kFinished);
}

struct Refusal {
  const char* name;
  const char* arrange;  // SQL run first; none: a sync holds the gate
  // The cause alone. The error in the result must equal it exactly, while the activity message has
  // "Demo portfolio failed: " in front of it.
  std::string text;
};

class DemoRefusal : public DemoFlow, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DemoRefusal, NamesItsCauseWritesNothingAndFreesTheGate) {
  const Refusal& c = GetParam();
  const bool busy = c.arrange == nullptr;
  // In the busy case the test itself plays the sync: it takes the gate and never gives it back,
  // which is why the gate must still be taken at the end.
  if (busy)
    ASSERT_TRUE(gate->try_take());
  else
    exec(c.arrange);
  // One case renames the accounts table, and counting its rows would then fail in the helper
  // itself. Its expected text contains "could not read", so the counts are skipped both before and
  // after the load.
  const bool readable = c.text.find("could not read") == std::string::npos;
  const auto before = readable ? table_counts() : std::vector<std::string>{};
  start();
  expect_ended(posts(), "Demo portfolio failed: " + c.text, true);
  auto result = box().demo_result.take();
  ASSERT_TRUE(result && !result->ok());
  EXPECT_EQ(result->error().message, c.text);
  if (readable) {
    // For the trigger case this shows the rollback: the load gets as far as saving a view, is
    // aborted there, and still leaves every listed table with the count it had.
    EXPECT_EQ(table_counts(), before) << "nothing written";
  }
  EXPECT_EQ(gate_free(), !busy) << "a refused action leaves the gate to its holder";
  // A refusal ends before the snapshot is rebuilt, and the window is not told to refresh.
  EXPECT_TRUE(rebuilds.empty());
  EXPECT_FALSE(box().refresh_after_import);
}

// The four cases stop the load at different points: a taken gate, a book that already has one
// account, an insert aborted during seeding, and a table that cannot be read. The trigger case
// expects the name of the step that failed, not the trigger's own "refused". The lambda turns each
// name into a test name suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Causes, DemoRefusal,
    ::testing::Values(Refusal{"busy", nullptr, std::string(kBusyText)},
                      Refusal{"account",
                              "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) "
                              "VALUES ('acc-1', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z')",
                              std::string(kNotEmptyText)},
                      Refusal{"view",
                              "CREATE TRIGGER refuse_gainers BEFORE INSERT ON saved_views WHEN NEW.name = "
                              "'Gainers' BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                              "save view Gainers"},
                      Refusal{"unreadable", "ALTER TABLE accounts RENAME TO accounts_gone",
                              "could not read accounts: no such table: accounts"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(DemoFlow, AfterASeedingThatFailedARetryLoads) {
  exec(
      "CREATE TRIGGER refuse_gainers BEFORE INSERT ON saved_views WHEN NEW.name = 'Gainers' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  start();
  ASSERT_FALSE(box().demo_result.take()->ok());
  EXPECT_EQ(rows("accounts"), 0);
  // Only the trigger is removed; nothing else is cleaned up. The second load can succeed only if
  // the failed one left no account behind, which would be refused as a book that is not empty, and
  // also gave the gate back.
  exec("DROP TRIGGER refuse_gainers");
  posts();
  start();
  auto result = box().demo_result.take();
  ASSERT_TRUE(result && result->ok());
  EXPECT_EQ(rows("accounts"), 3);
  EXPECT_EQ(rows("saved_views"), 4);
  EXPECT_TRUE(gate_free());
}

TEST_F(DemoFlow, ASecondLoadWhileTheFirstRunsIsRefusedAndTheFirstGoesOn) {
  // Keeps the worker blocked until set_value(), so the first load is certain to be still waiting
  // when the second one is started.
  auto worker = hold();
  inputs.env = load;
  demo_flow::start_demo_load(inputs);
  demo_flow::start_demo_load(inputs);  // the first holds the gate, waiting for the worker
  auto early = posts();
  // The three posts are the first load's running entry, the second load's running entry, and the
  // update that refuses the second. The first load has no update yet, so the refusal must carry
  // the sequence of early[1], not early[0].
  ASSERT_EQ(early.size(), 3u);
  EXPECT_EQ(std::get<ActivityUpdate>(early[2]).sequence, std::get<ActivityEntry>(early[1]).sequence);
  EXPECT_EQ(std::get<ActivityUpdate>(early[2]).message, "Demo portfolio failed: " + std::string(kBusyText));
  worker.set_value();
  settle();
  auto late = posts();
  // Only the update of the first load is left to arrive, and it must close the entry posted before
  // the worker was released.
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(std::get<ActivityUpdate>(late[0]).sequence, std::get<ActivityEntry>(early[0]).sequence);
  EXPECT_TRUE(std::get<ActivityUpdate>(late[0]).message->starts_with(kLoadedPrefix));
  auto result = box().demo_result.take();
  ASSERT_TRUE(result && result->ok()) << "the success replaced the refusal not yet taken";
  EXPECT_EQ(rows("accounts"), 3);
  EXPECT_TRUE(gate_free());
}

TEST_F(DemoFlow, ALoadReachesTheWindowWithItsSummaryAndTheDrainEndsTheLoading) {
  int reconciles = 0;
  load.reconcile = [&](const std::function<void(std::optional<std::string>)>&) {
    ++reconciles;
    return false;  // no vault open
  };
  start();
  EXPECT_EQ(reconciles, 1);
  // The numbers come from different places. Accounts and notes are what the seeding writes,
  // transactions are counted in the database, and holdings come from the rebuilt snapshot: its
  // three positions NVDA, NVDA and AAPL make 2 distinct securities.
  const std::string summary =
      "3 accounts, 2 holdings, " + std::to_string(rows("transactions")) + " transactions, 7 notes.";
  auto got = posts();
  expect_ended(got, kLoadedPrefix + summary, false);
  // One rebuild, with the benchmark and the currency that the two callbacks in load supplied.
  EXPECT_EQ(rebuilds, (std::vector<std::pair<std::string, core::Currency>>{{"QQQ", core::Currency::EUR}}));
  // pending() looks without taking, so the snapshot and the notes are still there for the drain
  // below.
  EXPECT_TRUE(box().snapshot.pending());
  EXPECT_TRUE(box().notes.pending());
  EXPECT_TRUE(box().refresh_after_import);
  EXPECT_TRUE(gate_free());
  EXPECT_EQ(logged.count("demo notes vault reconcile failed"), 0u);

  // The window's side: the drain on the main thread.
  reactive::Scope scope = reactive::Scope::root().child();
  // The state is created inside a child scope, so the dispose() at the end of the test releases
  // what was made for it.
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  int refreshes = 0;
  s.shared->callbacks.price_sync.refresh_prices =
      std::make_shared<const std::function<void()>>([&] { ++refreshes; });
  // Set by hand because the action was started without any window state. It gives the drain a
  // loading flag to clear.
  s.portfolio.demo_loading.set(true);
  window::DrainContext drain;
  drain.app = s;
  drain.mailbox = env.mailbox;
  drain.clock = clock;
  // posts() emptied the mailbox above, so the two posts are put back for the drain to find.
  box().activity_posts = got;
  scope.run([&] { window::drain_ui_mailbox(drain); });
  EXPECT_FALSE(s.portfolio.demo_loading.get_untracked());
  EXPECT_TRUE(s.portfolio.demo.get_untracked());
  EXPECT_EQ(s.subject.notes.get_untracked().size(), 7u);
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "QQQ");
  EXPECT_EQ(refreshes, 1) << "the prices of the new holdings are fetched";
  const auto entries = s.status.activity.get_untracked();
  // Two posts went in, the running entry and its update, and one entry comes out with the final
  // message and outcome.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, kLoadedPrefix + summary);
  EXPECT_EQ(entries[0].outcome, activity::kSucceeded);
  const auto shown = testing::drain_toasts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Demo portfolio loaded");
  EXPECT_EQ(shown[0].body, std::optional<std::string>(summary));
  scope.dispose();
}

TEST_F(DemoFlow, AFailingVaultPassOnlyWarnsAndTheLoadSucceeds) {
  // This pass reports its error through done before it returns. Returning true says that a vault
  // was open and the pass was taken on, unlike the false of the test without a vault.
  load.reconcile = [&](const std::function<void(std::optional<std::string>)>& done) {
    EXPECT_EQ(rows("accounts"), 3) << "the pass follows the seeding";
    done(std::string("the vault is unreadable"));
    return true;
  };
  start();
  auto result = box().demo_result.take();
  // The error of the pass reaches the log only; the result handed to the window stays a success.
  ASSERT_TRUE(result && result->ok());
  EXPECT_EQ(logged.count("demo notes vault reconcile failed: the vault is unreadable"), 1u);
  EXPECT_TRUE(gate_free());
}

TEST_F(DemoFlow, AnOpenVaultGetsTheDemoNotesAsFiles) {
  auto vault = data::notes_vault::DiskVault::open(dir.path() / "notes", clock);
  ASSERT_TRUE(vault.ok()) << vault.error().fmt();
  repo->set_vault(*vault);
  // Uses the real reconcile instead of a recorder, so the notes travel from the seeded database
  // through the repository to files on disk.
  load.reconcile = [this](std::function<void(std::optional<std::string>)> done) {
    return startup::reconcile_open_vault(*repo, std::move(done));
  };
  start();
  auto result = box().demo_result.take();
  ASSERT_TRUE(result && result->ok());
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "notes"))
    if (e.path().extension() == ".md") ++files;
  // One file for each of the seven demo notes. Only files ending in .md count, so anything else
  // the vault keeps in its folder does not matter.
  EXPECT_EQ(files, 7u);
  EXPECT_EQ(logged.count("demo notes vault reconcile failed"), 0u);
}

TEST_F(DemoFlow, WithoutARuntimeTheActionOnlyLogs) {
  inputs.runtime.reset();
  inputs.env = load;
  demo_flow::start_demo_load(inputs);
  // Not even a running entry is posted. Without a runtime no update could follow, and such an
  // entry would stay running.
  EXPECT_TRUE(posts().empty());
  EXPECT_FALSE(box().demo_result.pending());
  EXPECT_EQ(logged.count("no async-runtime handle for the demo seed"), 1u);
  EXPECT_TRUE(gate_free());
}

}  // namespace
}  // namespace vek::app::demo_flow
