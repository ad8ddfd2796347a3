// The agent's note and tag writers on a real database: what they write and audit, what
// they hand the window and which history requests an added member makes; and the audit
// hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/services/agent_bridge/writers.h"
#include "app/logic/services/workers/snapshot/build_report.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/tests/counting_waker.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "core/note.h"
#include "data/clock.h"
#include "data/db/db.h"
#include "data/notes_vault/disk_vault.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"
#include "data/runtime.h"
#include "data/sql.h"
#include "data/tests/short_busy_wait.h"
#include "log/log.h"

namespace vek::app::agent_bridge {
namespace {

using namespace std::chrono;
using agent::AgentResult;
using agent::CancelToken;
using testing::CountingWaker;
using testing::TempDir;

// The runtime's manual clock stands at this instant, 2026-03-14 09:00 UTC, so stored times and
// history spans can be compared exactly. It counts whole hours, which is why uses that need
// nanosecond precision cast it first.
const auto kWall = sys_days{year{2026} / 3 / 14} + hours(9);

// One call of the history hook, kept with the arguments it was given.
struct HistoryCall {
  services::HistoryItems items;
  core::Instant from{};
  core::Instant to{};
};

class AgentWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pool = data::db::open(dir / "vek.db", data::sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<data::SqliteRepository>(*pool);
    data::RuntimeOptions ro;
    ro.workers = 2;
    ro.clock = std::make_shared<data::ManualClock>(kWall);
    runtime = std::move(data::Runtime::create(ro)).value();
    // Tests compare whole tables, so any row that opening the database put there has to go first.
    // Memberships are deleted before the tags and securities they refer to.
    exec("DELETE FROM tag_memberships; DELETE FROM tags; DELETE FROM securities; DELETE FROM audit_log;");
    exec(
        "INSERT INTO tags (id, name, pinned, created_at) VALUES ('tag-1', 'Growth', 0, "
        "'2026-01-01T00:00:00Z')");
    // The waker goes into the mailbox before a test calls host(), because host() copies the handle
    // as it then stands.
    waker = std::make_shared<CountingWaker>();
    mailbox.waker = waker;
  }
  // The runtime stops while the whole fixture is still alive. The host's callbacks capture this,
  // and the counters they touch are declared after the runtime, so they would be destroyed before
  // it if work were still running.
  void TearDown() override { runtime->shutdown(); }

  // A failed ASSERT here returns from this helper alone: the test is marked failed but goes on to
  // its next line.
  void exec(const std::string& sql) {
    auto conn = repo->connection();
    ASSERT_TRUE(conn.ok());
    auto r = (*conn)->execute_batch(sql);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message;
  }
  // Reads a whole result as strings so that a test can compare it with one literal. It uses EXPECT
  // because gtest's ASSERT macros need a function that returns void.
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    auto conn = repo->connection();
    EXPECT_TRUE(conn.ok());
    auto rs = (*conn)->query(sql);
    EXPECT_TRUE(rs.ok()) << sql;
    std::vector<std::vector<std::string>> out;
    for (const auto& row : *rs) {
      std::vector<std::string> cells;
      for (size_t c = 0; c < row.size(); ++c) {
        // Text is kept as it is and an integer becomes its decimal digits, so COUNT(*) of one row
        // reads "1". A value of any other type, a real as well as a null, reads "NULL".
        const auto& v = row.at(c);
        if (const auto* t = v.text())
          cells.push_back(*t);
        else if (const auto* i = v.integer())
          cells.push_back(std::to_string(*i));
        else
          cells.push_back("NULL");
      }
      out.push_back(std::move(cells));
    }
    return out;
  }

  // Copies the fixture's current repo and mailbox handle, so a test that replaces repo or sets up
  // the mailbox must do so before calling this. The callbacks hold this, so a writer must not be
  // used after its fixture is gone.
  WriterHost host() {
    WriterHost h;
    h.runtime = runtime->handle();
    h.repo = repo;
    h.mailbox = mailbox;
    // The note id carries the number of the refresh that made the update, so a test can tell which
    // one the mailbox holds: the second yields "refresh-2".
    h.refresh_notes = [this](const data::SqliteRepository&) {
      ++notes_refreshes;
      window::NotesUpdate u;
      u.agent_note_ids = {"refresh-" + std::to_string(notes_refreshes.load())};
      return u;
    };
    h.rebuild_snapshot = [this](const data::SqliteRepository&, core::Currency base,
                                const window::MailboxHandle&) {
      ++snapshot_rebuilds;
      state::PortfolioSnapshot s;
      s.base_currency = base;
      return std::optional<state::PortfolioSnapshot>(std::move(s));
    };
    // Euro, unlike the dollars an unstored security is saved in, so the snapshot's base cannot be
    // mistaken for the security's currency.
    h.base_currency = [] { return core::Currency::EUR; };
    // The host shares the cell itself. Until install_history_hook() sets a function in it, an
    // added member makes no history request.
    h.history = history_cell;
    return h;
  }
  void install_history_hook() {
    history_cell->set([this](services::HistoryItems items, core::Instant from, core::Instant to) {
      std::lock_guard lock(mu);
      history.push_back({std::move(items), from, to});
    });
  }

