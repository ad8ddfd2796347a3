/*
 * Runs the vault watcher on real temporary folders, then the vault tasks on a test database. In
 * the watcher tests, callbacks turn events into note paths and push them into a mutex-guarded
 * record, on which the test thread waits through a condition variable. The task tests publish a
 * context holding the runtime, repository and mailbox; folder switches and watcher restarts work
 * from it without being handed it. Results then show up in the database, the vault folder, the
 * toast queue, the log or the mailbox, and those that come from a worker are polled for. The last
 * tests cover the lists written at a quit, each of which is read back once.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "app/logic/pages/settings/notes_vault.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/services/vault/vault_watcher.h"
#include "app/logic/tests/toast_fixture.h"
#include "data/notes_vault/disk_vault.h"
#include "data/repo/notes.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"

namespace vek::app::startup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using data::notes_vault::VaultEvent;
using data::testing::read_text;
using data::testing::TempDir;
using data::testing::write_bytes;

// Only a safety net: every wait below ends as soon as its condition holds.
constexpr auto kPatience = 60s;

// What the watcher delivered, filtered as the vault's batch handler filters it.
struct Deliveries {
  // Guards batches and full_passes, which the watcher's callbacks write while the test thread
  // reads them.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::vector<fs::path>> batches;
  int full_passes = 0;

  // The predicate runs with mu held, so it must read the fields directly and never lock mu itself.
  // It is checked before the first sleep, so a batch that has already arrived is not missed. False
  // means kPatience ran out.
  template <class Pred>
  bool wait(Pred pred) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, kPatience, [&] { return pred(); });
  }
  // Takes no lock: the caller must hold mu, as it does when this runs inside a wait() predicate.
  bool seen(const fs::path& p) {
    for (const auto& b : batches)
      for (const auto& q : b)
        if (q == p) return true;
    return false;
  }
  // Joins the batches in order of arrival and keeps duplicates, so a comparison with an exact list
  // also fails when a path was delivered twice. The caller must hold mu.
  std::vector<fs::path> all() {
    std::vector<fs::path> out;
    for (const auto& b : batches) out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};

struct WatcherTest : ::testing::Test {
  TempDir dir;
  fs::path root;
  Deliveries got;
  std::unique_ptr<VaultWatcher> watcher;

  void SetUp() override {
    // Expected paths are compared by plain equality, so links in the temporary path are resolved
    // once here and every expected path is built from this root.
    root = fs::canonical(dir.path()) / "vault";
    // Both folders exist before the watcher starts; the test for left-out folders writes into them
    // without creating them.
    fs::create_directories(root / ".vek");
    fs::create_directories(root / "attachments");
  }
  // The callbacks write into `got` through `this`, so the watcher is dropped while the fixture's
  // members still exist.
  void TearDown() override { watcher.reset(); }

  // The settle time decides how writes group: a burst with a pause longer than this could be split
  // into two batches. An empty add_watch is passed on as it is; only the watch limit test supplies
  // its own.
  void start(std::chrono::milliseconds settle = 1000ms, VaultWatcher::AddWatch add_watch = {}) {
    auto w = VaultWatcher::start(
        root,
        [this](const std::vector<VaultEvent>& events) {
          // Filtering happens before the lock is taken, so a waiting test is not held up by it.
          // The result is pushed even when no path is left, so batches.size() counts callbacks and
          // not just those that carried notes.
          auto paths = data::notes_vault::batch_paths(root, events);
          std::lock_guard lock(got.mu);
          got.batches.push_back(std::move(paths));
          got.cv.notify_all();
        },
        [this] {
          std::lock_guard lock(got.mu);
          ++got.full_passes;
          got.cv.notify_all();
        },
        {settle, std::move(add_watch)});
    ASSERT_TRUE(w) << w.error().message;
    watcher = std::move(*w);
  }
  bool wait_for(const fs::path& p) {
    return got.wait([&] { return got.seen(p); });
  }
};

TEST_F(WatcherTest, QuickWritesSettleIntoOneBatch) {
  start();
  // Ten writes go to three files: n0.md gets v0, v3, v6 and v9, while n1.md and n2.md get three
  // writes each.
  for (int i = 0; i < 10; ++i)
    write_bytes(root / ("n" + std::to_string(i % 3) + ".md"), "v" + std::to_string(i));
  // The first batch must be in before later.md is written, or that write could join the burst and
  // leave a single batch.
  ASSERT_TRUE(got.wait([&] { return !got.batches.empty(); }));
  // Anything left from the burst would come before the next write's batch.
  write_bytes(root / "later.md", "x");
  ASSERT_TRUE(wait_for(root / "later.md"));
  // Taken only after the last wait, because wait() locks the same mutex and would deadlock if it
  // were already held here.
  std::lock_guard lock(got.mu);
  ASSERT_EQ(got.batches.size(), 2u);
  // The ten writes come out as three paths, each once and in sorted order.
  EXPECT_EQ(got.batches[0], (std::vector<fs::path>{root / "n0.md", root / "n1.md", root / "n2.md"}));
  EXPECT_EQ(got.batches[1], (std::vector<fs::path>{root / "later.md"}));
}

TEST_F(WatcherTest, NotesInNewFoldersArriveEvenWhenWrittenBeforeTheirWatch) {
  start(300ms);
  // The files follow the folders at once, so a write may happen before its folder has a watch and
  // raise no event. Such a note can only be found by looking through the new folder.
  fs::create_directories(root / "a" / "b" / "c");
  write_bytes(root / "a" / "b" / "c" / "deep.md", "x");
  // The upper-case extension shows that .MD counts as a note just like .md.
  write_bytes(root / "a" / "top.MD", "x");
  ASSERT_TRUE(wait_for(root / "a" / "b" / "c" / "deep.md"));
  ASSERT_TRUE(wait_for(root / "a" / "top.MD"));
  // And the new folders are watched from then on.
  write_bytes(root / "a" / "b" / "after.md", "x");
  EXPECT_TRUE(wait_for(root / "a" / "b" / "after.md"));
}

TEST_F(WatcherTest, AFolderMovedInIsScannedIntoABatch) {
  // The tree is filled outside root, so the watcher gets no event for either note; all it can see
  // is the rename. Both places lie in one temporary folder, which lets fs::rename move the tree as
  // a whole.
  fs::create_directories(dir.path() / "outside" / "moved" / "sub");
  write_bytes(dir.path() / "outside" / "moved" / "one.md", "x");
  write_bytes(dir.path() / "outside" / "moved" / "sub" / "two.md", "x");
  start(300ms);
  fs::rename(dir.path() / "outside" / "moved", root / "moved");
  EXPECT_TRUE(wait_for(root / "moved" / "one.md"));
  EXPECT_TRUE(wait_for(root / "moved" / "sub" / "two.md"));
}

TEST_F(WatcherTest, HiddenAttachmentsOtherFilesAndLinkedFoldersNeverArrive) {
  fs::create_directories(dir.path() / "outside");
  start(300ms);
  // The link is inside root but its target is not; away.md is later written at the target's real
  // path and must not arrive through the link.
  fs::create_directory_symlink(dir.path() / "outside", root / "linked");
  fs::create_directories(root / "notes" / "attachments");
  fs::create_directories(root / ".hidden");
  write_bytes(root / ".vek" / "vault.md", "x");
  write_bytes(root / ".hidden" / "x.md", "x");
  write_bytes(root / "attachments" / "y.md", "x");
  write_bytes(root / ".dot.md", "x");
  write_bytes(root / "plain.txt", "x");
  // A name that is nothing but the extension counts as a hidden file, not as a note.
  write_bytes(root / ".md", "x");
  write_bytes(dir.path() / "outside" / "away.md", "x");
  write_bytes(root / "notes" / "attachments" / "deeper.md", "x");  // only the top folder is left out
  // Written last as a marker: once it has arrived, unwanted paths from the earlier writes should
  // have shown up too. deeper.md sits in a new folder and may come by a scan instead, so it gets
  // its own wait.
  write_bytes(root / "last.md", "x");
  ASSERT_TRUE(wait_for(root / "last.md"));
  ASSERT_TRUE(wait_for(root / "notes" / "attachments" / "deeper.md"));
  std::lock_guard lock(got.mu);
  std::vector<fs::path> all = got.all();
  // How the paths are split into batches and in which order they come is left open, so only the
  // sorted whole is compared.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<fs::path>{root / "last.md", root / "notes" / "attachments" / "deeper.md"}));
}

TEST_F(WatcherTest, LostEventsLeadToOneFullPassInsteadOfABatch) {
  start(300ms);
  watcher->inject_overflow();
  // The pass must be over before after.md is written; otherwise the pass could cover that write
  // and no batch would come for it.
  ASSERT_TRUE(got.wait([&] { return got.full_passes == 1; }));
  write_bytes(root / "after.md", "x");
  ASSERT_TRUE(wait_for(root / "after.md"));
  std::lock_guard lock(got.mu);
  EXPECT_EQ(got.full_passes, 1);
  // The overflow itself added no batch; the one counted here is after.md's.
  EXPECT_EQ(got.batches.size(), 1u);
}

TEST_F(WatcherTest, AWatchLimitStopsTheStart) {
  // Gives the watcher a second folder to watch besides root, so that the failing second call below
  // is reached.
  fs::create_directories(root / "sub");
  int calls = 0;
  // Stands in for inotify_add_watch: the first call goes through to the system, the second fails
  // as the kernel does when the user's watches are used up, with -1 and errno set to ENOSPC. One
  // failed watch has to fail the whole start.
  auto w = VaultWatcher::start(root, {}, {}, {300ms, [&](int fd, const char* path, uint32_t mask) {
                                                if (++calls == 2) {
                                                  errno = ENOSPC;
                                                  return -1;
                                                }
                                                return inotify_add_watch(fd, path, mask);
                                              }});
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().message, std::system_category().message(ENOSPC));
}

// ------------------------------------------------------------------------ vault tasks

struct VaultTasksTest : data::store_testing::StoreFixture {
  TempDir folders;
  fs::path root;
  std::shared_ptr<data::SqliteRepository> shared;
  std::unique_ptr<data::Runtime> runtime;
  window::MailboxHandle mailbox;

  void SetUp() override {
    StoreFixture::SetUp();
    testing_toasts_drained();
    root = fs::canonical(folders.path()) / "vault";
    // The fixture's `repo` stays the owner: the deleter does nothing, so dropping the last copy of
    // this pointer doesn't free the repository. Both names reach the same object, and a vault set
    // through one is seen through the other.
    shared = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    // Two workers; the test that keeps every worker busy spawns exactly two blocking tasks and has
    // to change along with this number.
    auto rt = data::Runtime::create({2, nullptr, nullptr});
    ASSERT_TRUE(rt);
    runtime = std::move(*rt);
    // The published context is reached through free functions rather than the fixture, so one left
    // by an earlier test would be picked up here. The test without a context depends on this.
    clear_notes_slots();
  }
  void TearDown() override {
    // The context holds a handle to the runtime, so it is withdrawn before the runtime shuts down.
    clear_notes_slots();
    runtime->shutdown();
  }
  static void testing_toasts_drained() { app::testing::drain_toasts(); }

  // SetUp only names root; opening the vault is what creates the folder. A failed open records a
  // test failure and returns null.
  std::shared_ptr<data::notes_vault::DiskVault> open_vault(const fs::path& at) {
    auto v = data::notes_vault::DiskVault::open(at);
    EXPECT_TRUE(v) << v.error().fmt();
    return v ? *v : nullptr;
  }
  // Saves through the repository. Where no vault has been set yet, the note exists only as a
  // database row, and a later pass has to write its file.
  void save_note(const std::string& id, const std::string& title) {
    auto n = core::UserEvent::create(
        core::UserEventId(id), core::NoteScope::portfolio(), std::chrono::year{2024} / 3 / 5, std::nullopt,
        title, std::string("Body\n"), std::nullopt, *core::parse_rfc3339("2024-03-05T08:00:00Z"),
        *core::parse_rfc3339("2024-03-05T09:00:00Z"));
    ASSERT_TRUE(n);
    ASSERT_TRUE(data::repo::save_note(*repo, *n, data::stored::AuditActor::User, false));
  }
  // Publishes the context and also returns it: start_vault_watcher takes it as an argument, while
  // switch_notes_vault_to is given only a folder and relies on the published one.
  NotesContext context() {
    auto c = std::make_shared<const NotesWatchContext>(NotesWatchContext{runtime->handle(), shared, mailbox});
    publish_notes_context(c);
    return c;
  }
  // Waits for a notes reload to be pending in the window's mailbox. The lock is released between
  // looks so that the worker can post; false means nothing came within kPatience.
  bool notes_reloaded() {
    for (auto until = std::chrono::steady_clock::now() + kPatience;
         std::chrono::steady_clock::now() < until;) {
      {
        std::lock_guard lock(mailbox.ui->mu);
        if (mailbox.ui->value.notes.pending()) return true;
      }
      std::this_thread::yield();
    }
    return false;
  }
  // Toasts pushed from a worker: polled until `n` arrived.
  std::vector<toast::Toast> toasts(size_t n) {
    std::vector<toast::Toast> out;
    for (auto until = std::chrono::steady_clock::now() + kPatience;
         out.size() < n && std::chrono::steady_clock::now() < until;) {
      for (auto& t : app::testing::drain_toasts()) out.push_back(std::move(t));
      std::this_thread::yield();
    }
    return out;
  }
};

TEST_F(VaultTasksTest, StartPassAnnouncesNotesWrittenOutWithTheRightPlural) {
  for (int i = 0; i < 12; ++i) save_note("ue-" + std::to_string(i), "Note " + std::to_string(i));
  auto vault = open_vault(root);
  // The pass runs on the calling thread, so its toasts can be drained straight away without
  // polling.
  reconcile_vault_at_start(vault, *repo);
  auto pushed = app::testing::drain_toasts();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].kind, toast::ToastKind::Info);
  EXPECT_EQ(pushed[0].title, "Notes are now markdown files");
  EXPECT_EQ(pushed[0].body, "12 notes written to " + root.string());

  reconcile_vault_at_start(vault, *repo);  // every note has its file now
  EXPECT_TRUE(app::testing::drain_toasts().empty());

  save_note("ue-one", "Single");
  reconcile_vault_at_start(vault, *repo);
  pushed = app::testing::drain_toasts();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].body, "1 note written to " + root.string());
}

TEST_F(VaultTasksTest, StartPassNamesTheEntriesItLeftAlone) {
  auto vault = open_vault(root);
  write_bytes(root / "Real.md", "text\n");
  fs::create_symlink(root / "Real.md", root / "Link.md");
  // Opening a FIFO for reading normally blocks until a writer appears, so a pass that opened every
  // *.md entry could hang here. The entry has to be judged by its type first.
  ASSERT_EQ(::mkfifo((root / "Pipe.md").c_str(), 0600), 0);
  std::vector<std::string> left = reconcile_vault_at_start(vault, *repo).passed_over;
  // Directory order is not fixed, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left, (std::vector<std::string>{"Link.md", "Pipe.md"}));
  EXPECT_EQ(passed_over_text(left),
            "Notes vault: 2 entries left alone, not regular files (links, FIFOs): Link.md, Pipe.md");
  std::vector<std::string> many;
  // Of twelve names the text ends its list at the tenth, n9.md, and counts the other two.
  for (int i = 0; i < 12; ++i) many.push_back("n" + std::to_string(i) + ".md");
  EXPECT_TRUE(passed_over_text(many).ends_with("n9.md, and 2 more"));
}

TEST_F(VaultTasksTest, AFailedStartPassWarnsWithoutAToast) {
  // Without its table the pass fails at the database, while the folder itself still opens.
  exec("DROP TABLE user_events");
  log::Capture logs;
  reconcile_vault_at_start(open_vault(root), *repo);
  EXPECT_EQ(logs.count("notes vault reconcile failed: "), 1u);
  EXPECT_TRUE(app::testing::drain_toasts().empty());
}

TEST_F(VaultTasksTest, SwitchMovesWritesAndTheWatcherThenReloads) {
  // Saved before a vault is set, so Alpha.md can only appear in the new folder if the switch's
  // pass writes it there.
  save_note("ue-1", "Alpha");
  shared->set_vault(open_vault(root));
  auto ctx = context();
  start_vault_watcher(ctx);
  const fs::path next = fs::canonical(folders.path()) / "next";
  log::Capture logs;
  switch_notes_vault_to(next);
  // The pass ends on a worker, so the file and log checks below wait for the reload first.
  ASSERT_TRUE(notes_reloaded());
  EXPECT_EQ(shared->vault()->root(), next);
  EXPECT_TRUE(vault_watcher_running());
  auto pushed = toasts(1);
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].title, "Notes folder changed");
  EXPECT_EQ(pushed[0].body, "Now reading and writing notes in " + next.string());
  EXPECT_TRUE(fs::exists(next / "Alpha.md"));
  EXPECT_EQ(logs.count("notes vault relocated and reconciled"), 1u);
}

// The switch from the settings leaves both records (the old vault's last marks, the new one's
// first) to a worker: with every worker busy, neither is written yet when it returns.
TEST_F(VaultTasksTest, SwitchWritesBothRecordsOnAWorker) {
  auto old = open_vault(root);
  shared->set_vault(old);
  (void)context();
  const fs::path old_record = root / ".vek" / "vault.json";
  old->record_file("ue-9", "Nine.md", "00");  // just after the open's write: due at a flush
  ASSERT_EQ(read_text(old_record).find("Nine.md"), std::string::npos);

  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<int> busy{0};
  // Each task reports in through `busy` and then holds its worker until the gate opens. The shared
  // future is copied into each task, so both can wait on it.
  for (int i = 0; i < 2; ++i)
    runtime->handle().spawn([gate, &busy] {
      ++busy;
      gate.wait();
    });
  // Opens the gate if an ASSERT leaves the test early. After the normal release further down, this
  // second set_value throws future_error, which is caught because an exception must not leave a
  // destructor.
  struct Release {
    std::promise<void>& p;
    ~Release() {
      try {
        p.set_value();
      } catch (const std::future_error&) {}
    }
  } released{release};
  const auto becomes = [](const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + kPatience;
         std::chrono::steady_clock::now() < until;) {
      if (done()) return true;
      std::this_thread::yield();
    }
    return done();
  };
  // Both workers must be held before the switch, or a free one could write the records and make
  // the checks after it fail.
  ASSERT_TRUE(becomes([&] { return busy == 2; }));

  const fs::path next = fs::canonical(folders.path()) / "next";
  switch_notes_vault_to(next);
  // The vault is swapped on the calling thread, so this holds at once even though no worker is
  // free.
  EXPECT_EQ(shared->vault()->root(), next);
  EXPECT_FALSE(fs::exists(next / ".vek" / "vault.json"));
  EXPECT_EQ(read_text(old_record).find("Nine.md"), std::string::npos);

  release.set_value();
  // The two records may be written in either order, so each is waited for separately.
  EXPECT_TRUE(becomes([&] { return fs::exists(next / ".vek" / "vault.json"); }));
  EXPECT_TRUE(becomes([&] { return read_text(old_record).find("Nine.md") != std::string::npos; }));
}

TEST_F(VaultTasksTest, AFailedRelocationPassStillReloadsTheNotes) {
  auto ctx = context();
  exec("DROP TABLE user_events");
  // The folder opens, so the switch goes ahead; only the pass over the notes fails, and the window
  // must still reload.
  switch_notes_vault_to(root);
  ASSERT_TRUE(notes_reloaded());
  auto pushed = toasts(1);
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].kind, toast::ToastKind::Error);
  EXPECT_EQ(pushed[0].title, "Notes folder changed, but it couldn't be read");
  EXPECT_FALSE(pushed[0].body->empty());
}

TEST_F(VaultTasksTest, SwitchToTheSameFolderThroughALinkDoesNothing) {
  auto vault = open_vault(root);
  shared->set_vault(vault);
  context();
  // The link has a different path but leads to the same folder, so comparing the path text alone
  // would count as a change.
  fs::create_directory_symlink(root, folders.path() / "link");
  switch_notes_vault_to(folders.path() / "link");
  // Compares the pointers: the vault must be the very same object, not a second one opened on the
  // same folder.
  EXPECT_EQ(shared->vault(), vault);
  EXPECT_FALSE(vault_watcher_running());
  EXPECT_TRUE(app::testing::drain_toasts().empty());
}

TEST_F(VaultTasksTest, AnUnopenableFolderKeepsTheOldVault) {
  auto vault = open_vault(root);
  shared->set_vault(vault);
  start_vault_watcher(context());
  // A regular file stands where the vault's parent folder would be, so the folder can be neither
  // created nor opened.
  write_bytes(folders.path() / "file", "x");
  const fs::path bad = folders.path() / "file" / "vault";
  switch_notes_vault_to(bad);
  EXPECT_EQ(shared->vault(), vault);
  EXPECT_TRUE(vault_watcher_running());
  // Drained without polling: a failed open is reported before the switch returns.
  auto pushed = app::testing::drain_toasts();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].kind, toast::ToastKind::Error);
  EXPECT_EQ(pushed[0].title, "Couldn't open the notes folder");
  // rfind with position 0 tests for a prefix: the body starts with the folder and ": ", and the
  // reason after that is left open.
  EXPECT_EQ(pushed[0].body->rfind(bad.string() + ": ", 0), 0u);
}

TEST_F(VaultTasksTest, NothingHappensBeforeStartUpPublishedAContext) {
  // No context was published, so the switch has nothing to work on and ends before it opens the
  // vault, which would have created root.
  switch_notes_vault_to(root);
  EXPECT_EQ(shared->vault(), nullptr);
  EXPECT_FALSE(fs::exists(root));
}

TEST_F(VaultTasksTest, AnEditInTheVaultReachesTheDatabaseAndTheWindow) {
  save_note("ue-1", "Alpha");
  auto vault = open_vault(root);
  shared->set_vault(vault);
  // Writes Alpha.md before the watcher starts, so the later write is an edit of a file the vault
  // already knows.
  reconcile_vault_at_start(vault, *repo);
  app::testing::drain_toasts();
  start_vault_watcher(context());
  // The old text is read back and kept in front, so whatever the vault wrote into the file still
  // ties it to ue-1 and only the body grows.
  write_bytes(root / "Alpha.md", read_text(root / "Alpha.md") + "edited elsewhere\n");
  ASSERT_TRUE(notes_reloaded());
  EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = 'ue-1'"),
            (std::vector<std::string>{"Body\nedited elsewhere\n"}));
}

// The settings' move of the notes: with the watcher stopped while the sources go, the
// database keeps every note, whether the new folder is then switched to or not; a note
// written after the restart shows that the watcher runs again.
TEST_F(VaultTasksTest, NotesMovedWithTheWatcherStoppedStayInTheDatabase) {
  for (int i = 0; i < 3; ++i) save_note("ue-" + std::to_string(i), "Note " + std::to_string(i));
  auto vault = open_vault(root);
  shared->set_vault(vault);
  reconcile_vault_at_start(vault, *repo);
  app::testing::drain_toasts();
  start_vault_watcher(context());
  const auto count = [&] { return lines("SELECT count(*) FROM user_events"); };
  const auto count_becomes = [&](const std::string& n) {
    for (auto until = std::chrono::steady_clock::now() + kPatience;
         std::chrono::steady_clock::now() < until;) {
      if (count() == std::vector<std::string>{n}) return true;
      std::this_thread::yield();
    }
    return false;
  };

  // With the watcher running, the files leaving root would reach it as deletions and could take
  // their notes out of the database.
  stop_vault_watcher();
  const fs::path next = fs::canonical(folders.path()) / "next";
  auto moved = app::settings::move_vault_notes(root, next);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(moved->notes.size(), 3u);
  // The setting could not be saved: the vault stays where it was, now without its files.
  restart_vault_watcher();
  EXPECT_TRUE(vault_watcher_running());
  write_bytes(root / "Later.md", "written after the restart\n");
  // The three moved notes, which no longer have files in root, plus Later.md make four. A restart
  // that treated the missing files as deletions would give a lower count.
  ASSERT_TRUE(count_becomes("4"));

  stop_vault_watcher();
  switch_notes_vault_to(next);
  restart_vault_watcher();
  ASSERT_TRUE(notes_reloaded());
  EXPECT_EQ(shared->vault()->root(), next);
  // Later.md was written to root after the move and has no file in `next`, yet its note survives
  // the switch as well.
  EXPECT_EQ(count(), std::vector<std::string>{"4"});
  EXPECT_EQ(current_vault_folder(), next);
}

// The next start says what failed at the quit for each copy it kept, one sentence per
// cause; a list an older build wrote (paths only) reads as the database having failed.
TEST_F(VaultTasksTest, TheCopiesKeptAtTheQuitSayWhatFailed) {
  // Set on `repo` but read through `shared` below; both are the same object.
  repo->set_vault(open_vault(root));
  (void)context();
  struct Case {
    std::vector<std::pair<std::string, std::string>> remembered;  // copy, cause
    std::string old_lines;                                        // as an older build wrote them
    std::string text;
  };
  const std::string tail = "Open the note to add it back or discard it.";
  // The second case mixes two causes: A and C share one and are joined in a single sentence
  // although B stands between them, and the sentences follow the order in which the causes first
  // appear. B's name contains a tab, which has to come back unchanged.
  const std::vector<Case> cases = {
      {{{"Plan (unsaved in Vek).txt", "The database could not be written (database is locked)"}},
       "",
       "The database could not be written (database is locked), so the unsaved text is kept in "
       "\u201cPlan (unsaved in Vek).txt\u201d in the notes folder. " +
           tail},
      {{{"A (unsaved in Vek).txt", "The note's file could not be written (A.md is read-only)"},
        {"sub/B\t1 (unsaved in Vek).txt", "The note's file was edited outside Vek"},
        {"C (unsaved in Vek).txt", "The note's file could not be written (A.md is read-only)"}},
       "",
       "The note's file could not be written (A.md is read-only), so the unsaved text is kept in "
       "\u201cA (unsaved in Vek).txt\u201d and \u201cC (unsaved in Vek).txt\u201d in the notes folder. "
       "The note's file was edited outside Vek, so the unsaved text is kept in "
       "\u201csub/B\t1 (unsaved in Vek).txt\u201d in the notes folder. " +
           tail},
      {{},
       "Old (unsaved in Vek).txt\n",
       "The database could not be written, so the unsaved text is kept in \u201cOld (unsaved in "
       "Vek).txt\u201d in the notes folder. " +
           tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.old_lines.empty()) write_bytes(root / ".vek" / "kept-at-quit", c.old_lines);
    for (const auto& [copy, why] : c.remembered) remember_kept_at_quit(root / copy, why);
    const auto kept = take_kept_at_quit(*shared->vault());
    EXPECT_EQ(kept_at_quit_text(kept), c.text);
    // Taking the list also empties it, which the next case needs because all cases share one
    // vault.
    EXPECT_TRUE(take_kept_at_quit(*shared->vault()).empty()) << "told once";
  }
}

// The notes a quit stored from an open dialog are named once at the next start, each as the
// store and the vault hold it: not one whose save never arrived, nor one edited since.
TEST_F(VaultTasksTest, TheNotesAQuitStoredAreNamedOnceAtTheNextStart) {
  repo->set_vault(open_vault(root));
  (void)context();
  // Builds a note whose text and creation time are fixed, so that two versions of one id differ
  // only in title and in the update stamp `at`.
  const auto note = [](const std::string& id, const std::string& title, const char* at) {
    auto n = core::UserEvent::create(core::UserEventId(id), core::NoteScope::portfolio(),
                                     std::chrono::year{2024} / 3 / 5, std::nullopt, title,
                                     std::string("typed at the quit\n"), std::nullopt,
                                     *core::parse_rfc3339("2024-03-05T08:00:00Z"), *core::parse_rfc3339(at));
    EXPECT_TRUE(n);
    return *n;
  };
  // A start that read the file in again holds the stamp to the second, as the file has it.
  const core::UserEvent plan = note("ue-plan", "Plan", "2024-03-05T09:00:00.123456789Z");
  const core::UserEvent rates = note("ue-rates", "Rates", "2024-03-05T09:00:01Z");
  const core::UserEvent lost = note("ue-lost", "Lost", "2024-03-05T09:00:02Z");
  const core::UserEvent older = note("ue-older", "Older", "2024-03-05T09:00:03Z");
  const core::UserEvent edited = note("ue-edited", "Edited", "2024-03-05T09:00:04Z");
  for (const core::UserEvent& n : {plan, rates, edited}) {
    remember_saved_at_quit(n);
    ASSERT_TRUE(data::repo::save_note_task(*repo, n)) << n.title;
  }
  // Stores Plan again with its stamp cut from 09:00:00.123456789 to 09:00:00. It must still match
  // the remembered one, so stamps are compared by whole seconds.
  ASSERT_TRUE(data::repo::save_note_task(*repo, note("ue-plan", "Plan", "2024-03-05T09:00:00Z")));
  remember_saved_at_quit(lost);  // its save never arrived
  // Stored before, but the quit's copy never arrived.
  ASSERT_TRUE(data::repo::save_note_task(*repo, note("ue-older", "Older", "2024-03-05T08:30:00Z")));
  remember_saved_at_quit(older);
  // Edited since (in its file, read in by the next start's pass).
  ASSERT_TRUE(data::repo::save_note_task(*repo, note("ue-edited", "Edited later", "2024-03-06T10:00:00Z")));
  remember_saved_at_quit(plan);  // kept twice, named once
  // Adds two lines that can't be used, one without a tab and one with a word where the time
  // belongs. They must be skipped without losing the good lines before them, including the one for
  // ue-rates.
  write_bytes(root / ".vek" / "saved-at-quit",
              read_text(root / ".vek" / "saved-at-quit") + "no tab here\nue-rates\tsoon\n");

  const std::vector<SavedAtQuit> saved = take_saved_at_quit(*shared->vault(), *repo);
  // Five notes were remembered and two remain: Lost is not in the store, Older is there only with
  // its 08:30:00 stamp, and Edited now has a later one. The rest keep the order in which they were
  // first remembered, so the repeated Plan stays first.
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], (SavedAtQuit{"ue-plan", "Plan", shared->vault()->note_path_of("ue-plan")}));
  EXPECT_EQ(saved[1], (SavedAtQuit{"ue-rates", "Rates", shared->vault()->note_path_of("ue-rates")}));
  // Must hold before `file` is dereferenced here and in the notice below. The path is relative to
  // the vault's root.
  ASSERT_TRUE(saved[0].file.has_value());
  EXPECT_TRUE(fs::exists(root / *saved[0].file));
  EXPECT_TRUE(take_saved_at_quit(*shared->vault(), *repo).empty()) << "told once";
  EXPECT_FALSE(fs::exists(root / ".vek" / "saved-at-quit"));

  // A single note is named in the title and its file in the body; with two, the title gives the
  // number and the body lists the names.
  const SavedAtQuitNotice one = saved_at_quit_notice({saved[0]});
  EXPECT_EQ(one.title, "Kept the note you were writing when Vek quit: \u201cPlan\u201d");
  EXPECT_EQ(one.body, "It is in Notes, saved as \u201c" + *saved[0].file + "\u201d in the notes folder.");
  const SavedAtQuitNotice two = saved_at_quit_notice(saved);
  EXPECT_EQ(two.title, "Kept the 2 notes you were writing when Vek quit");
  EXPECT_EQ(two.body, "\u201cPlan\u201d and \u201cRates\u201d are in Notes.");
}

}  // namespace
}  // namespace vek::app::startup
