/*
 * Tests the background work around the main window against real temporary folders and databases:
 * refreshing notes, measuring disk and memory use, scanning the data folder, and watching the
 * configuration folder. The notes, usage and scan calls run on the test's own thread, so their
 * results are read straight after the call. The watch runs on another thread and answers through
 * the mailbox, which is therefore read under its lock. Failures are provoked for real, by renamed
 * tables, closed folders or a broken file, to check what is still delivered.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/services/workers/classifications_watch.h"
#include "app/logic/services/workers/usage.h"
#include "app/logic/support/data_dir/data_dir_scan.h"
#include "app/logic/tests/counting_waker.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "data/db/db.h"
#include "data/repo/notes.h"
#include "data/sql.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;
using settings::DataDirKind;
using testing::CountingWaker;
using testing::TempDir;

// Creates missing parent folders and replaces the whole file. The stream is a temporary that
// closes at the end of its statement, so the bytes can be read back as soon as this returns.
void write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

struct Repo : ::testing::Test {
  void SetUp() override {
    auto pool = data::db::open(dir / "vek.db", data::sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<data::SqliteRepository>(std::move(*pool));
  }
  // Runs raw SQL, used to break a table under the code being tested. A failed ASSERT leaves only
  // this helper, not the calling test.
  void exec(const std::string& sql) {
    auto c = repo->connection();
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE((*c)->execute(sql).ok()) << sql;
  }
  // Stores a portfolio note dated 5 March 2024. The actor passed here is what a later refresh uses
  // to tell the agent's notes from the user's.
  void save(const char* id, const char* title, data::stored::AuditActor actor) {
    using namespace std::chrono;
    auto note =
        core::UserEvent::create(core::UserEventId(id), core::NoteScope::portfolio(), 2024y / March / 5d,
                                std::nullopt, title, std::nullopt, std::nullopt, {}, {});
    ASSERT_TRUE(note.ok());
    ASSERT_TRUE(data::repo::save_note(*repo, *note, actor, false).ok());
  }
  // Declared before the repository, so it is destroyed after it: the folder outlives the open
  // database.
  TempDir dir;
  std::shared_ptr<data::SqliteRepository> repo;
};

TEST_F(Repo, NotesRefreshMarksTheAgentsNotesAndSurvivesAFailedAuditRead) {
  save("ue-1", "Mine", data::stored::AuditActor::User);
  save("ue-2", "The agent's", data::stored::AuditActor::Agent);
  window::NotesUpdate update = window::refresh_notes(*repo);
  ASSERT_EQ(update.notes.size(), 2U);
  EXPECT_EQ(update.agent_note_ids, (std::set<std::string>{"ue-2"}));
  ASSERT_EQ(update.note_provenance.size(), 1U) << "who wrote the agent's note goes along";
  EXPECT_TRUE(update.note_provenance.contains("ue-2"));

  // With its table renamed the audit read fails, while the notes table can still be read.
  exec("ALTER TABLE audit_log RENAME TO audit_log_gone");
  log::Capture logs;
  update = window::refresh_notes(*repo);
  EXPECT_EQ(update.notes.size(), 2U) << "the notes still arrive";
  EXPECT_TRUE(update.agent_note_ids.empty());
  EXPECT_EQ(logs.count("notes refresh: agent_note_provenance failed: "), 1U);

  // Now the notes cannot be read either: the update comes back empty and the failure is logged,
  // not thrown.
  exec("ALTER TABLE user_events RENAME TO user_events_gone");
  update = window::refresh_notes(*repo);
  EXPECT_TRUE(update.notes.empty());
  EXPECT_EQ(logs.count("notes refresh: list_user_events failed: "), 1U);
}

// An environment that knows one variable, VEK_DATA_DIR, with nullopt for unset. The value is
// captured by copy, as the closure outlives the parameter.
data::Env env_with(std::optional<std::string> data_dir) {
  return data::Env{[data_dir](std::string_view name) -> std::optional<std::string> {
                     if (name == "VEK_DATA_DIR") return data_dir;
                     return std::nullopt;
                   },
                   [] { return std::optional<std::string>(); }};
}

TEST_F(Repo, UsageWithoutADataDirectoryStillMeasuresTheRest) {
  auto usage = std::make_shared<UsageShared>();
  auto waker = std::make_shared<CountingWaker>();
  measure_usage(usage, waker, *repo, env_with(std::nullopt));
  ASSERT_TRUE(usage->value.has_value());
  // Each part carries its own outcome: the folder's error stands beside valid storage and memory
  // figures.
  ASSERT_FALSE(usage->value->data_dir.ok());
  EXPECT_EQ(usage->value->data_dir.error().message, "no data directory");
  ASSERT_TRUE(usage->value->storage.ok());
  EXPECT_GT(usage->value->storage->page_count, 0U);
  ASSERT_TRUE(usage->value->memory.has_value());
  EXPECT_GT(usage->value->memory->resident_bytes, 0U);
  EXPECT_GE(usage->value->memory->peak_resident_bytes, usage->value->memory->resident_bytes)
      << "a peak never reads below what is resident";
  EXPECT_EQ(waker->wakes, 1);
}

TEST_F(Repo, AFailedMaintenanceKeepsTheMeasurementAndASuccessfulOneMeasuresAgain) {
  auto usage = std::make_shared<UsageShared>();
  auto waker = std::make_shared<CountingWaker>();
  measure_usage(usage, waker, *repo, env_with(dir.path().string()));
  ASSERT_TRUE(usage->value->data_dir.ok());
  const core::Instant first = usage->value->measured_at;
  const uint64_t before = usage->value->data_dir->total_bytes;

  // A failed maintenance only records its message; the unchanged time of measurement proves that
  // nothing was measured again.
  record_maintenance_and_rescan(state::MaintenanceFailed{"disk full"}, usage, waker, *repo,
                                env_with(dir.path().string()));
  EXPECT_EQ(usage->value->measured_at, first);
  ASSERT_TRUE(usage->value->last_maintenance.has_value());
  EXPECT_EQ(std::get<state::MaintenanceFailed>(*usage->value->last_maintenance).message, "disk full");

  // 4096 more bytes in the folder make a new measurement visible in the total.
  write_file(dir.path() / "attachments" / "a.pdf", std::string(4096, 'x'));
  record_maintenance_and_rescan(state::Compacted{10, 5, 0.1}, usage, waker, *repo,
                                env_with(dir.path().string()));
  EXPECT_GT(usage->value->data_dir->total_bytes, before) << "measured again";
  EXPECT_TRUE(std::holds_alternative<state::Compacted>(*usage->value->last_maintenance))
      << "the outcome survives the new measurement";
  // One for the first measurement, one for the failure, and two for the success: its outcome and
  // its new measurement.
  EXPECT_EQ(waker->wakes, 4) << "each measurement and each outcome";
}

TEST(DataDirScan, KindsByExactName) {
  struct Case {
    const char* name;
    bool dir;
    DataDirKind kind;
  };
  // Names match exactly, case included, and a file and a folder of one name differ: index is the
  // search index only as a folder, vek.db the database only as a file. An unlisted suffix after
  // "vek.db.", even an empty one, means a recovery artifact, but the lock file is kept out of that
  // rule.
  const Case cases[] = {
      {"vek.db", false, DataDirKind::Database},
      {"vek.db-wal", false, DataDirKind::WriteAheadLog},
      {"vek.db-shm", false, DataDirKind::WriteAheadLog},
      {"vek.db.age", false, DataDirKind::EncryptedBlob},
      {"vek.db.age.bak", false, DataDirKind::Backup},
      {"vek.db.lock", false, DataDirKind::Other},
      {"vek.db.corrupt-20260101", false, DataDirKind::RecoveryArtifact},
      {"vek.db.", false, DataDirKind::RecoveryArtifact},
      {"VEK.DB", false, DataDirKind::Other},
      {"secrets.age", false, DataDirKind::Secrets},
      {"user.toml", false, DataDirKind::Config},
      {"classifications.toml", false, DataDirKind::Other},
      {"index", true, DataDirKind::SearchIndex},
      {"index", false, DataDirKind::Other},
      {"attachments", true, DataDirKind::Attachments},
      {"crashes", true, DataDirKind::CrashLogs},
      {"notes", true, DataDirKind::Other},
      {"vek.db", true, DataDirKind::Other},
      {"vek.db.damaged-1", false, DataDirKind::RecoveryArtifact},
      {"Vek.db.lock", false, DataDirKind::Other},
      {"local.toml", false, DataDirKind::Config},
      {"defaults.toml", false, DataDirKind::Config},
      {"user.toml", true, DataDirKind::Other},
      {"Index", true, DataDirKind::Other},
      {"attachments", false, DataDirKind::Other},
      {"crashes", false, DataDirKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(settings::data_dir_kind(c.name, c.dir), c.kind) << c.name;
}

TEST(DataDirScan, FoldersCountEverythingBelowLinksNothingAndTheLargestComeFirst) {
  TempDir dir;
  write_file(dir.path() / "vek.db", std::string(100, 'd'));
  write_file(dir.path() / "user.toml", std::string(10, 'c'));
  write_file(dir.path() / "local.toml", std::string(10, 'c'));
  write_file(dir.path() / "index" / "a", std::string(70, 'i'));
  write_file(dir.path() / "index" / "deep" / "b", std::string(80, 'i'));
  write_file(dir.path() / "empty" / ".keep", "");
  std::filesystem::create_symlink(dir.path() / "vek.db", dir.path() / "link.db");
  // A link inside index back to index: following it would count the folder again or never end.
  std::filesystem::create_directory_symlink(dir.path() / "index", dir.path() / "index" / "loop");

  auto scan = settings::scan_data_dir(dir.path());
  ASSERT_TRUE(scan.ok()) << scan.error().message;
  // 100 + 10 + 10 + 70 + 80 + 0 bytes; the two links add nothing.
  EXPECT_EQ(scan->total_bytes, 270U);
  ASSERT_EQ(scan->entries.size(), 5U) << "the link is not listed";
  EXPECT_EQ(scan->entries[0].name, "index");
  EXPECT_EQ(scan->entries[0].size_bytes, 150U);
  EXPECT_TRUE(scan->entries[0].is_dir);
  EXPECT_EQ(scan->entries[0].kind, DataDirKind::SearchIndex);
  EXPECT_EQ(scan->entries[1].name, "vek.db");
  EXPECT_TRUE(scan->entries[1].modified.has_value());
  // The two 10-byte files tie, and their order depends on the directory listing, so only sizes are
  // checked.
  EXPECT_EQ(scan->entries[2].size_bytes, 10U);
  EXPECT_EQ(scan->entries[3].size_bytes, 10U);
  EXPECT_EQ(scan->entries[4].name, "empty");

  // A folder that does not exist gives an empty scan rather than an error, and root still names
  // the path asked for.
  auto missing = settings::scan_data_dir(dir.path() / "nowhere");
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->entries.empty());
  EXPECT_EQ(missing->root, dir.path() / "nowhere");
}

TEST(DataDirScan, ALinkNamedLikeTheDatabaseCountsNothing) {
  TempDir dir;
  TempDir elsewhere;
  write_file(elsewhere.path() / "big", std::string(500, 'x'));
  // Neither the link's name nor the 500 bytes behind it may reach the scan.
  std::filesystem::create_symlink(elsewhere.path() / "big", dir.path() / "vek.db");
  auto scan = settings::scan_data_dir(dir.path());
  ASSERT_TRUE(scan.ok()) << scan.error().message;
  EXPECT_TRUE(scan->entries.empty());
  EXPECT_EQ(scan->total_bytes, 0U);
}

TEST(DataDirScan, EqualSizesKeepTheListingOrderAndAPipeCountsAsAFile) {
  TempDir dir;
  for (const char* name : {"c", "a", "d", "b"}) write_file(dir.path() / name, "xy");
  write_file(dir.path() / "vek.db", "larger");
  // A pipe has no size to add, so it sorts last. Opening it to read could block, as nothing writes
  // to it.
  ASSERT_EQ(::mkfifo((dir.path() / "agent.sock").c_str(), 0600), 0);
  std::vector<std::string> listed;
  // Notes the order in which the directory itself lists the four one-letter files; equal sizes
  // must keep it, which an unstable sort would not promise.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().size() == 1) listed.push_back(e.path().filename().string());

  auto scan = settings::scan_data_dir(dir.path());
  ASSERT_TRUE(scan.ok()) << scan.error().message;
  ASSERT_EQ(scan->entries.size(), 6U);
  EXPECT_EQ(scan->entries[0].name, "vek.db") << "a larger entry always comes first";
  std::vector<std::string> equal;
  for (size_t i = 1; i < 5; ++i) equal.push_back(scan->entries[i].name);
  EXPECT_EQ(equal, listed);
  EXPECT_EQ(scan->entries[5].name, "agent.sock");
  EXPECT_EQ(scan->entries[5].kind, DataDirKind::Other);
  EXPECT_FALSE(scan->entries[5].is_dir);
  // Four files of 2 bytes and one of 6: 14.
  EXPECT_EQ(scan->total_bytes, 14U);
}

TEST(DataDirScan, AnUnlistableAttachmentsFolderOrSubfolderEndsTheScan) {
  // Permission bits do not stop root, so the scan would succeed there.
  if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
  TempDir dir;
  write_file(dir.path() / "vek.db", "db");
  write_file(dir.path() / "attachments" / "2026" / "a", "x");
  for (const std::filesystem::path& locked :
       {dir.path() / "attachments", dir.path() / "attachments" / "2026"}) {
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    auto scan = settings::scan_data_dir(dir.path());
    // Restored before any check can leave the test, so that the next round starts from an open
    // folder and the temporary one can be removed.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    ASSERT_FALSE(scan.ok()) << "no partial list for " << locked;
    EXPECT_NE(scan.error().message.find(locked.filename().string()), std::string::npos)
        << scan.error().message;
  }
}

// The watch task over a channel the test publishes on, so every wake-up is the test's.
struct Watch : ::testing::Test {
  void SetUp() override {
    auto [tx, rx] = data::LatestValue<core::config::LayeredConfig>::make({});
    // Kept in an optional so that end can destroy it and thereby close the channel.
    sender.emplace(std::move(tx));
    path = dir.path() / "classifications.toml";
    write_file(path, "[rules]\n");
    ClassificationsWatch watch{rx, path, read_file_bytes(path),
                               [this](const std::string&, core::Currency) {
                                 ++rebuilds;
                                 return std::optional<state::PortfolioSnapshot>(state::PortfolioSnapshot{});
                               },
                               mailbox};
    task = std::thread(watch_classifications, std::move(watch));
  }
  // A new configuration version, as the watcher publishes for any edit of the folder.
  void wake() { sender->send({}); }
  // Ends the channel and waits for the task, which first looks at a version not yet seen.
  void end() {
    // The sender must go first: the task ends when the channel closes, and joining before that
    // would wait forever.
    sender.reset();
    task.join();
  }
  void TearDown() override {
    // A test that called end itself has joined already; a thread still joinable at destruction
    // would terminate the program.
    if (task.joinable()) end();
  }
  int snapshots_posted() {
    std::lock_guard lock(mailbox.ui->mu);
    // The slot holds one snapshot at most, so two rebuilds still count as 1 here. Taking it
    // empties the slot.
    return mailbox.ui->value.snapshot.take().has_value() ? 1 : 0;
  }
  TempDir dir;
  std::filesystem::path path;
  std::optional<data::LatestValue<core::config::LayeredConfig>::Sender> sender;
  window::MailboxHandle mailbox;
  std::atomic<int> rebuilds{0};
  std::thread task;
};

TEST_F(Watch, OnlyAChangeOfTheFilesBytesRebuilds) {
  log::Capture logs;
  write_file(path, "[rules]\n");  // saved unchanged
  write_file(dir.path() / "user.toml", "[display]\n");
  wake();
  // The task looks at the unseen version before it ends, so a count of 0 means it compared and
  // found no change.
  end();
  EXPECT_EQ(rebuilds, 0);
  EXPECT_EQ(logs.count("classifications.toml changed; rebuilding snapshot"), 0U);
}

TEST_F(Watch, DeletingAndRecreatingTheFileRebuildEachTime) {
  log::Capture logs;
  std::filesystem::remove(path);
  // The test waits for this rebuild before writing the file back: the channel keeps only the
  // latest value, so two quick wakes could merge and the absence go unseen.
  wake();
  while (rebuilds < 1) std::this_thread::sleep_for(1ms);
  write_file(path, "");  // back, empty: present differs from absent
  wake();
  while (rebuilds < 2) std::this_thread::sleep_for(1ms);
  wake();  // nothing changed since
  end();
  EXPECT_EQ(rebuilds, 2);
  EXPECT_EQ(snapshots_posted(), 1) << "the newest snapshot waits in the mailbox";
  EXPECT_EQ(logs.count("classifications.toml changed; rebuilding snapshot"), 2U);
}

// A configuration file broken while Vek runs is told in the window: a warning that stays,
// naming the file and its line, and a line in the activity log; once per fault.
TEST(ClassificationsWatchStart, ABrokenReloadIsToldInTheWindowOnce) {
  TempDir dir;
  write_file(dir.path() / "user.toml", "[display]\nx = 1\n");
  window::MailboxHandle mailbox;
  auto watcher = start_classifications_watch(dir.path(), {}, mailbox);
  ASSERT_TRUE(watcher.has_value());
  testing::fresh_toasts();
  // Saved whole by a rename, as editors do: no reload reads a half-written file.
  const auto save = [&](std::string_view text) {
    write_file(dir.path() / "user.toml.part", text);
    std::filesystem::rename(dir.path() / "user.toml.part", dir.path() / "user.toml");
  };
  // Swaps both lists out under one lock, so a log line and its work are taken together and both
  // lists are left empty.
  const auto take = [&] {
    std::lock_guard lock(mailbox.ui->mu);
    std::pair out{std::exchange(mailbox.ui->value.activity, {}),
                  std::exchange(mailbox.ui->value.finished_work, {})};
    return out;
  };
  save("[display]\nx = [\n");
  std::vector<activity::ActivityEntry> lines;
  std::vector<std::function<void()>> work;
  // Polls for up to 4 seconds, 400 times 10 ms, and stops at the first work, so lines holds what
  // came in the same take.
  for (int i = 0; i < 400 && work.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    std::tie(lines, work) = take();
  }
  ASSERT_EQ(work.size(), 1U);
  for (auto& apply : work) apply();  // as the window's drain runs it
  const std::vector<toast::Toast> toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1U);
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Warning);
  EXPECT_TRUE(toasts[0].until_dismissed);
  EXPECT_EQ(toasts[0].title, toast::kConfigReloadTitle);
  const std::string body = toasts[0].body.value_or("");
  EXPECT_NE(body.find("user.toml"), std::string::npos) << body;
  // The array is opened on the second line of the saved text and never closed.
  EXPECT_NE(body.find("line 2"), std::string::npos) << body;
  EXPECT_NE(body.find("Vek keeps the settings it had"), std::string::npos) << body;
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NE(lines[0].message.find("A configuration change was not applied. "), std::string::npos);

  save("[display]\nx = [\n");  // the same fault saved again
  // Nothing is expected, so there is nothing to poll for: a fixed wait gives a repeated message
  // time to show.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(take().second.empty()) << "told once";

  // Mended: the warning goes, as the file reads again.
  (void)testing::global_toasts()->take_withdrawn();
  save("[display]\nx = 2\n");
  work.clear();
  for (int i = 0; i < 400 && work.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    work = take().second;
  }
  ASSERT_EQ(work.size(), 1U);
  for (auto& apply : work) apply();
  EXPECT_EQ(testing::global_toasts()->take_withdrawn(),
            (std::vector<std::string>{std::string(toast::kConfigReloadTitle)}));
  EXPECT_TRUE(testing::drain_toasts().empty());
}

TEST(ClassificationsWatchStart, AWatcherThatCannotStartIsLoggedAndNothingRuns) {
  TempDir dir;
  log::Capture logs;
  auto watcher = start_classifications_watch(dir.path() / "not-there", {}, window::MailboxHandle{});
  EXPECT_FALSE(watcher.has_value());
  EXPECT_EQ(logs.count("config watcher failed to start: "), 1U);
}

}  // namespace
}  // namespace vek::app::services