  // Turns a writer's callback style into a plain return value by blocking the test thread until
  // the reply comes. T has to be named by the caller, since it cannot be deduced from start. The
  // reply must come exactly once: a second set_value on the same promise throws.
  template <class T, class F>
  AgentResult<T> await(F start) {
    // A promise can only be moved, while the reply may be stored in a copyable function object, so
    // the lambda holds it by shared pointer. That also keeps the promise alive for as long as any
    // copy of the reply exists.
    auto done = std::make_shared<std::promise<AgentResult<T>>>();
    auto got = done->get_future();
    start(CancelToken(), [done](AgentResult<T> r) { done->set_value(std::move(r)); });
    EXPECT_EQ(got.wait_for(seconds(30)), std::future_status::ready);
    return got.get();
  }

  // Builds a portfolio note whose day and two timestamps all come from the same moment as the
  // clock. Tests that need text in it set body afterwards.
  core::UserEvent note(const std::string& id, const std::string& title) {
    const core::Instant at = time_point_cast<nanoseconds>(kWall);
    return core::UserEvent::create(core::UserEventId(id), core::NoteScope::portfolio(), year{2026} / 3 / 14,
                                   std::nullopt, title, std::nullopt, std::nullopt, at, at)
        .value();
  }

  // Declared first and so destroyed last: the repository and the runtime are gone before the
  // directory that holds their database.
  TempDir dir;
  std::shared_ptr<data::SqliteRepository> repo;
  std::unique_ptr<data::Runtime> runtime;
  std::shared_ptr<CountingWaker> waker;
  // Copies of this handle reach the same ui object, so what a writer posts through the host's copy
  // is read here.
  window::MailboxHandle mailbox;
  std::shared_ptr<HistoryHookCell> history_cell = std::make_shared<HistoryHookCell>();
  // Atomic because the writers' work raises the counters while the test thread reads them.
  std::atomic<int> notes_refreshes{0};
  std::atomic<int> snapshot_rebuilds{0};
  std::mutex mu;
  std::vector<HistoryCall> history;
};

// The two saves share the id n1, so the stored row, not the caller, decides between created and
// updated. Both pass no earlier read, and the second still goes through: without one there is
// nothing to compare the stored note with.
TEST_F(AgentWriters, SavingTwiceAuditsACreateThenAnUpdateAsTheAgentAndPostsTheNotes) {
  auto writer = make_note_writer(host());
  for (const char* title : {"First", "Second"}) {
    auto saved = await<Unit>(
        [&](CancelToken c, auto reply) { writer->save_note(note("n1", title), std::nullopt, c, reply); });
    ASSERT_TRUE(saved.ok()) << saved.error().message;
  }
  EXPECT_EQ(rows("SELECT action, detail, actor FROM audit_log ORDER BY id"),
            (std::vector<std::vector<std::string>>{
                {"custom:user_event.created", "created user event n1 ('First')", "agent"},
                {"custom:user_event.updated", "updated user event n1 ('Second')", "agent"}}));
  // Checked straight after await() with no further waiting, so the refresh and the wake have to
  // happen before the reply is sent.
  EXPECT_EQ(notes_refreshes, 2);
  EXPECT_EQ(waker->wakes, 2);
  // Two refreshes before a drain leave the later one.
  auto posted = mailbox.ui->value.notes.take();
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->agent_note_ids, std::set<std::string>{"refresh-2"});
}

