/*
 * Runs the whole start sequence against a fixture database, a manual clock and a mailbox whose
 * waker writes down what each wake finds. A test fills a StartupInputs, replaces the callbacks it
 * cares about, calls run() and then compares results such as the recorded wakes, the settings, the
 * audit rows, the history queue and the toasts. The background sweep and the notes slots outlive a
 * single run, so the fixture ends or clears them between tests. The manual clock moves only when a
 * test advances it, which makes the elapsed milliseconds exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/pages/settings/accounts.h"
#include "app/logic/services/jobs/kept_writes.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/startup/tasks/sequence.h"
#include "app/logic/tests/toast_fixture.h"
#include "data/age/age.h"
#include "data/notes_vault/disk_vault.h"
#include "data/private_file.h"
#include "data/search/index.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"

namespace vek::app::startup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Phase = state::StartupState::Phase;

// Takes what each wake finds pending, as the window's drain would: the order of the
// posts shows up as the order of the entries.
class RecordingWaker final : public platform::UiWaker {
 public:
  explicit RecordingWaker(std::shared_ptr<window::Locked<window::UiMailbox>> box) : box_(std::move(box)) {}
  void wake() override {
    // Whatever was posted before this call is taken out under the mailbox's lock, so a post shows
    // up in one entry only. The order of words inside an entry comes from the checks below, not
    // from the order of posting; only the order of the entries says what came first.
    std::lock_guard lock(box_->mu);
    window::UiMailbox& m = box_->value;
    std::string seen;
    if (m.snapshot.take()) seen += "snapshot ";
    for (auto& id : std::exchange(m.history_unavailable_add, {})) seen += "unavailable:" + id + " ";
    for (auto& [id, at] : std::exchange(m.history_start_updates, {}))
      seen += "start:" + id + "@" + core::format_rfc3339_z(at) + " ";
    if (auto s = m.startup_state.take()) {
      // Indexed by the value of Phase, so the names have to follow the enumerators' order, and a
      // new phase needs a name here.
      static const char* names[] = {"not-reported", "data-loaded", "complete", "failed"};
      seen += std::string("state:") + names[static_cast<int>(s->phase)] +
              (s->error.empty() ? "" : "(" + s->error + ")") + " ";
    }
    for (auto& e : std::exchange(m.activity, {})) seen += "activity:" + e.message + " ";
    if (auto ms = m.startup_ms.take()) seen += "ms:" + std::to_string(*ms) + " ";
    if (m.notes.take()) seen += "notes ";
    // Drops the trailing space. A wake that finds none of these posts is still recorded, as an
    // empty string.
    if (!seen.empty()) seen.pop_back();
    std::lock_guard l(mu_);
    wakes_.push_back(seen);
  }
  std::vector<std::string> wakes() {
    std::lock_guard l(mu_);
    return wakes_;
  }

 private:
  std::shared_ptr<window::Locked<window::UiMailbox>> box_;
  std::mutex mu_;
  std::vector<std::string> wakes_;
};

// Holds what several runs in one test share: the queue, the sweep flag, the mailbox and the clock
// stay the same from one inputs() to the next, while the generation counter and the ready notifier
// are new each time.
struct SequenceTest : data::store_testing::StoreFixture {
  data::testing::TempDir folders;
  // Starts at day 20500 after the epoch, a fixed instant, so stored times can be compared as exact
  // text.
  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(std::chrono::system_clock::time_point{} + 24h * 20500);
  std::unique_ptr<data::Runtime> runtime;
  std::shared_ptr<data::SqliteRepository> shared;
  std::shared_ptr<RecordingWaker> waker;
  window::MailboxHandle mailbox;
  std::shared_ptr<services::HistoryQueue> queue = std::make_shared<services::HistoryQueue>();
  std::shared_ptr<std::atomic<bool>> sweep_flag = std::make_shared<std::atomic<bool>>(false);
  std::atomic<int> sweep_clients{0};
  int connection_loads = 0;

  void SetUp() override {
    StoreFixture::SetUp();
    auto rt = data::Runtime::create({2, clock, nullptr});
    ASSERT_TRUE(rt);
    runtime = std::move(*rt);
    // The deleter does nothing because the fixture still owns the repository; this pointer only
    // gives the start the shared_ptr it asks for.
    shared = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    waker = std::make_shared<RecordingWaker>(mailbox.ui);
    mailbox.waker = waker;
    clear_notes_slots();
    app::testing::drain_toasts();
  }
  void TearDown() override {
    clear_notes_slots();
    // A sweep still queued at shutdown would keep the runtime alive through its handle.
    if (sweep_flag->load()) {
      EXPECT_TRUE(clock->wait_for_sleepers(1));
    }
    // The order counts: the sweep must be asleep, then the runtime stopped, then the clock moved.
    // Advancing first would wake the sweep into another pass, since 48 hours is past its one-day
    // wait.
    runtime->shutdown();
    clock->advance(48h);  // the sweep's next wake-up finds the runtime stopped and ends
  }

  // Runs what the start posted for the window's turn, as the drain does, and takes the toasts.
  std::vector<toast::Toast> window_work_toasts() {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mailbox.ui->mu);
      // The work is moved out and the lock released before any of it runs, so a piece of work may
      // post to the mailbox again.
      work = std::exchange(mailbox.ui->value.finished_work, {});
    }
    for (auto& f : work) f();
    return app::testing::drain_toasts();
  }

  StartupInputs inputs() {
    StartupInputs in;
    // Set 1234 ms before the clock's now, which is why the tests expect exactly 1234 unless one of
    // them changes the start.
    in.start = clock->now() - 1234ms;
    in.runtime = runtime->handle();
    in.repo = shared;
    in.mailbox = mailbox;
    in.rebuild_snapshot = [](const data::SqliteRepository&, core::Currency) {
      state::PortfolioSnapshot s;
      state::PositionRow row;
      row.security_id = "HELD";
      // The same security twice, as if held in two accounts: the backfill still has to ask for it
      // once.
      s.positions = {row, row};
      return SnapshotBuilt(std::move(s));
    };
    in.base_currency = [] { return core::Currency::USD; };
    in.load_connections = [this](const data::SqliteRepository&) { ++connection_loads; };
    in.history_queue = queue;
    in.history_generation = std::make_shared<std::atomic<uint64_t>>(1);
    in.ready = std::make_shared<ReadyNotifier>();
    in.overview_clients = [this]() -> std::optional<OverviewFetch> {
      ++sweep_clients;
      return std::nullopt;
    };
    // Shared between runs, so a second run finds the sweep already started.
    in.sweep_started = sweep_flag;
    return in;
  }
  // One held security and one that is only pinned, both marked unavailable. A run should clear
  // HELD's marker and keep AWAY's, and AWAY's history start of -1 should reach the window as
  // 1969-12-31T23:59:59Z.
  void portfolio() {
    add_security("HELD", "HELD");
    add_security("AWAY", "AWAY");
    exec(
        "INSERT INTO quotes_live (security_id, ts, last, day_change, source, last_unavailable_at, "
        "history_start_ts) "
        "VALUES ('HELD', 'x', '1', '0', 'yahoo', 5, NULL), ('AWAY', 'x', '1', '0', 'yahoo', 5, -1)");
    exec("UPDATE securities SET is_pinned = 1 WHERE id = 'AWAY'");
  }
};

TEST_F(SequenceTest, PostsReachTheMailboxInOrderAndTheRunIsRecorded) {
  portfolio();
  const fs::path root = fs::canonical(folders.path()) / "vault";
  auto vault = data::notes_vault::DiskVault::open(root);
  ASSERT_TRUE(vault);
  shared->set_vault(*vault);
  StartupInputs in = inputs();
  auto ready = in.ready;
  // What runs after the first snapshot (the next seal's key) comes once the window has it.
  std::vector<std::string> order;
  in.after_first_snapshot = [&] {
    // The number of wakes sent so far is the evidence: 1 means that the wake with the snapshot had
    // gone out before this callback ran.
    order.push_back("after, having sent " + std::to_string(waker->wakes().size()));
  };
  // The init-capture copies the old callback before the assignment replaces it, so the wrapper
  // calls the fixture's version and not itself.
  in.rebuild_snapshot = [&order, rebuild = in.rebuild_snapshot](const data::SqliteRepository& repo,
                                                                core::Currency base) {
    order.push_back("snapshot");
    return rebuild(repo, base);
  };
  log::Capture logs;
  run(std::move(in));
  EXPECT_EQ(order, (std::vector<std::string>{"snapshot", "after, having sent 1"}));

  // Snapshot, markers, history start and state share one wake, so the window can take them in a
  // single drain. HELD is not among the unavailable ids, because its marker was cleared first.
  EXPECT_EQ(waker->wakes(), (std::vector<std::string>{
                                "snapshot unavailable:AWAY start:AWAY@1969-12-31T23:59:59Z state:complete",
                                "",  // the connections
                                "ms:1234",
                            }));
  EXPECT_EQ(connection_loads, 1);
  EXPECT_TRUE(ready->wait_for(0ms));
  EXPECT_EQ(lines("SELECT security_id FROM quotes_live WHERE last_unavailable_at IS NOT NULL"),
            (std::vector<std::string>{"AWAY"}));
  const auto sent = queue->take_waiting_or_idle();
  // Held securities go first: HELD appears once although the snapshot lists it twice, then AWAY,
  // which qualifies by being pinned.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].security_id, "HELD");
  EXPECT_EQ(sent[1].security_id, "AWAY");
  EXPECT_TRUE(vault_watcher_running());
  // Waiting for the sleeper also means that the sweep's pass is over, so the count on the next
  // line cannot be read too early.
  ASSERT_TRUE(clock->wait_for_sleepers(1));  // the sweep ran and waits a day
  EXPECT_EQ(sweep_clients.load(), 1);

  const std::string at = core::format_rfc3339_offset(core::Instant{24h * 20500});
  EXPECT_EQ(lines("SELECT key, value FROM settings WHERE key LIKE 'startup.%' ORDER BY key"),
            (std::vector<std::string>{"startup.last_at|" + at, "startup.last_elapsed_ms|1234"}));
  EXPECT_EQ(audit(), (std::vector<std::string>{"custom:app.startup|startup ready in 1234 ms|user"}));
  EXPECT_EQ(logs.count("deferred startup complete in 1234 ms"), 1u);
}

// The vault's pass goes after the first snapshot, not before it: here another writer holds
// the database until the snapshot's build begins, so the pass can store the file it takes
// in only then. The notes it took in reach the window after the snapshot.
TEST_F(SequenceTest, TheVaultsPassRunsAfterTheFirstSnapshotAndItsNotesFollowIt) {
  portfolio();
  const fs::path root = fs::canonical(folders.path()) / "vault";
  auto vault = data::notes_vault::DiskVault::open(root);
  ASSERT_TRUE(vault);
  shared->set_vault(*vault);
  data::testing::write_bytes(root / "Written elsewhere.md", "A note from another editor\n");
  auto writer = repo->connection();
  ASSERT_TRUE(writer.ok());
  // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, while other
  // connections can still read. The start can therefore load the portfolio but not store a note.
  ASSERT_TRUE((*writer)->execute("BEGIN IMMEDIATE").ok());
  StartupInputs in = inputs();
  in.rebuild_snapshot = [&, rebuild = in.rebuild_snapshot](const data::SqliteRepository& r,
                                                           core::Currency base) {
    EXPECT_TRUE((*writer)->execute("COMMIT").ok());
    return rebuild(r, base);
  };
  run(std::move(in));
  EXPECT_EQ(lines("SELECT body FROM user_events"),
            (std::vector<std::string>{"A note from another editor\n"}));
  const auto wakes = waker->wakes();
  // Matches the beginning of an entry, so "notes" is found only in a wake that carried no snapshot
  // or other post ahead of it.
  const auto first = [&](std::string_view lead) {
    return std::find_if(wakes.begin(), wakes.end(),
                        [&](const std::string& w) { return w.starts_with(lead); });
  };
  ASSERT_NE(first("snapshot"), wakes.end());
  ASSERT_NE(first("notes"), wakes.end()) << "the notes the pass took in";
  EXPECT_LT(first("snapshot"), first("notes"));
}

// What follows the first snapshot (the history requests, the brokerage connections, the
// readiness that starts the background loop) waits until the window has drained twice: the
// drain that took the snapshot, then one after the turn that built what it showed. A window
// that never drains holds it no longer than the bound.
TEST_F(SequenceTest, WhatFollowsTheFirstSnapshotWaitsForTheWindowToEndTheTurnThatShowedIt) {
  portfolio();
  struct Case {
    const char* name;
    bool drains;
    std::chrono::milliseconds bound;
  };
  // With a bound of one hour, the draining window can only get through by its drains, not by the
  // wait running out. With 200 ms, the window that never drains shows that the wait does run out
  // and the start goes on.
  for (const Case& c : {Case{"a window that drains", true, std::chrono::hours(1)},
                        Case{"a window that never drains", false, std::chrono::milliseconds(200)}}) {
    SCOPED_TRACE(c.name);
    clear_notes_slots();
    std::vector<std::string> seen;
    StartupInputs in = inputs();
    in.window_turn_wait = c.bound;
    auto ready = in.ready;
    // The window's side: what each drain finds sent so far, then its finished work.
    std::atomic<bool> stop{false};
    // Plays the window on a thread of its own, because run() waits for the drains and would
    // otherwise hold up the only thread that could make them.
    std::thread window([&] {
      while (!stop.load()) {
        std::vector<std::function<void()>> work;
        {
          std::lock_guard lock(mailbox.ui->mu);
          work = std::exchange(mailbox.ui->value.finished_work, {});
        }
        for (auto& f : work) {
          seen.push_back("drain: " + std::to_string(queue->waiting()) + " queued, " +
                         std::to_string(connection_loads) + " connection loads");
          // Work that is not called is dropped, not put back, so the window that never drains sees
          // one piece. Calling it lets the start post the next one, hence two.
          if (c.drains) f();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    connection_loads = 0;
    run(std::move(in));
    stop.store(true);
    // `seen` is written by the window's thread without a lock, so it is read only after the join.
    window.join();
    EXPECT_EQ(seen, (std::vector<std::string>(c.drains ? 2 : 1, "drain: 0 queued, 0 connection loads")));
    EXPECT_EQ(queue->take_waiting_or_idle().size(), 2u);
    EXPECT_EQ(connection_loads, 1);
    EXPECT_TRUE(ready->wait_for(0ms));
  }
}

// Positions the last quit kept under another program's hold are stored before the first
// snapshot is built, so the window shows them at once, and the start says so until dismissed;
// the file is gone after, so a second start stores nothing.
TEST_F(SequenceTest, TypedWorkTheLastQuitKeptIsStoredBeforeTheFirstSnapshotAndTold) {
  portfolio();
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking, display_name) "
      "VALUES ('snap', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z', 'snapshot', 'Dated')");
  jobs::KeptWrite typed;
  typed.kind = jobs::KeptKind::Positions;
  typed.account_id = core::AccountId("snap");
  data::repo::HoldingSnapshot row;
  row.account_id = typed.account_id;
  row.security_id = core::SecurityId("HELD");
  row.as_of = std::chrono::year{2026} / 3 / 2;
  row.quantity = core::Decimal(3);
  row.cost_basis = core::Decimal(300);
  row.source = "manual";
  typed.rows = {row};
  // `before` records what the store holds for the account at the time of typing. Nothing edits the
  // account between here and the start, so the start finds the same state and stores the work.
  typed.before = jobs::kept_over(*shared, jobs::KeptKind::Positions, typed.account_id).value();
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking, display_name) "
      "VALUES ('named', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z', 'ledger', 'Old name')");
  jobs::KeptWrite renamed;
  renamed.kind = jobs::KeptKind::AccountDisplay;
  renamed.account_id = core::AccountId("named");
  renamed.display_name = "New name";
  renamed.before = jobs::kept_over(*shared, jobs::KeptKind::AccountDisplay, renamed.account_id).value();
  {
    // Stands for the last session: this object writes the file and is gone before the start makes
    // its own from the same folder.
    jobs::KeptWrites kept(folders.path());
    kept.keep(typed);
    kept.keep(renamed);
  }

  StartupInputs in = inputs();
  // Made where the window is made; opened (with a passphrase, a scrypt) only on the start's worker.
  std::vector<std::thread::id> opened_on;
  jobs::KeptSealing counted;
  counted.open = [&](std::span<const uint8_t> file) -> std::optional<std::string> {
    opened_on.push_back(std::this_thread::get_id());
    return std::string(reinterpret_cast<const char*>(file.data()), file.size());
  };
  counted.seal = [](std::string_view text) -> std::optional<std::vector<uint8_t>> {
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  in.kept_writes = std::make_shared<jobs::KeptWrites>(folders.path(), counted);
  EXPECT_TRUE(opened_on.empty()) << "opened where it was made";
  std::vector<std::string> at_snapshot;
  in.rebuild_snapshot = [&, rebuild = in.rebuild_snapshot](const data::SqliteRepository& r,
                                                           core::Currency base) {
    // Read at the moment the snapshot is built, so "HELD 3" here proves that the typed position
    // was already in the table.
    at_snapshot = lines("SELECT security_id || ' ' || quantity FROM holding_snapshots");
    return rebuild(r, base);
  };
  std::thread worker([&] { run(std::move(in)); });
  // Taken before the join, since a joined thread gives back an empty id.
  const std::thread::id worker_id = worker.get_id();
  worker.join();
  EXPECT_EQ(opened_on, std::vector<std::thread::id>{worker_id});
  EXPECT_EQ(at_snapshot, std::vector<std::string>{"HELD 3"});
  const auto shown = window_work_toasts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Info);
  EXPECT_EQ(shown[0].title, jobs::kKeptWritesTitle);
  // The notice uses the account's name from before the rename, so it tells which account was
  // changed, while the table checked below already has the new name.
  EXPECT_EQ(shown[0].body,
            std::optional<std::string>("The positions typed for \u201cDated\u201d (HELD 3 as of Mar 2, "
                                       "2026) are stored now. The display name typed for \u201cOld "
                                       "name\u201d (\u201cNew name\u201d) is stored now."));
  EXPECT_EQ(lines("SELECT display_name FROM accounts WHERE id = 'named'"),
            std::vector<std::string>{"New name"});
  EXPECT_FALSE(fs::exists(folders.path() / jobs::kKeptWritesFile));
  EXPECT_TRUE(jobs::KeptWrites(folders.path()).left_over().empty());
}

// The notice names each account as Settings and the Accounts page title it, where the work
// was typed: alike accounts told apart, a long brokerage name in its short form.
TEST_F(SequenceTest, TheKeptWritesNoticeNamesAccountsAsSettingsTitlesThem) {
  portfolio();
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking, display_name, "
      "nickname) VALUES "
      "('first', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z', 'snapshot', 'Dated', NULL), "
      "('second', 'Bank', 'brokerage', 'manual', '2026-02-01T00:00:00Z', 'snapshot', 'Dated', NULL), "
      "('long', 'Alpha Securities', 'brokerage', 'manual', '2026-03-01T00:00:00Z', 'snapshot', NULL, "
      "'Alpha Securities Roth IRA - ****5678')");
  {
    jobs::KeptWrites kept(folders.path());
    // Nothing is typed for `first`; it is there so that `second` shares its name and needs a
    // number, giving "Dated (2)".
    for (const char* id : {"second", "long"}) {
      jobs::KeptWrite typed;
      typed.kind = jobs::KeptKind::Positions;
      typed.account_id = core::AccountId(id);
      data::repo::HoldingSnapshot row;
      row.account_id = typed.account_id;
      row.security_id = core::SecurityId("HELD");
      row.as_of = std::chrono::year{2026} / 3 / 2;
      row.quantity = core::Decimal(3);
      row.cost_basis = core::Decimal(300);
      row.source = "manual";
      typed.rows = {row};
      typed.before = jobs::kept_over(*shared, jobs::KeptKind::Positions, typed.account_id).value();
      kept.keep(typed);
    }
  }
  StartupInputs in = inputs();
  in.kept_writes = std::make_shared<jobs::KeptWrites>(folders.path());
  run(std::move(in));
  const auto shown = window_work_toasts();
  ASSERT_EQ(shown.size(), 1u);
  std::map<std::string, std::string> titled;
  // The expected titles come from these functions instead of fixed text, so the notice is held to
  // the titles the settings code gives. Only the numbered one is also checked literally below.
  for (const auto& row : snaptrade_flow::load_connections_state(*repo))
    titled[row.id] = settings::account_title(row);
  EXPECT_EQ(titled["second"], "Dated (2)");
  EXPECT_EQ(shown[0].body, std::optional<std::string>(
                               "The positions typed for \u201c" + titled["second"] +
                               "\u201d (HELD 3 as of Mar 2, 2026) are stored now. The positions typed "
                               "for \u201c" +
                               titled["long"] + "\u201d (HELD 3 as of Mar 2, 2026) are stored now."));
}

// A kept file this run cannot read (another key, damaged, a newer layout, an entry of a
// later kind) is moved aside whole, next to any set aside before, and the start's notice
// names where; what does read is stored, and a later keep writes a file of its own.
TEST_F(SequenceTest, AKeptFileThatDoesNotReadIsMovedAsideAndTheNoticeNamesWhere) {
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at, tracking, display_name) "
      "VALUES ('named', 'Bank', 'brokerage', 'manual', '2026-01-01T00:00:00Z', 'ledger', 'Old name')");
  jobs::KeptWrite renamed;
  renamed.kind = jobs::KeptKind::AccountDisplay;
  renamed.account_id = core::AccountId("named");
  renamed.display_name = "New name";
  renamed.before = jobs::kept_over(*shared, jobs::KeptKind::AccountDisplay, renamed.account_id).value();
  // Each call generates a new identity, so what one call's sealing writes cannot be opened with
  // another's.
  const auto key_of = [] {
    return jobs::sealed_with(std::make_shared<const data::at_rest::AtRestKey>(
        data::at_rest::AtRestKey{data::at_rest::IdentityKey{data::age::generate_identity().value()}}));
  };
  nlohmann::json later = nlohmann::json::parse(jobs::kept_writes_text({renamed}));
  later["writes"].push_back({{"kind", "tag_rename"}, {"account", "named"}, {"before", ""}});
  const std::string not_read =
      "The typed work Vek kept when it last quit could not be read (it is not in a form this Vek reads), so "
      "none of it was stored.";
  // `earlier_set_aside` puts a file under the first name beforehand, so the move has to pick the
  // next one, kept-writes.unread-2. `display_name` tells whether the readable part was stored.
  struct Case {
    const char* name;
    std::string text;  // the file's bytes; empty: sealed to another key
    bool earlier_set_aside;
    std::string told;  // before the path
    const char* moved_to;
    const char* display_name;
  } cases[] = {
      {"another key", "", false,
       "The typed work Vek kept when it last quit could not be read (this run's key does not open it), so "
       "none of it was stored.",
       "kept-writes.unread", "Old name"},
      {"damaged", "{\"version\": 1, \"writes\": [", true, not_read, "kept-writes.unread-2", "Old name"},
      {"newer layout", "{\"version\": 2, \"writes\": []}", false, not_read, "kept-writes.unread", "Old name"},
      {"an entry of a later kind", later.dump(1), false,
       "The display name typed for \u201cOld name\u201d (\u201cNew name\u201d) is stored now. One entry of "
       "the typed work Vek kept when it last quit could not be read, so it was not stored.",
       "kept-writes.unread", "New name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `renamed.before` was taken while the account was called "Old name", so each case starts from
    // that name again.
    exec("UPDATE accounts SET display_name = 'Old name'");
    for (const auto& entry : fs::directory_iterator(folders.path())) fs::remove(entry.path());
    const fs::path file = folders.path() / jobs::kKeptWritesFile;
    jobs::KeptSealing sealing;
    std::string bytes = c.text;
    if (bytes.empty()) {
      jobs::KeptWrites(folders.path(), key_of()).keep(renamed);
      // The sealed bytes are not known in advance, so they are read back here to compare with the
      // moved file. `sealing` then gets a second key, which cannot open them.
      bytes = data::private_file::read_all(file).value();
      sealing = key_of();
    } else {
      ASSERT_TRUE(data::private_file::replace(file, folders.path() / "tmp", std::string_view(bytes)).ok());
    }
    if (c.earlier_set_aside) {
      ASSERT_TRUE(data::private_file::replace(folders.path() / "kept-writes.unread", folders.path() / "tmp",
                                              std::string_view("earlier"))
                      .ok());
    }

    StartupInputs in = inputs();
    in.kept_writes = std::make_shared<jobs::KeptWrites>(folders.path(), sealing);
    // The same object serves both runs and the later keep, so the second run can know what the
    // first has already told.
    const auto kept = in.kept_writes;
    // Passed by copy, because the same inputs run a second time below.
    run(in);
    const auto shown = window_work_toasts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, toast::ToastKind::Warning);
    EXPECT_EQ(shown[0].title, jobs::kKeptWritesTitle);
    const fs::path moved = folders.path() / c.moved_to;
    EXPECT_EQ(shown[0].body,
              std::optional<std::string>(c.told + " The file as it was is kept at " + moved.string() + "."));
    EXPECT_EQ(data::private_file::read_all(moved).value_or(""), bytes) << "moved whole";
    if (c.earlier_set_aside) {
      EXPECT_EQ(data::private_file::read_all(folders.path() / "kept-writes.unread").value_or(""), "earlier");
    }
    EXPECT_EQ(lines("SELECT display_name FROM accounts WHERE id = 'named'"),
              std::vector<std::string>{c.display_name});

    // Told once: the reload runs the start's tasks again.
    run(in);
    EXPECT_TRUE(window_work_toasts().empty());
    kept->keep(renamed);
    EXPECT_EQ(jobs::KeptWrites(folders.path(), sealing).left_over(), std::vector<jobs::KeptWrite>{renamed});
    EXPECT_EQ(data::private_file::read_all(moved).value_or(""), bytes) << "never written over";
  }
}

TEST_F(SequenceTest, AnUnreadablePortfolioFailsTheRunAndWritesNothing) {
  exec("PRAGMA foreign_keys = OFF");
  exec("DROP TABLE accounts");
  log::Capture logs;
  run(inputs());
  const auto wakes = waker->wakes();
  // One wake carries both the failed state and the activity line, and nothing follows it: a run
  // that cannot read the portfolio ends before it touches the settings, the queue, the connections
  // or the watcher.
  ASSERT_EQ(wakes.size(), 1u);
  EXPECT_EQ(wakes[0].rfind("state:failed(", 0), 0u) << wakes[0];
  EXPECT_NE(wakes[0].find(" activity:Startup data load failed: "), std::string::npos);
  EXPECT_EQ(logs.count("startup data load failed: "), 1u);
  EXPECT_TRUE(lines("SELECT key FROM settings WHERE key LIKE 'startup.%'").empty());
  EXPECT_TRUE(audit().empty());
  EXPECT_EQ(queue->waiting(), 0u);
  EXPECT_EQ(connection_loads, 0);
  EXPECT_FALSE(vault_watcher_running());
  EXPECT_TRUE(app::testing::drain_toasts().empty());
}

// A first snapshot that could not be built is no empty portfolio: the run goes on, and the
// window is told why there is none with the start's end.
TEST_F(SequenceTest, AFirstSnapshotThatFailedReachesTheWindowAsItsReason) {
  portfolio();
  StartupInputs in = inputs();
  auto ready = in.ready;
  in.rebuild_snapshot = [](const data::SqliteRepository&, core::Currency) {
    return SnapshotBuilt(Err(data::history::SnapshotBuildError{"The holdings could not be read: bad row"}));
  };
  run(std::move(in));
  const auto wakes = waker->wakes();
  ASSERT_FALSE(wakes.empty());
  EXPECT_EQ(wakes[0].rfind("snapshot ", 0), std::string::npos) << wakes[0];
  // The phase is complete, not failed, and the reason travels in the error text, so an error text
  // alone does not mean that the start failed.
  EXPECT_NE(wakes[0].find("state:complete(The holdings could not be read: bad row)"), std::string::npos)
      << wakes[0];
  EXPECT_TRUE(ready->wait_for(0ms));
}

TEST_F(SequenceTest, ASecondRunStartsNoSecondSweepOrWatcher) {
  const fs::path root = fs::canonical(folders.path()) / "vault";
  auto vault = data::notes_vault::DiskVault::open(root);
  ASSERT_TRUE(vault);
  shared->set_vault(*vault);
  run(inputs());
  const NotesContext first = published_notes_context();
  const uint64_t watchers = vault_watcher_generation();
  clock->advance(5s);
  StartupInputs again = inputs();
  again.start = clock->now() + 1s;  // later than now: counted as 0
  run(std::move(again));
  // The notes context is published anew by the second run, while the watcher's generation stays
  // the same, which shows that no second watcher was started.
  EXPECT_NE(published_notes_context(), first);
  EXPECT_EQ(vault_watcher_generation(), watchers);
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(sweep_clients.load(), 1);
  // Audit rows add up, one per run, while the setting is overwritten and keeps only the latest
  // figure.
  EXPECT_EQ(audit(), (std::vector<std::string>{"custom:app.startup|startup ready in 1234 ms|user",
                                               "custom:app.startup|startup ready in 0 ms|user"}));
  EXPECT_EQ(lines("SELECT value FROM settings WHERE key = 'startup.last_elapsed_ms'"),
            (std::vector<std::string>{"0"}));
}

TEST_F(SequenceTest, AFailedAuditLeavesNeitherSetting) {
  // The trigger rejects the audit insert alone. That the settings are missing as well shows that
  // these writes stand or fall together.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON audit_log BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  log::Capture logs;
  run(inputs());
  EXPECT_EQ(logs.count("failed to record app startup: audit refused"), 1u);
  EXPECT_TRUE(lines("SELECT key FROM settings WHERE key LIKE 'startup.%'").empty());
  EXPECT_EQ(waker->wakes().back(), "ms:1234");
}

TEST_F(SequenceTest, ADeferredSeedReportsDataLoadedThenCompleteAndNeverDoublesDocuments) {
  add_security("ZZTOP", "ZZTOP", "Zee Top");
  auto opened = data::search::Index::open(folders.path());
  ASSERT_TRUE(opened) << opened.error().fmt();
  // Both runs seed the same index, so a seed that only adds would leave ZZTOP in it twice.
  for (int i = 0; i < 2; ++i) {
    StartupInputs in = inputs();
    in.search_index = opened->index;
    run(std::move(in));
  }
  const auto wakes = waker->wakes();
  // Four wakes a run. With an index to seed, the first one says data-loaded and complete follows
  // separately; without one, as in the first sequence test, complete comes together with the
  // snapshot.
  ASSERT_EQ(wakes.size(), 8u);
  EXPECT_EQ(wakes[0], "snapshot state:data-loaded");
  EXPECT_EQ(wakes[2], "state:complete");
  EXPECT_EQ(wakes[3], "ms:1234");
  size_t hits = 0;
  for (const auto& h : opened->index->search("ZZTOP", 20))
    if (h.ticker == "ZZTOP") ++hits;
  EXPECT_EQ(hits, 1u);
  // The seed keeps the schema marker: the next start opens the same index.
  opened->index.reset();
  auto again = data::search::Index::open(folders.path());
  ASSERT_TRUE(again) << again.error().fmt();
  // An index made anew would report `created` and would not yet hold ZZTOP.
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->index->search("ZZTOP", 20).size(), 1u);
}

}  // namespace
}  // namespace vek::app::startup