// A script (a second connection to the database) writes the note's row between the agent's
// read and its save: the save writes nothing over it and says so; read again, it saves.
TEST_F(AgentWriters, ASaveOverANoteAnotherProgramChangedSinceItWasReadIsRefused) {
  auto writer = make_note_writer(host());
  core::UserEvent read = note("n1", "Plan");
  read.body = "first words";
  ASSERT_TRUE(
      await<Unit>([&](CancelToken c, auto reply) { writer->save_note(read, std::nullopt, c, reply); }).ok());
  // Opened directly on the file, outside the repository's pool, so the writer has no way to learn
  // of this change except by reading the row.
  auto other = data::sql::Connection::open((dir / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("UPDATE user_events SET body = 'their words' WHERE id = 'n1'").ok());

  // A new title only: the body it carries is the one read.
  core::UserEvent renamed = read;
  // Written blindly, this note would put "first words" back over "their words" although the agent
  // changed only the title.
  renamed.title = "Plan B";
  // The third argument's counterpart is the state the agent read: the writer compares it with the
  // stored row and refuses when they differ.
  auto refused = await<Unit>([&](CancelToken c, auto reply) { writer->save_note(renamed, read, c, reply); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), agent::note_changed_since_read("n1"));
  EXPECT_EQ(rows("SELECT title, body FROM user_events"),
            (std::vector<std::vector<std::string>>{{"Plan", "their words"}}));
  // The one audit row and the one refresh both belong to the first save. This refusal changed no
  // stored data, so the window has nothing new to be told.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM audit_log"), (std::vector<std::vector<std::string>>{{"1"}}));
  EXPECT_EQ(notes_refreshes, 1);

  // Both sides take over the other program's body. The reread note now matches the stored row,
  // title "Plan" and body "their words", so the comparison passes and the new title is written.
  core::UserEvent again = renamed;
  again.body = "their words";
  core::UserEvent reread = read;
  reread.body = "their words";
  ASSERT_TRUE(
      await<Unit>([&](CancelToken c, auto reply) { writer->save_note(again, reread, c, reply); }).ok());
  EXPECT_EQ(rows("SELECT title, body FROM user_events"),
            (std::vector<std::vector<std::string>>{{"Plan B", "their words"}}));
}

// Another program (a text editor) edits the note's file after the agent read the note, before
// the vault's watcher took the edit in: the save writes nothing over the file, takes its text
// in as the note's and says so; read again, the save goes through to the file.
TEST_F(AgentWriters, ASaveOverANoteWhoseFileWasEditedOutsideIsRefusedAndTheEditTakenIn) {
  auto writer = make_note_writer(host());
  auto vault = data::notes_vault::DiskVault::open(dir / "vault");
  ASSERT_TRUE(vault.ok());
  // The writer was made before the vault was set, yet it sees it, because its host shares this
  // same repository object.
  repo->set_vault(*vault);
  core::UserEvent read = note("n1", "Plan");
  read.body = "first words\n";
  ASSERT_TRUE(
      await<Unit>([&](CancelToken c, auto reply) { writer->save_note(read, std::nullopt, c, reply); }).ok());
  const std::filesystem::path file = dir / "vault" / "Plan.md";
  // The text of the whole file is edited in place, so anything the vault wrote around the body
  // stays as it was. Both phrases are 11 characters long, hence the length in the replace.
  std::string theirs = data::testing::read_text(file);
  ASSERT_NE(theirs.find("first words"), std::string::npos);
  theirs.replace(theirs.find("first words"), 11, "their words");
  data::testing::write_bytes(file, theirs);

  core::UserEvent mine = read;
  mine.body = "agent words\n";
  auto refused = await<Unit>([&](CancelToken c, auto reply) { writer->save_note(mine, read, c, reply); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), agent::note_file_changed_outside("n1", std::nullopt));
  // Three things are pinned after the refusal: the file is exactly as the editor left it, the
  // database row has taken over the file's text, and the agent is credited with its first save
  // alone.
  EXPECT_EQ(data::testing::read_text(file), theirs);
  EXPECT_EQ(rows("SELECT body FROM user_events"), (std::vector<std::vector<std::string>>{{"their words\n"}}));
  // Counts the agent's rows only, so an entry made under another actor for the edit taken in would
  // not disturb the check.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM audit_log WHERE actor = 'agent'"),
            (std::vector<std::vector<std::string>>{{"1"}}));
  // One refresh for the first save and one for the refused save. Unlike a refusal over a changed
  // row, this one altered the stored body, so the window needs the new notes.
  EXPECT_EQ(notes_refreshes, 2);

  // The base for the retry is the text the refused save took in, including its final newline.
  // Passing the old read again would not match the stored note.
  core::UserEvent reread = read;
  reread.body = "their words\n";
  core::UserEvent again = reread;
  again.body = "their words\nagent words\n";
  auto saved = await<Unit>([&](CancelToken c, auto reply) { writer->save_note(again, reread, c, reply); });
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_NE(data::testing::read_text(file).find("their words\nagent words\n"), std::string::npos);
}

// The first half shows that a failed delete neither refreshes nor posts. The second deletes a
// stored note and checks that its title still reaches the audit text although the row is gone.
TEST_F(AgentWriters, DeletingAnUnknownNoteIsNotFoundAndLeavesTheWindowAlone) {
  auto writer = make_note_writer(host());
  auto gone = await<Unit>([&](CancelToken c, auto reply) { writer->delete_note("nope", c, reply); });
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().code, agent::ErrorCode::NotFound);
  EXPECT_FALSE(gone.error().retryable);
  EXPECT_EQ(gone.error().message, "unknown user event: nope");
  EXPECT_EQ(notes_refreshes, 0);
  EXPECT_FALSE(mailbox.ui->value.notes.pending());

  ASSERT_TRUE(await<Unit>([&](CancelToken c, auto reply) {
                writer->save_note(note("n2", "Kept"), std::nullopt, c, reply);
              }).ok());
  ASSERT_TRUE(await<Unit>([&](CancelToken c, auto reply) { writer->delete_note("n2", c, reply); }).ok());
  // The pattern leaves out the row that the save of n2 wrote just before.
  EXPECT_EQ(rows("SELECT action, detail FROM audit_log WHERE action LIKE '%deleted'"),
            (std::vector<std::vector<std::string>>{
                {"custom:user_event.deleted", "deleted user event n2 ('Kept')"}}));
}

// note_path answers directly instead of through a reply. It yields nothing without a vault and
// nothing for an id the vault has no file for, such as n9; the saved note titled "Plan" is found
// at "Plan.md".
TEST_F(AgentWriters, NotePathIsTheVaultsRecordAndNoneWithoutAVault) {
  auto writer = make_note_writer(host());
  EXPECT_EQ(writer->note_path("n1"), std::nullopt);
  auto vault = data::notes_vault::DiskVault::open(dir / "vault");
  ASSERT_TRUE(vault.ok());
  repo->set_vault(*vault);
  ASSERT_TRUE(await<Unit>([&](CancelToken c, auto reply) {
                writer->save_note(note("n1", "Plan"), std::nullopt, c, reply);
              }).ok());
  EXPECT_EQ(writer->note_path("n1"), std::optional<std::string>("Plan.md"));
  EXPECT_EQ(writer->note_path("n9"), std::nullopt);
}

TEST_F(AgentWriters, AnUnstoredMemberBecomesAChartOnlySecurityThenAMemberWithOneHistoryRequest) {
  install_history_hook();
  auto writer = make_tag_writer(host());
  auto added = await<bool>(
      [&](CancelToken c, auto reply) { writer->add_tag_member("tag-1", "NVDA", "NVDA", c, reply); });
  ASSERT_TRUE(added.ok()) << added.error().message;
  // True means that the membership is new.
  EXPECT_TRUE(*added);
  // The symbol serves as ticker and name alike, as nothing else is known about the security yet.
  EXPECT_EQ(rows("SELECT id, ticker, name, currency, source, kind FROM securities"),
            (std::vector<std::vector<std::string>>{{"NVDA", "NVDA", "NVDA", "USD", "yahoo", "chart_only"}}));
  // A single row: storing the security on the way gets no audit entry of its own, only the
  // membership does.
  EXPECT_EQ(rows("SELECT action, detail, actor FROM audit_log"),
            (std::vector<std::vector<std::string>>{
                {"custom:tag.member.add", "tagged NVDA with #Growth", "agent"}}));
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].items, (services::HistoryItems{{"NVDA", "NVDA"}}));
  EXPECT_EQ(history[0].to, time_point_cast<nanoseconds>(kWall));
  // The span is 5 times 365 days and ends at the clock's now. From 2026-03-14 09:00 it reaches
  // back to 2021-03-15 09:00, a day short of five calendar years because of the leap day in 2024.
  EXPECT_EQ(history[0].to - history[0].from, duration_cast<nanoseconds>(days(1825)));
  EXPECT_EQ(snapshot_rebuilds, 1);
  auto snapshot = mailbox.ui->value.snapshot.take();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->base_currency, core::Currency::EUR);  // read afresh for the rebuild
}

TEST_F(AgentWriters, AnExistingMemberAnswersFalseWithoutAuditOrRequestButStillPostsTheSnapshot) {
  install_history_hook();
  // Currency, source, kind and name all differ from what an unstored symbol would be given, so an
  // overwrite by the writer would show in the last check.
  exec(
      "INSERT INTO securities (id, ticker, name, security_type, currency, source, kind) VALUES "
      "('AAPL', 'AAPL', 'Apple Inc.', 'stock', 'EUR', 'manual', 'held')");
  auto writer = make_tag_writer(host());
  auto add = [&] {
    // The symbol is passed in lower case, yet the stored ticker must stay "AAPL": for a security
    // already stored, the argument does not replace it.
    return await<bool>(
        [&](CancelToken c, auto reply) { writer->add_tag_member("tag-1", "AAPL", "aapl", c, reply); });
  };
  ASSERT_TRUE(*add());
  auto again = add();
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(*again);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM audit_log"), (std::vector<std::vector<std::string>>{{"1"}}));
  // The one request comes from the first add, so a security that was already stored gets its
  // history requested too. The repeated add makes none.
  EXPECT_EQ(history.size(), 1u);
  // The snapshot is rebuilt after both calls, even the one that changed nothing.
  EXPECT_EQ(snapshot_rebuilds, 2);
  // A stored security keeps what it was stored with.
  EXPECT_EQ(rows("SELECT ticker, name, currency, kind FROM securities"),
            (std::vector<std::vector<std::string>>{{"AAPL", "Apple Inc.", "EUR", "held"}}));
}

TEST_F(AgentWriters, BeforeTheHookIsInstalledNoHistoryIsRequestedAndAnEmptySymbolNamesTheSecurityById) {
  auto writer = make_tag_writer(host());
  // Adding succeeds with the history cell still empty; the missing hook means no request, not an
  // error.
  ASSERT_TRUE(*await<bool>(
      [&](CancelToken c, auto reply) { writer->add_tag_member("tag-1", "BRK.B", "", c, reply); }));
  EXPECT_TRUE(history.empty());
  EXPECT_EQ(rows("SELECT ticker, name FROM securities"),
            (std::vector<std::vector<std::string>>{{"BRK.B", "BRK.B"}}));

  // Removing a security that is not a member is a success that answers false, whereas deleting an
  // unknown note or tag is an error.
  auto removed =
      await<bool>([&](CancelToken c, auto reply) { writer->remove_tag_member("tag-1", "MSFT", c, reply); });
  ASSERT_TRUE(removed.ok());
  EXPECT_FALSE(*removed);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM audit_log WHERE action = 'custom:tag.member.remove'"),
            (std::vector<std::vector<std::string>>{{"0"}}));
}

// A write the portfolio cannot be rebuilt after (a row a script stored in a form no reader
// takes) leaves the window's figures older than the data: the window says so once, through
// the report its own rebuilds tell by, in a plain sentence; the next write that rebuilds ends
// the notice.
TEST_F(AgentWriters, AWriteWhoseRebuildFailsTellsTheWindowOnceAndTheNextGoodOneEndsIt) {
  // The quantity 1.2.3 is no decimal number, so the row can be stored but not read into a
  // portfolio. The account and the security are inserted ahead of the holding that refers to them.
  exec(
      "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES ('acc', 'Bank', "
      "'brokerage', 'manual', '2026-01-01T00:00:00Z');"
      "INSERT INTO securities (id, ticker, name, security_type, currency) VALUES ('BND', 'BND', 'Bonds', "
      "'bond', 'USD');"
      "INSERT INTO holdings (id, account_id, security_id, quantity, cost_basis, as_of) VALUES ('h', 'acc', "
      "'BND', '1.2.3', '{\"amount\":\"5\",\"currency\":\"USD\"}', '2026-01-01T00:00:00+00:00')");
  WriterHost h = host();
  h.rebuild_snapshot =
      reported_snapshot_rebuild(std::make_shared<data::history::SparklineCache>(), "SPY", nullptr,
                                std::make_shared<services::snapshot::BuildReport>());
  auto writer = make_tag_writer(h);
  // Plays the window's part: takes the queued work, runs it and returns the toasts it raised. The
  // queue is emptied under the lock but run after it is released, so a piece of work that takes
  // the same lock does not deadlock.
  auto finished = [&] {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mailbox.ui->mu);
      work = std::exchange(mailbox.ui->value.finished_work, {});
    }
    for (auto& w : work) w();
    return testing::drain_toasts();
  };
  // Toasts and withdrawals are global state, so what earlier tests left is cleared before anything
  // is counted.
  testing::drain_toasts();
  testing::global_toasts()->take_withdrawn();
  log::Capture logs;
  for (const char* member : {"NVDA", "AMD"}) {
    auto added = await<bool>(
        [&](CancelToken c, auto reply) { writer->add_tag_member("tag-1", member, member, c, reply); });
    ASSERT_TRUE(added.ok()) << "the write stands; only the figures lag";
  }
  // A failed rebuild posts no snapshot at all, so the window keeps the one it has.
  EXPECT_FALSE(mailbox.ui->value.snapshot.take());
  auto shown = finished();
  ASSERT_EQ(shown.size(), 1u) << "told once for the two writes";
  EXPECT_EQ(shown[0].title, services::snapshot::kBuildFailedTitle);
  EXPECT_TRUE(shown[0].until_dismissed);
  // The sentence names the account and the security, enough for a person to find the row, while
  // the offending text appears only in the log, and once there for the two failures.
  EXPECT_NE(shown[0].body->find("the holding of account acc, security BND"), std::string::npos)
      << *shown[0].body;
  EXPECT_EQ(shown[0].body->find("1.2.3"), std::string::npos) << "the decoder's words are the log's";
  EXPECT_EQ(logs.count("1.2.3"), 1u);

  // Once the quantity is readable, the next write rebuilds successfully. Recovery raises no toast
  // of its own; it withdraws the standing notice by its subject.
  exec("UPDATE holdings SET quantity = '1'");
  auto removed =
      await<bool>([&](CancelToken c, auto reply) { writer->remove_tag_member("tag-1", "AMD", c, reply); });
  ASSERT_TRUE(removed.ok());
  EXPECT_TRUE(mailbox.ui->value.snapshot.take());
  EXPECT_TRUE(finished().empty());
  EXPECT_EQ(testing::global_toasts()->take_withdrawn(),
            std::vector<std::string>{std::string(services::snapshot::kBuildFailedSubject)});
}

TEST_F(AgentWriters, TagChangesAuditAsTheAgentAndAFailedOneRefreshesNothing) {
  auto writer = make_tag_writer(host());
  core::Tag tag;
  tag.id = core::TagId("tag-2");
  tag.name = "Value";
  tag.created_at = time_point_cast<nanoseconds>(kWall);
  ASSERT_TRUE(await<Unit>([&](CancelToken c, auto reply) { writer->create_tag(tag, c, reply); }).ok());
  ASSERT_TRUE(await<Unit>([&](CancelToken c, auto reply) {
                writer->rename_tag("tag-2", "Deep value", c, reply);
              }).ok());
  ASSERT_TRUE(
      await<Unit>([&](CancelToken c, auto reply) { writer->set_tag_pinned("tag-2", true, c, reply); }).ok());
  ASSERT_TRUE(await<Unit>([&](CancelToken c, auto reply) { writer->delete_tag("tag-2", c, reply); }).ok());
  // The rename entry has both names and the delete entry the name in force at that time, so each
  // is worded from the stored tag. The pin entry carries the id instead.
  EXPECT_EQ(rows("SELECT action, detail, actor FROM audit_log ORDER BY id"),
            (std::vector<std::vector<std::string>>{
                {"custom:tag.create", "created tag '#Value'", "agent"},
                {"custom:tag.rename", "renamed tag '#Value' to '#Deep value'", "agent"},
                {"custom:tag.pin", "pinned tag tag-2", "agent"},
                {"custom:tag.delete", "deleted tag '#Deep value' (0 memberships)", "agent"}}));
  EXPECT_EQ(snapshot_rebuilds, 4);

  // The tag went in the step before, so the same call now fails, and the rebuild count stays at
  // the four successful changes.
  auto missing = await<Unit>([&](CancelToken c, auto reply) { writer->delete_tag("tag-2", c, reply); });
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "unknown tag: tag-2");
  EXPECT_EQ(snapshot_rebuilds, 4);
}

// Over a database whose busy wait is short, so another program's lock ends a write at once.
class LockedAgentWriters : public AgentWriters {
 protected:
  // Constructed before SetUp runs, so the short wait is already in force when the pool is opened
  // there.
  data::testing::ShortBusyWait short_wait;
};

// A script holds the database while the agent writes: each call answers db_busy, retryable,
// saying another program held it, where it said invalid_params and not to try again; nothing
// is half-written, and the same calls go through once it lets go.
TEST_F(LockedAgentWriters, AWriteAnotherProgramsLockEndsIsBusyAndRetryableAndGoesThroughAfter) {
  auto notes = make_note_writer(host());
  auto tags = make_tag_writer(host());
  ASSERT_TRUE(await<Unit>([&](CancelToken c, auto reply) {
                notes->save_note(note("n1", "Kept"), std::nullopt, c, reply);
              }).ok());
  // Taken after n1 is saved and before the lock, so any audit row written by a refused call would
  // make the later count differ.
  const std::string before = rows("SELECT COUNT(*) FROM audit_log")[0][0];
  core::Tag tag;
  tag.id = core::TagId("tag-2");
  tag.name = "Value";
  tag.created_at = time_point_cast<nanoseconds>(kWall);
  // Each entry is a function because the list runs twice, first under the lock and then after it.
  // Order matters for the end state: n2 is saved before n1 is deleted, and tag-1 is renamed before
  // it gains its member.
  const struct {
    const char* what;
    std::function<AgentResult<Unit>()> call;
  } calls[] = {
      {"save note",
       [&] {
         return await<Unit>(
             [&](CancelToken c, auto reply) { notes->save_note(note("n2", "New"), std::nullopt, c, reply); });
       }},
      {"delete note",
       [&] { return await<Unit>([&](CancelToken c, auto reply) { notes->delete_note("n1", c, reply); }); }},
      {"create tag",
       [&] { return await<Unit>([&](CancelToken c, auto reply) { tags->create_tag(tag, c, reply); }); }},
      {"rename tag",
       [&] {
         return await<Unit>([&](CancelToken c, auto reply) { tags->rename_tag("tag-1", "Deep", c, reply); });
       }},
      {"add member",
       [&]() -> AgentResult<Unit> {
         // The member call answers a bool, so its result is reduced to success or error to fit the
         // list with the others.
         auto added = await<bool>(
             [&](CancelToken c, auto reply) { tags->add_tag_member("tag-1", "NVDA", "NVDA", c, reply); });
         if (!added) return Err(added.error());
         return Unit{};
       }},
  };
  auto other = data::sql::Connection::open((dir / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  // Takes the write lock at once, before any statement of its own, and keeps it until COMMIT. This
  // connection writes nothing, so every later difference in the tables comes from the agent's
  // calls.
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  for (const auto& call : calls) {
    auto done = call.call();
    ASSERT_FALSE(done.ok()) << call.what;
    EXPECT_EQ(done.error().code, agent::ErrorCode::DbBusy) << call.what;
    EXPECT_TRUE(done.error().retryable) << call.what;
    // Only the two ends of the sentence are fixed; the database's own wording stands between the
    // brackets.
    EXPECT_TRUE(done.error().message.starts_with("Another program held the database (") &&
                done.error().message.ends_with("), so nothing changed; try again once it lets go."))
        << call.what << ": " << done.error().message;
  }
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM audit_log")[0][0], before);
  EXPECT_EQ(rows("SELECT id, title FROM user_events"),
            (std::vector<std::vector<std::string>>{{"n1", "Kept"}}));
  EXPECT_EQ(rows("SELECT id, name FROM tags"), (std::vector<std::vector<std::string>>{{"tag-1", "Growth"}}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM tag_memberships")[0][0], "0");

  // The same calls with the same arguments now succeed, which also shows that the refused round
  // left nothing behind to collide with.
  for (const auto& call : calls) {
    auto done = call.call();
    EXPECT_TRUE(done.ok()) << call.what << ": " << done.error().message;
  }
  EXPECT_EQ(rows("SELECT id, title FROM user_events"),
            (std::vector<std::vector<std::string>>{{"n2", "New"}}));
  EXPECT_EQ(rows("SELECT id, name FROM tags ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"tag-1", "Deep"}, {"tag-2", "Value"}}));
  EXPECT_EQ(rows("SELECT tag_id, entity_id FROM tag_memberships"),
            (std::vector<std::vector<std::string>>{{"tag-1", "NVDA"}}));
}

// The writers over a pool of the same database that SQLite itself refuses to grow (no page
// beyond what the file holds: a full disk's SQLITE_FULL), or over a read-only copy of it.
class RefusedAgentWriters : public AgentWriters {
 protected:
  // Puts a repository over another pool in place of the fixture's. Writers made earlier keep the
  // old one, so each must be made after this call. The set-up text runs on every connection the
  // pool opens, because a page limit belongs to a connection and is not stored in the file.
  void over(data::sql::OpenMode mode, const std::filesystem::path& file, std::string set_up) {
    data::sql::PoolOptions o;
    o.path = file.string();
    o.mode = mode;
    o.on_connect = [set_up](data::sql::Connection& c) { return c.execute_batch(set_up); };
    auto pool = data::sql::Pool::open(std::move(o));
    ASSERT_TRUE(pool.ok()) << pool.error().message;
    repo = std::make_shared<data::SqliteRepository>(*pool);
  }
  // Makes its writer afresh each time, so it saves through whichever repository over() last
  // installed.
  AgentResult<Unit> save(const std::string& id, std::string body) {
    auto writer = make_note_writer(host());
    core::UserEvent n = note(id, "Plan");
    n.body = std::move(body);
    return await<Unit>([&](CancelToken c, auto reply) { writer->save_note(n, std::nullopt, c, reply); });
  }
};

// A write the disk or the file refuses reaches the agent in the window's own words, as a
// storage failure that the same call does not get past, where it was SQLite's bare text as
// invalid input; nothing is written.
TEST_F(RefusedAgentWriters, AFullDiskOrAReadOnlyDatabaseIsToldInTheWindowsWordsAndChangesNothing) {
  ASSERT_TRUE(save("n1", "kept").ok());
  // Moves what is still in the write-ahead log into the main file. Only vek.db is copied next, and
  // without this step the copy could lack n1 or the tag.
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
  const std::filesystem::path copy = dir / "copy.db";
  std::filesystem::copy_file(dir / "vek.db", copy);

  over(data::sql::OpenMode::ReadWrite, dir / "vek.db", "PRAGMA busy_timeout=5000; PRAGMA max_page_count=1");
  // The body has to be too large for free space in pages the file already has, or the save might
  // succeed. At SQLite's default page of 4096 bytes, 60000 characters need about 15 pages.
  auto full = save("n2", std::string(60000, 'x'));
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().code, agent::ErrorCode::UpstreamError);
  EXPECT_FALSE(full.error().retryable);
  EXPECT_EQ(
      full.error().message,
      "The disk is full (database or disk is full), so nothing changed; free some space, then try again.");
  EXPECT_EQ(rows("SELECT id FROM user_events"), (std::vector<std::vector<std::string>>{{"n1"}}));

  over(data::sql::OpenMode::ReadOnly, copy, "PRAGMA busy_timeout=5000");
  const std::string read_only =
      "The database is read-only (attempt to write a readonly database), so nothing changed; let Vek write "
      "to its data folder, then try again.";
  // Both writers are made after over(), so they work on the read-only copy.
  auto tags = make_tag_writer(host());
  auto notes = make_note_writer(host());
  core::Tag tag;
  tag.id = core::TagId("tag-2");
  tag.name = "Value";
  tag.created_at = time_point_cast<nanoseconds>(kWall);
  // Here the calls run while the array is being built and it holds their results, since each is
  // needed once; the locked test stores functions because it repeats its calls.
  const struct {
    const char* what;
    AgentResult<Unit> done;
  } calls[] = {
      {"save note", save("n2", "new")},
      {"delete note", await<Unit>([&](CancelToken c, auto reply) { notes->delete_note("n1", c, reply); })},
      {"create tag", await<Unit>([&](CancelToken c, auto reply) { tags->create_tag(tag, c, reply); })},
      {"rename tag",
       await<Unit>([&](CancelToken c, auto reply) { tags->rename_tag("tag-1", "Deep", c, reply); })},
  };
  for (const auto& call : calls) {
    ASSERT_FALSE(call.done.ok()) << call.what;
    EXPECT_EQ(call.done.error().code, agent::ErrorCode::UpstreamError) << call.what;
    EXPECT_FALSE(call.done.error().retryable) << call.what;
    EXPECT_EQ(call.done.error().message, read_only) << call.what;
  }
  EXPECT_EQ(rows("SELECT id FROM user_events"), (std::vector<std::vector<std::string>>{{"n1"}}));
  EXPECT_EQ(rows("SELECT id, name FROM tags"), (std::vector<std::vector<std::string>>{{"tag-1", "Growth"}}));
}

TEST_F(AgentWriters, AnAuditHookWritesACustomRowWithItsActorAndTheTimeOfTheCall) {
  // The hook returns without a reply, so the test has to poll the table for the rows.
  make_audit_hook(runtime->handle(), repo, data::stored::AuditActor::User)("agent.enabled",
                                                                           "agent socket started");
  make_audit_hook(runtime->handle(), repo, data::stored::AuditActor::Agent)("agent.connected",
                                                                            "claude 'code'");
  // Each call is its own background write, so the two rows may land in either order.
  for (int i = 0; i < 1000 && rows("SELECT COUNT(*) FROM audit_log")[0][0] != "2"; ++i)
    std::this_thread::sleep_for(milliseconds(10));
  // Sorting by action gives a fixed order whichever write lands first: "custom:agent.connected"
  // comes before "custom:agent.enabled". The quotes in the first one's detail must come back
  // unchanged.
  const auto written = rows("SELECT action, detail, actor, created_at FROM audit_log ORDER BY action");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0][0], "custom:agent.connected");
  EXPECT_EQ(written[0][1], "claude 'code'");
  EXPECT_EQ(written[0][2], "agent");
  EXPECT_EQ(written[1][0], "custom:agent.enabled");
  EXPECT_EQ(written[1][1], "agent socket started");
  EXPECT_EQ(written[1][2], "user");
  // The time comes from the runtime's manual clock. Only the part down to the second is compared,
  // so the form of the fraction and the zone stays open.
  EXPECT_TRUE(written[0][3].starts_with("2026-03-14T09:00:00")) << written[0][3];
  EXPECT_TRUE(written[1][3].starts_with("2026-03-14T09:00:00")) << written[1][3];
}

// Another program holds the database when an agent change is audited: the entry waits for
// the lock to go and is written then, and the quit's wait for the writes counts it, where it
// was dropped with a line in the log.
TEST_F(LockedAgentWriters, AnAuditEntryAnotherProgramsLockRefusedIsWrittenOnceTheLockGoes) {
  vek::log::Capture logs;
  auto other = data::sql::Connection::open((dir / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  auto writes = std::make_shared<services::PendingWrites>();
  // Passing the pending-writes counter lets a caller wait for the entry, which the hook itself
  // gives no way to do.
  make_audit_hook(runtime->handle(), repo, data::stored::AuditActor::Agent, writes)("note.saved", "ue-1");
  // A zero wait only asks whether anything is pending. The answer is certain here, because the
  // lock is still held and the entry cannot have been written.
  EXPECT_FALSE(writes->wait_idle(milliseconds(0))) << "the quit waits for it";
  // Refused once before the lock goes.
  for (int i = 0; i < 3000 && logs.count("an audit entry waits for another program's hold") == 0; ++i)
    std::this_thread::sleep_for(milliseconds(10));
  // The lock is released only after this line is logged. Otherwise COMMIT could come before the
  // first attempt, and the entry would be written without ever having been refused.
  ASSERT_EQ(logs.count("an audit entry waits for another program's hold on the database"), 1u);
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  // The counter drops to idle once the retried entry is done, so the table can be read next
  // without polling.
  EXPECT_TRUE(writes->wait_idle(std::chrono::seconds(30)));
  EXPECT_EQ(rows("SELECT action, detail, actor FROM audit_log"),
            (std::vector<std::vector<std::string>>{{"custom:note.saved", "ue-1", "agent"}}));
}

}  // namespace
}  // namespace vek::app::agent_bridge
