// Saved holdings views and notes written for the window on a real database: the store
// calls, the failure lines and toasts, the attachment folder of a deleted note, and the
// notes handed back to the window.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/logic/services/jobs/failed_note_saves.h"
#include "app/logic/services/jobs/record_jobs.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/tests/held_database.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/effects/saved_views_store.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/reconcile.h"
#include "data/tests/file_size_limit.h"
#include "data/tests/short_busy_wait.h"

namespace vek::app::jobs {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using std::chrono::year;

data::views::SavedView view(std::string id, std::string name) {
  data::views::SavedView v;
  v.id = std::move(id);
  v.scope = "holdings";
  v.name = std::move(name);
  return v;
}

// Readable, no longer writable, as a file another program locked down.
void make_read_only(const std::filesystem::path& file) {
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

class RecordJobs : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    env.env = data::Env{[this](std::string_view name) -> std::optional<std::string> {
                          if (name == "VEK_DATA_DIR" && data_dir) return data_dir->string();
                          return std::nullopt;
                        },
                        [] { return std::optional<std::string>(); }};
  }
  core::UserEvent note(const std::string& id) {
    const core::Instant at = time_point_cast<nanoseconds>(testing::kJobsWall);
    return core::UserEvent::create(core::UserEventId(id), core::NoteScope::portfolio(), year{2026} / 3 / 14,
                                   std::nullopt, "Title " + id, std::nullopt, std::nullopt, at, at)
        .value();
  }
  std::vector<std::string> posted_note_ids() {
    auto update = box().notes.take();
    if (!update) return {"<nothing posted>"};
    std::vector<std::string> ids;
    for (const auto& n : update->notes) ids.push_back(n.id.str());
    return ids;
  }
  // A notes folder the note saves write into, with the list of failed saves the window keeps.
  std::shared_ptr<data::notes_vault::DiskVault> with_vault() {
    auto vault = data::notes_vault::DiskVault::open(dir.path() / "vault");
    EXPECT_TRUE(vault.ok());
    if (!vault.ok()) return nullptr;
    repo->set_vault(*vault);
    env.failed_notes = std::make_shared<FailedNoteSaves>();
    return *vault;
  }
  // `n` saved with "first words" through the vault, then its file made read-only: that file.
  std::filesystem::path saved_then_read_only(data::notes_vault::DiskVault& vault, core::UserEvent& n) {
    n.body = "first words";
    env.failed_notes->handed(n, clock->now());
    note_save_job(env, n);
    const std::filesystem::path file = vault.root() / *vault.note_path_of(n.id.str());
    make_read_only(file);
    return file;
  }
  std::filesystem::path attachments(const std::string& note_id) {
    return *data_dir / "notes" / "attachments" / note_id;
  }
  std::optional<std::filesystem::path> data_dir = dir.path() / "data";
};

TEST_F(RecordJobs, SavedViewsAreStoredStarredAndDeletedWithTheirAuditRows) {
  saved_view_upsert_job(env, view("v1", "Growth"));
  saved_view_upsert_job(env, view("v2", "Income"));
  saved_view_star_job(env, "v1");
  saved_view_star_job(env, "v2");
  saved_view_delete_job(env, "v1");
  saved_view_delete_job(env, "v-none");
  EXPECT_EQ(lines("SELECT id, starred FROM saved_views ORDER BY id"), std::vector<std::string>{"v2|1"});
  const auto rows = audit();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[4], "saved_views.deleted|deleted saved view v1");
  EXPECT_EQ(rows[5], "saved_views.deleted|deleted saved view v-none");
  EXPECT_EQ(logged.records().size(), 0u);
}

// A refused write is logged and sent back to the window with the views as stored, so it can
// take back what it showed at once.
TEST_F(RecordJobs, SavedViewFailuresAreLoggedAndSentBackWithTheStoredViews) {
  saved_view_upsert_job(env, view("v1", "Growth"));  // a row for the refused update and delete
  refuse("saved_views");
  refuse("saved_views", "UPDATE");
  refuse("saved_views", "DELETE");
  saved_view_upsert_job(env, view("v2", "Income"));
  saved_view_upsert_job(env, view("v1", "Renamed"));
  saved_view_star_job(env, "v1");
  saved_view_delete_job(env, "v1");
  EXPECT_EQ(logged.count("saved view save failed: refused"), 2u);
  EXPECT_EQ(logged.count("saved view star failed: refused"), 1u);
  EXPECT_EQ(logged.count("saved view delete failed: refused"), 1u);
  EXPECT_TRUE(toasts_shown().empty());
  EXPECT_FALSE(box().notes.pending());

  using A = state::SavedViewRefusal::Action;
  const std::vector<state::SavedViewRefusal> refusals = box().saved_view_refusals;
  ASSERT_EQ(refusals.size(), 4u);
  const struct {
    A action;
    const char* id;
    const char* name;
    const char* text;
  } want[] = {
      {A::Save, "v2", "Income", "Couldn't save view \u201cIncome\u201d: refused"},
      {A::Save, "v1", "Renamed", "Couldn't save view \u201cRenamed\u201d: refused"},
      {A::Star, "v1", "Growth", "Couldn't set the default view: refused"},
      {A::Delete, "v1", "Growth", "Couldn't delete view \u201cGrowth\u201d: refused"},
  };
  for (size_t i = 0; i < refusals.size(); ++i) {
    EXPECT_EQ(refusals[i].action, want[i].action) << i;
    EXPECT_EQ(refusals[i].id, want[i].id) << i;
    EXPECT_EQ(refusals[i].name, want[i].name) << i;
    EXPECT_EQ(window::saved_view_refusal_text(refusals[i]), want[i].text) << i;
    ASSERT_TRUE(refusals[i].stored) << i;
    ASSERT_EQ(refusals[i].stored->size(), 1u) << "only what the store holds";
    EXPECT_EQ(refusals[i].stored->front().name, "Growth");
  }
}

TEST_F(RecordJobs, ANoteSavedOrDeletedSendsTheWindowItsNotesAfresh) {
  note_save_job(env, note("ue-1"));
  note_save_job(env, note("ue-2"));
  EXPECT_EQ(posted_note_ids(), (std::vector<std::string>{"ue-1", "ue-2"}));
  ASSERT_EQ(box().note_saves.size(), 2u);
  EXPECT_EQ(box().note_saves[1].id, core::UserEventId("ue-2"));
  EXPECT_EQ(box().note_saves[1].error, std::nullopt);

  // One note with attachments, one without a folder.
  std::filesystem::create_directories(attachments("ue-1"));
  std::ofstream(attachments("ue-1") / "chart.png") << "png";
  note_delete_job(env, core::UserEventId("ue-1"));
  EXPECT_FALSE(std::filesystem::exists(attachments("ue-1")));
  EXPECT_EQ(posted_note_ids(), std::vector<std::string>{"ue-2"});
  note_delete_job(env, core::UserEventId("ue-2"));
  EXPECT_EQ(posted_note_ids(), std::vector<std::string>{});
  EXPECT_EQ(logged.count("could not remove note attachment directory"), 0u);
  EXPECT_EQ(waker->wakes.load(), 4);
  EXPECT_TRUE(toasts_shown().empty());
}

TEST_F(RecordJobs, WithoutAVaultFolderTheNoteIsStillDeletedAndTheWindowTold) {
  note_save_job(env, note("ue-1"));
  (void)box().notes.take();
  data_dir.reset();
  note_delete_job(env, core::UserEventId("ue-1"));
  EXPECT_EQ(posted_note_ids(), std::vector<std::string>{});
  EXPECT_TRUE(lines("SELECT id FROM user_events").empty());
}

// Another program (or connection) holding the write lock for a moment: the save waits its
// busy timeout instead of failing at once.
TEST_F(RecordJobs, ANoteSaveWaitsForALockedDatabase) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "vek.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  note_save_job(env, note("ue-1"));
  release.join();
  sqlite3_close(other);
  EXPECT_TRUE(toasts_shown().empty());
  ASSERT_EQ(box().note_saves.size(), 1u);
  EXPECT_EQ(box().note_saves[0].error, std::nullopt);
  EXPECT_EQ(lines("SELECT id FROM user_events"), std::vector<std::string>{"ue-1"});
}

// Over a database whose busy wait is short, so another program's lock ends a save at once.
class LockedRecordJobs : public RecordJobs {
 protected:
  data::testing::ShortBusyWait short_wait;
};

// Another program holding the database while a view is saved: the view the window shows waits
// for it to let go and is stored then, where it was refused at once with SQLite's "database is
// locked" alone and its typed name went; one held past the wait says who held it.
TEST_F(LockedRecordJobs, AViewSaveWaitsOutAnotherProgramsLock) {
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  // Held while the view is saved; let go of once the wait is said when `lets_go`.
  const auto save_held = [&](const data::views::SavedView& v, bool lets_go) {
    return testing::while_held(*other, *toasts, lets_go, [&] { saved_view_upsert_job(env, v); });
  };

  env.held_retry_for = 10s;
  const auto waited = save_held(view("v1", "Growth"), true);
  EXPECT_EQ(lines("SELECT id, name FROM saved_views"), std::vector<std::string>{"v1|Growth"});
  ASSERT_EQ(waited.size(), 1u);
  EXPECT_EQ(waited[0].kind, toast::ToastKind::Warning);
  EXPECT_EQ(waited[0].title, "View not saved yet");
  EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{waited[0].subject}) << "the wait's word goes";
  EXPECT_TRUE(box().saved_view_refusals.empty());

  env.held_retry_for = 600ms;
  const auto refused = save_held(view("v2", "Income"), false);
  EXPECT_EQ(lines("SELECT id FROM saved_views"), std::vector<std::string>{"v1"});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].title, "View not saved yet");
  ASSERT_EQ(box().saved_view_refusals.size(), 1u);
  const std::string text = window::saved_view_refusal_text(box().saved_view_refusals[0]);
  EXPECT_EQ(text.rfind("Couldn't save view \u201cIncome\u201d: Another program held the database", 0), 0u)
      << text;
  EXPECT_NE(text.find("try again once it lets go"), std::string::npos) << text;
}

// A script holds the database past the save's wait: the editor and one toast for the spell say
// another program holds it and that the text is kept, where they said "database is locked";
// nothing is half-written, and the retry after it lets go stores the note and ends the toast.
TEST_F(LockedRecordJobs, ANoteSaveAnotherProgramsLockEndsSaysTheTextWaitsAndIsStoredAfter) {
  env.failed_notes = std::make_shared<FailedNoteSaves>();
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  core::UserEvent n = note("ue-1");
  for (int retry = 0; retry < 2; ++retry) {
    n.updated_at += std::chrono::seconds(1);
    env.failed_notes->handed(n, clock->now());
    note_save_job(env, n);
  }
  ASSERT_EQ(box().note_saves.size(), 2u);
  for (const auto& outcome : box().note_saves)
    EXPECT_EQ(outcome.error, std::optional<std::string>(kHeldDatabaseError));
  const auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Warning);
  EXPECT_EQ(shown[0].title, "Note not saved yet");
  EXPECT_EQ(shown[0].body,
            std::optional<std::string>("Another program holds the database. Your text is kept, "
                                       "and Vek saves it once the database is free."));
  EXPECT_EQ(env.failed_notes->failed_copies().size(), 1u);

  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  EXPECT_TRUE(lines("SELECT id FROM user_events").empty());
  EXPECT_TRUE(audit().empty());
  EXPECT_TRUE(toasts->take_withdrawn().empty()) << "still waiting: the word stands";
  note_save_job(env, n);
  EXPECT_EQ(lines("SELECT id FROM user_events"), std::vector<std::string>{"ue-1"});
  EXPECT_EQ(box().note_saves.back().error, std::nullopt);
  EXPECT_TRUE(env.failed_notes->failed_copies().empty());
  // Stored: "Note not saved yet" goes with it, where it stood beside the editor's "Saved".
  EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{shown[0].subject});
  EXPECT_FALSE(shown[0].subject.empty());
}

// While the save waits for another program's lock, the typed text is kept beside the note's
// file and listed for the next start, so a run killed then loses none of it; once the note
// is stored, or its text given up, the copy and its line go.
TEST_F(LockedRecordJobs, ANoteWaitingForTheDatabaseIsKeptOnDiskUntilStored) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  core::UserEvent n = note("ue-1");
  const auto fail_once = [&](const std::string& body) {
    n.body = body;
    n.updated_at += std::chrono::seconds(1);
    env.failed_notes->handed(n, clock->now());
    note_save_job(env, n);
  };
  const std::filesystem::path copy = vault->root() / data::notes_vault::unsaved_copy_path(*vault, n);

  // Killed while the lock was held: the next start finds the newest text and its word.
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  fail_once("typed first");
  fail_once("typed while locked");
  EXPECT_EQ(testing::read_text(copy), "typed while locked");
  const auto kept = startup::take_kept_at_quit(*vault);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].copy, copy.filename().string());
  EXPECT_EQ(kept[0].why, std::optional<std::string>(startup::kWaitedForDatabase));

  // Stored once the lock goes: nothing is left for a next start.
  fail_once("typed again");
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
  note_save_job(env, n);
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"typed again"});
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(startup::take_kept_at_quit(*vault).empty());

  // Given up: the copy of the text thrown away goes too.
  ASSERT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
  fail_once("typed and thrown away");
  ASSERT_TRUE(std::filesystem::exists(copy));
  const auto waiting = env.failed_notes->discard(n.id);
  ASSERT_EQ(waiting, std::optional<std::string>(copy.filename().string()));
  startup::forget_kept_copy(*vault, *waiting, true);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(startup::take_kept_at_quit(*vault).empty());
  ASSERT_TRUE(other->execute_batch("COMMIT").ok());
}

TEST_F(RecordJobs, NoteFailuresToastAndPostNothing) {
  std::filesystem::create_directories(attachments("ue-none"));
  note_delete_job(env, core::UserEventId("ue-none"));
  EXPECT_TRUE(std::filesystem::exists(attachments("ue-none")));  // nothing removed

  refuse("user_events");
  note_save_job(env, note("ue-1"));
  auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Note delete failed");
  EXPECT_EQ(shown[0].body, "unknown user event: ue-none");
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Error);
  EXPECT_EQ(shown[1].title, "Note save failed");
  EXPECT_EQ(shown[1].body, "refused");
  EXPECT_EQ(logged.count("user event delete failed: unknown user event: ue-none"), 1u);
  EXPECT_EQ(logged.count("user event save failed: refused"), 1u);
  EXPECT_FALSE(box().notes.pending());
  // The window is told the save failed, so the editor never shows it as saved.
  ASSERT_EQ(box().note_saves.size(), 1u);
  EXPECT_EQ(box().note_saves[0].id, core::UserEventId("ue-1"));
  EXPECT_EQ(box().note_saves[0].error, std::optional<std::string>("refused"));
  EXPECT_EQ(waker->wakes.load(), 1);
}

// A note saved after its notes folder went (removed with the data folder): the database
// takes the text, and the toast says so beside why the file was not written, where it read
// as a save that kept nothing; the folder is not made again.
TEST_F(RecordJobs, ANoteWhoseFolderWentIsToldItsTextIsInTheDatabase) {
  const std::filesystem::path root = dir.path() / "vault";
  auto vault = data::notes_vault::DiskVault::open(root);
  ASSERT_TRUE(vault.ok());
  repo->set_vault(*vault);
  std::filesystem::remove_all(root);
  core::UserEvent n = note("ue-1");
  n.body = "typed after the folder went";
  note_save_job(env, n);

  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"typed after the folder went"});
  EXPECT_FALSE(std::filesystem::exists(root));
  const std::string why = "the notes folder " + root.string() + " is gone";
  ASSERT_EQ(box().note_saves.size(), 1u);
  EXPECT_EQ(box().note_saves[0].error, std::optional<std::string>(why));
  const auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Note save failed");
  EXPECT_EQ(shown[0].body,
            std::optional<std::string>(why + ". Your text is saved in Vek's database; only its "
                                             "file was not written."));
}

// A failed note save is kept for another try until a copy of the note is stored, the note
// is deleted or its text given up; the try waits while an editor keeps handing newer copies.
TEST_F(RecordJobs, AFailedNoteSaveIsTriedAgainUntilStoredOrDiscarded) {
  env.failed_notes = std::make_shared<FailedNoteSaves>();
  FailedNoteSaves& failed = *env.failed_notes;
  const auto ids = [](const std::vector<core::UserEvent>& notes) {
    std::vector<std::string> out;
    for (const auto& n : notes) out.push_back(n.id.str() + "@" + core::format_rfc3339_z(n.updated_at));
    return out;
  };
  core::UserEvent first = note("ue-1");
  failed.handed(first, clock->now());
  refuse("user_events");
  note_save_job(env, first);
  const std::string at = "ue-1@" + core::format_rfc3339_z(first.updated_at);
  EXPECT_EQ(ids(failed.failed_copies()), std::vector<std::string>{at});
  EXPECT_TRUE(failed.due(clock->now()).empty());  // an open editor tries first
  clock->advance(kUnattendedRetryAfter);
  EXPECT_EQ(ids(failed.due(clock->now())), std::vector<std::string>{at});
  EXPECT_TRUE(failed.due(clock->now()).empty());  // one try at a time
  note_save_job(env, first);
  clock->advance(kUnattendedRetryAfter);

  // A newer copy handed over: the older one's outcome no longer counts, and only the
  // newer one is tried.
  core::UserEvent second = first;
  second.body = "newer";
  second.updated_at += std::chrono::seconds(1);
  failed.handed(second, clock->now());
  failed.failed(first, clock->now(), std::nullopt);
  EXPECT_TRUE(failed.failed_copies().empty());
  note_save_job(env, second);
  clock->advance(kUnattendedRetryAfter);
  const auto due = failed.due(clock->now());
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].body, std::optional<std::string>("newer"));

  // Stored: nothing is left to try.
  exec("DROP TRIGGER refuse_user_events_INSERT");
  note_save_job(env, second);
  EXPECT_TRUE(failed.failed_copies().empty());
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"newer"});

  // Deleted or given up: never saved again.
  refuse("user_events");
  for (const bool deleted : {true, false}) {
    core::UserEvent again = second;
    again.updated_at += std::chrono::seconds(deleted ? 2 : 3);
    failed.handed(again, clock->now());
    note_save_job(env, again);
    ASSERT_EQ(failed.failed_copies().size(), 1u);
    if (deleted)
      note_delete_job(env, again.id);
    else
      failed.discard(again.id);
    clock->advance(kUnattendedRetryAfter);
    EXPECT_TRUE(failed.due(clock->now()).empty());
    EXPECT_TRUE(failed.failed_copies().empty());
  }
}

// A disk with no room left: SQLite refuses the write itself (a write past the end fails as
// on a full disk), the editor keeps the text and hears why, and the retry stores it.
TEST_F(RecordJobs, ANoteSaveOnAFullDiskKeepsTheTextAndSaysWhyUntilTheRetryStoresIt) {
  auto vault = with_vault();
  ASSERT_TRUE(vault);
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
  core::UserEvent n = note("ue-1");
  n.body = "typed on a full disk";
  env.failed_notes->handed(n, clock->now());
  {
    data::testing::FileSizeLimit full(0);
    note_save_job(env, n);
  }
  EXPECT_TRUE(lines("SELECT id FROM user_events").empty());
  ASSERT_EQ(box().note_saves.size(), 1u);
  ASSERT_TRUE(box().note_saves[0].error);
  EXPECT_EQ(*box().note_saves[0].error, "the disk could not be written");
  auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Error);
  EXPECT_EQ(shown[0].title, "Note not saved yet");
  EXPECT_EQ(shown[0].body,
            "The disk could not be written (disk I/O error). Your text stays in the editor, and Vek saves it "
            "again by itself once there is room.");
  EXPECT_EQ(env.failed_notes->failed_copies().size(), 1u);

  box().note_saves.clear();
  note_save_job(env, n);
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"typed on a full disk"});
  ASSERT_EQ(box().note_saves.size(), 1u);
  EXPECT_FALSE(box().note_saves[0].error);
  EXPECT_TRUE(env.failed_notes->failed_copies().empty());
}

// A note file that cannot be written fails the save as a locked database does: the editor
// is told why, the text is tried again, and the person hears of it once per spell of
// failures, not once per retry. What the rows already hold stays.
TEST_F(RecordJobs, AFileThatCannotBeWrittenFailsTheSaveAndIsToldOncePerSpell) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  core::UserEvent n = note("ue-1");
  n.body = "first words";
  env.failed_notes->handed(n, clock->now());
  note_save_job(env, n);
  const std::filesystem::path file = vault->root() / *vault->note_path_of("ue-1");
  const std::string before = testing::read_text(file);
  box().note_saves.clear();
  size_t told = 0;
  const auto save_failed_toasts = [&] {
    for (const auto& t : toasts_shown()) told += t.title == "Note save failed";
    return told;
  };

  make_read_only(file);
  core::UserEvent mine = n;
  for (int retry = 0; retry < 3; ++retry) {
    mine.body = "first words and mine " + std::to_string(retry);
    mine.updated_at += std::chrono::seconds(1);
    env.failed_notes->handed(mine, clock->now());
    note_save_job(env, mine);
  }
  EXPECT_EQ(testing::read_text(file), before);
  ASSERT_EQ(box().note_saves.size(), 3u);
  for (const auto& outcome : box().note_saves)
    EXPECT_EQ(outcome.error, std::optional<std::string>(file.filename().string() + " is read-only"));
  EXPECT_EQ(save_failed_toasts(), 1u);
  EXPECT_EQ(env.failed_notes->failed_copies().size(), 1u);
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"first words and mine 2"});

  // Writable again: the retry stores the file; a later spell (a locked database) is told again, once.
  // The editor hands a newer copy before the retry of the older one is stored: that store
  // is Vek's own write, not an edit from outside.
  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  core::UserEvent newer = mine;
  newer.body = "first words and mine 3";
  newer.updated_at += std::chrono::seconds(1);
  env.failed_notes->handed(newer, clock->now());
  note_save_job(env, mine);
  note_save_job(env, newer);
  mine = newer;
  EXPECT_NE(testing::read_text(file).find("first words and mine 3"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(vault->root() / data::notes_vault::unsaved_copy_path(*vault, mine)));
  EXPECT_EQ(box().note_saves.back().error, std::nullopt);
  EXPECT_TRUE(env.failed_notes->failed_copies().empty());
  refuse("user_events", "UPDATE");
  for (int retry = 0; retry < 2; ++retry) {
    mine.updated_at += std::chrono::seconds(1);
    env.failed_notes->handed(mine, clock->now());
    note_save_job(env, mine);
  }
  EXPECT_EQ(save_failed_toasts(), 2u);
}

// A note whose file stays unwritable while its text is in the database: the editor's retries
// of the same text write no row and no audit entry again, are logged and told once, and the
// one after the file is writable again writes the file alone. New text is stored as ever.
TEST_F(RecordJobs, RetriesOfAFileThatCannotBeWrittenWriteNoRowAgain) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  core::UserEvent n = note("ue-1");
  const std::filesystem::path file = saved_then_read_only(*vault, n);
  const auto hand = [&](core::UserEvent& copy) {
    copy.updated_at += std::chrono::seconds(3);  // each retry is a copy stamped anew
    env.failed_notes->handed(copy, clock->now());
    note_save_job(env, copy);
  };

  core::UserEvent mine = n;
  mine.body = "mine";
  for (int retry = 0; retry < 4; ++retry) hand(mine);
  EXPECT_EQ(audit().size(), 2u) << "one row for the first save, one for the text typed";
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"mine"});
  ASSERT_EQ(box().note_saves.size(), 5u);
  for (size_t i = 1; i < box().note_saves.size(); ++i)
    EXPECT_EQ(box().note_saves[i].error,
              std::optional<std::string>(file.filename().string() + " is read-only"));
  EXPECT_EQ(logged.count("user event save failed: " + file.filename().string() + " is read-only"), 1u);
  EXPECT_EQ(toasts_shown().size(), 1u);

  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  hand(mine);
  EXPECT_NE(testing::read_text(file).find("mine"), std::string::npos);
  EXPECT_EQ(box().note_saves.back().error, std::nullopt);
  EXPECT_EQ(audit().size(), 2u);
  EXPECT_TRUE(env.failed_notes->failed_copies().empty());
  mine.body = "mine, and more";
  hand(mine);
  EXPECT_EQ(audit().size(), 3u);
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"mine, and more"});
}

// A script writing the open note's row (a second connection to the database) between the
// editor's read and its save: the save stores nothing over it, keeps the typed text beside
// the note's file, tells the person and sends the window the stored note, so the editor asks;
// nothing of it is tried again unasked. Choosing to keep their own text then stores it.
TEST_F(RecordJobs, AnEditorsSaveDoesNotWriteOverARowAnotherProgramChanged) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  core::UserEvent read = note("ue-1");
  read.body = "first words";
  note_save_job(env, read);
  box().note_saves.clear();
  (void)box().notes.take();

  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("UPDATE user_events SET body = 'their words' WHERE id = 'ue-1'").ok());

  core::UserEvent mine = read;
  mine.body = "first words and mine";
  mine.updated_at += std::chrono::seconds(1);
  const auto hand = [&](const std::vector<core::UserEvent>& known) {
    env.failed_notes->read_before_save(known);
    env.failed_notes->handed(mine, clock->now());
    note_save_job(env, mine, true);
  };
  hand({read});

  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"their words"});
  const std::filesystem::path copy = vault->root() / data::notes_vault::unsaved_copy_path(*vault, mine);
  EXPECT_EQ(testing::read_text(copy), "first words and mine");
  ASSERT_EQ(box().note_saves.size(), 1u);
  EXPECT_EQ(box().note_saves[0].error, std::optional<std::string>(data::repo::kNoteChangedElsewhere));
  auto posted = box().notes.take();
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->notes.size(), 1u);
  EXPECT_EQ(posted->notes[0].body, std::optional<std::string>("their words"));
  const auto shown = toasts_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Note changed outside Vek");
  EXPECT_EQ(shown[0].body,
            std::optional<std::string>("Another program changed this note after Vek read it. Your text is "
                                       "kept in \u201c" +
                                       copy.filename().string() + "\u201d."));
  EXPECT_TRUE(env.failed_notes->failed_copies().empty());
  clock->advance(kLongestUnattendedRetry);
  EXPECT_TRUE(env.failed_notes->due(clock->now()).empty());

  // "Keep mine", with their copy listed in the window.
  box().note_saves.clear();
  hand({mine, posted->notes[0]});
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"first words and mine"});
  EXPECT_EQ(box().note_saves.back().error, std::nullopt);
}

// Two refused saves of one note (two doors, or one door again) after another program wrote it
// twice: each typed text is kept in a copy of its own, never over the one before, and each
// toast names the file that holds its text. A retry of the same text keeps no second copy.
TEST_F(RecordJobs, EachRefusedSaveOfANoteKeepsItsTextInACopyOfItsOwn) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  core::UserEvent read = note("ue-1");
  read.body = "first words";
  note_save_job(env, read);
  (void)box().notes.take();
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;

  const auto refused = [&](const std::string& theirs, const std::string& mine_text) {
    EXPECT_TRUE(
        other->execute_batch("UPDATE user_events SET body = '" + theirs + "' WHERE id = 'ue-1'").ok());
    core::UserEvent mine = read;
    mine.body = mine_text;
    mine.updated_at += std::chrono::seconds(1);
    env.failed_notes->read_before_save(std::span(&read, 1));
    env.failed_notes->handed(mine, clock->now());
    note_save_job(env, mine, true);
    const auto shown = toasts_shown();
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? std::string() : shown[0].body.value_or("");
  };
  const std::string first = refused("their words", "mine from the dialog");
  const std::string second = refused("their words again", "mine from the page");
  const std::string again = refused("their words once more", "mine from the page");

  const std::filesystem::path one = vault->root() / data::notes_vault::unsaved_copy_path(*vault, read);
  const std::filesystem::path two = one.parent_path() / "Title ue-1 (unsaved in Vek) 2.txt";
  EXPECT_EQ(testing::read_text(one), "mine from the dialog");
  EXPECT_EQ(testing::read_text(two), "mine from the page");
  EXPECT_NE(first.find("\u201c" + one.filename().string() + "\u201d"), std::string::npos) << first;
  EXPECT_NE(second.find("\u201c" + two.filename().string() + "\u201d"), std::string::npos) << second;
  EXPECT_NE(again.find("\u201c" + two.filename().string() + "\u201d"), std::string::npos) << again;
  EXPECT_FALSE(std::filesystem::exists(one.parent_path() / "Title ue-1 (unsaved in Vek) 3.txt"));
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"their words once more"});
}

// What the editor's save writes besides the row is checked on the store as it is at the save:
// a link another program (a connection of its own) added after the read stays, and a note it
// deleted does not come back. Either refusal keeps the typed text beside the file, says so and
// sends the window the notes as stored; asked to keep it as a new note, the next save stores it.
TEST_F(RecordJobs, AnEditorsSaveKeepsALinkAddedAndANoteDeletedElsewhere) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  exec(
      "INSERT INTO securities (id, ticker, name, security_type, currency, source, kind) VALUES "
      "('ACME', 'ACME', 'Acme', 'stock', 'USD', 'manual', 'held')");
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  const struct {
    const char* id;
    const char* theirs;  // %s: the note's id
    const char* title;
    const char* error;
    std::vector<std::string> stored_after;  // its links, or nothing when it is gone
  } cases[] = {
      {"ue-link",
       "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES ('%s', 'security', 'ACME', "
       "'2026-03-14T00:00:00Z')",
       "Note changed outside Vek",
       data::repo::kNoteChangedElsewhere.data(),
       {"portfolio|", "security|ACME"}},
      {"ue-gone",
       "DELETE FROM note_links WHERE note_id = '%s'; DELETE FROM user_events WHERE id = '%s'",
       "Note deleted outside Vek",
       data::repo::kNoteDeletedElsewhere.data(),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string id = c.id;
    core::UserEvent read = note(id);
    read.body = "first words";
    read.links = {core::NoteLinkTarget::portfolio()};
    note_save_job(env, read);
    (void)box().notes.take();
    box().note_saves.clear();
    std::string statement = c.theirs;
    for (size_t at; (at = statement.find("%s")) != std::string::npos;) statement.replace(at, 2, id);
    ASSERT_TRUE(other->execute_batch(statement).ok()) << statement;

    core::UserEvent mine = read;
    mine.body = "first words and mine";
    mine.updated_at += std::chrono::seconds(1);
    env.failed_notes->read_before_save(std::span(&read, 1));
    env.failed_notes->handed(mine, clock->now());
    note_save_job(env, mine, true);

    EXPECT_EQ(lines("SELECT entity_type || '|' || COALESCE(entity_id, '') FROM note_links WHERE note_id = '" +
                    id + "' ORDER BY entity_type"),
              c.stored_after);
    const bool gone = c.stored_after.empty();
    EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = '" + id + "'"),
              gone ? std::vector<std::string>{} : std::vector<std::string>{"first words"});
    const std::filesystem::path copy = vault->root() / data::notes_vault::unsaved_copy_path(*vault, mine);
    EXPECT_EQ(testing::read_text(copy), "first words and mine");
    ASSERT_EQ(box().note_saves.size(), 1u);
    EXPECT_EQ(box().note_saves[0].error, std::optional<std::string>(c.error));
    auto posted = box().notes.take();
    ASSERT_TRUE(posted);
    EXPECT_EQ(std::any_of(posted->notes.begin(), posted->notes.end(),
                          [&](const core::UserEvent& n) { return n.id == mine.id; }),
              !gone);
    const auto shown = toasts_shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, c.title);
    EXPECT_NE(shown[0].body.value_or("").find(copy.filename().string()), std::string::npos)
        << shown[0].body.value_or("");
    if (!gone) continue;

    // "Keep as a new note": the editor's text with what it read.
    box().note_saves.clear();
    env.failed_notes->read_before_save(std::span(&read, 1));
    env.failed_notes->handed(mine, clock->now());
    note_save_job(env, mine, true);
    EXPECT_EQ(box().note_saves.back().error, std::nullopt);
    EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = '" + id + "'"),
              std::vector<std::string>{"first words and mine"});
  }
}

// The toast naming the copy of the typed text goes once the person chooses: "Keep mine" stores
// the text, "Take theirs" gives it up; either way the editor removes the copy it named.
TEST_F(RecordJobs, TheChangedOutsideToastIsWithdrawnOnceThePersonChooses) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep mine" : "take theirs");
    const std::string id = keep ? "ue-keep" : "ue-take";
    core::UserEvent read = note(id);
    read.body = "first words";
    note_save_job(env, read);
    ASSERT_TRUE(
        other->execute_batch("UPDATE user_events SET body = 'their words' WHERE id = '" + id + "'").ok());
    core::UserEvent mine = read;
    mine.body = "first words and mine";
    mine.updated_at += std::chrono::seconds(1);
    env.failed_notes->read_before_save(std::span(&read, 1));
    env.failed_notes->handed(mine, clock->now());
    note_save_job(env, mine, true);
    const auto shown = toasts_shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].title, "Note changed outside Vek");
    (void)toasts->take_withdrawn();

    if (keep) {
      const auto theirs = box().notes.take();
      ASSERT_TRUE(theirs);
      std::vector<core::UserEvent> known{mine};
      known.insert(known.end(), theirs->notes.begin(), theirs->notes.end());
      env.failed_notes->read_before_save(known);
      env.failed_notes->handed(mine, clock->now());
      note_save_job(env, mine, true);
      EXPECT_EQ(box().note_saves.back().error, std::nullopt);
    } else {
      note_save_given_up_job(env, mine.id);
    }
    EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{shown[0].subject});
    EXPECT_FALSE(shown[0].subject.empty());
    (void)box().notes.take();
  }
}

// A note's file read-only while its save stored the rows; writable again, the watcher's pass
// writes the database's text (ours) to the file before the retry. The file then holds what Vek
// wrote, no edit from outside: the retry settles with no question, copy or toast.
TEST_F(RecordJobs, AFileTheWatcherRewroteWithOurTextIsNoOutsideEdit) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  core::UserEvent mine = note("ue-1");
  const std::filesystem::path file = saved_then_read_only(*vault, mine);
  mine.body = "first words and mine";
  mine.updated_at += std::chrono::seconds(2);
  env.failed_notes->handed(mine, clock->now());
  note_save_job(env, mine, true);
  ASSERT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"first words and mine"});
  ASSERT_EQ(box().note_saves.back().error,
            std::optional<std::string>(file.filename().string() + " is read-only"));
  (void)toasts_shown();

  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  auto pass = data::notes_vault::reconcile_paths({file}, *vault, *repo);
  ASSERT_TRUE(pass.ok());
  ASSERT_EQ(pass->rewritten, 1u);
  ASSERT_NE(testing::read_text(file).find("first words and mine"), std::string::npos);

  env.failed_notes->handed(mine, clock->now());
  note_save_job(env, mine, true);
  EXPECT_EQ(box().note_saves.back().error, std::nullopt);
  EXPECT_TRUE(toasts_shown().empty());
  EXPECT_FALSE(std::filesystem::exists(vault->root() / data::notes_vault::unsaved_copy_path(*vault, mine)));
  EXPECT_TRUE(env.failed_notes->failed_copies().empty());
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"first words and mine"});

  // An edit made outside in the next spell of failures is still one.
  make_read_only(file);
  mine.body = "mine again";
  mine.updated_at += std::chrono::seconds(2);
  env.failed_notes->handed(mine, clock->now());
  note_save_job(env, mine, true);
  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  (void)toasts_shown();
  std::string text = testing::read_text(file);
  text.replace(text.find("first words and mine"), std::string("first words and mine").size(), "their words");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  env.failed_notes->handed(mine, clock->now());
  note_save_job(env, mine, true);
  EXPECT_EQ(box().note_saves.back().error, std::optional<std::string>(kEditedOutsideError));
}

// A save never writes over an edit made to the note's file outside: not a first save
// before the watcher saw the edit, not a retry after a failed save whether the watcher read
// that edit in before the retry or could not (the database still refused it), nor the quit's
// last try: the file and the database keep the outside text, the unsaved text is kept beside
// the file, and the editor is told.
TEST_F(RecordJobs, ASaveKeepsAnEditMadeOutside) {
  enum class Then : uint8_t { Retry, ReadInFirst, Quit, FirstSave };
  for (const Then then : {Then::Retry, Then::ReadInFirst, Then::Quit, Then::FirstSave}) {
    SCOPED_TRACE(static_cast<int>(then));
    const std::string id = "ue-" + std::to_string(static_cast<int>(then));
    auto vault = data::notes_vault::DiskVault::open(dir.path() / ("vault-" + id));
    ASSERT_TRUE(vault.ok());
    repo->set_vault(*vault);
    env.failed_notes = std::make_shared<FailedNoteSaves>();
    (void)box().notes.take();
    box().note_saves.clear();

    core::UserEvent note = this->note(id);
    note.body = "first words";
    env.failed_notes->handed(note, clock->now());
    note_save_job(env, note);
    const auto relative = (*vault)->note_path_of(id);
    ASSERT_TRUE(relative);
    const std::filesystem::path file = (*vault)->root() / *relative;

    core::UserEvent mine = note;
    mine.body = "first words and mine";
    mine.updated_at += std::chrono::seconds(1);
    env.failed_notes->handed(mine, clock->now());
    if (then != Then::FirstSave) {
      refuse("user_events", "UPDATE");
      note_save_job(env, mine);
      ASSERT_EQ(env.failed_notes->failed_copies().size(), 1u);
    }

    std::string text = testing::read_text(file);
    text.replace(text.find("first words"), 11, "their words");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    if (then != Then::FirstSave) exec("DROP TRIGGER refuse_user_events_UPDATE");
    if (then == Then::ReadInFirst) {
      auto read_in = data::notes_vault::reconcile_paths({file}, **vault, *repo);
      ASSERT_TRUE(read_in.ok());
      ASSERT_EQ(read_in->imported, 1u);
    }
    box().note_saves.clear();
    if (then == Then::Quit)
      keep_failed_notes_at_quit(env);
    else
      note_save_job(env, mine);

    EXPECT_EQ(testing::read_text(file), text) << "the outside edit was written over";
    const std::filesystem::path copy = (*vault)->root() / data::notes_vault::unsaved_copy_path(**vault, mine);
    EXPECT_EQ(testing::read_text(copy), "first words and mine");
    EXPECT_TRUE(env.failed_notes->failed_copies().empty());
    clock->advance(kUnattendedRetryAfter);
    EXPECT_TRUE(env.failed_notes->due(clock->now()).empty());
    if (then == Then::Quit) continue;
    EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = '" + id + "'"),
              std::vector<std::string>{"their words"});
    ASSERT_EQ(box().note_saves.size(), 1u);
    EXPECT_EQ(box().note_saves[0].error, std::optional<std::string>(kEditedOutsideError));
    // Read after the file was taken in: the editor's question names the file, not the database.
    const auto posted = box().notes.take();
    ASSERT_TRUE(posted);
    EXPECT_TRUE(posted->from_files);
  }
}

// The note's file found empty after a failed save (another program still writing it): it is
// not read in, so nothing settles the save; the file stays as it is, the text waits with the
// failed saves, and the quit keeps it beside the file.
TEST_F(RecordJobs, AnEmptiedFileLeavesTheFailedSaveWaiting) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  core::UserEvent note = this->note("ue-empty");
  note.body = "first words";
  env.failed_notes->handed(note, clock->now());
  note_save_job(env, note);
  const auto relative = vault->note_path_of("ue-empty");
  ASSERT_TRUE(relative);
  const std::filesystem::path file = vault->root() / *relative;

  core::UserEvent mine = note;
  mine.body = "first words and mine";
  mine.updated_at += std::chrono::seconds(1);
  env.failed_notes->handed(mine, clock->now());
  refuse("user_events", "UPDATE");
  note_save_job(env, mine);
  std::ofstream(file, std::ios::binary | std::ios::trunc).flush();
  exec("DROP TRIGGER refuse_user_events_UPDATE");
  note_save_job(env, mine);

  EXPECT_EQ(testing::read_text(file), "");
  EXPECT_EQ(env.failed_notes->failed_copies().size(), 1u);
  EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = 'ue-empty'"),
            std::vector<std::string>{"first words"});
  keep_failed_notes_at_quit(env);
  const std::filesystem::path copy = vault->root() / data::notes_vault::unsaved_copy_path(*vault, mine);
  EXPECT_EQ(testing::read_text(copy), "first words and mine");
  EXPECT_EQ(testing::read_text(file), "");
}

// A save that failed (the database refused it) gets a last try at the quit, and a script (a
// connection of its own) wrote the note's row meanwhile: that try writes nothing over it
// either; the text is kept beside the file, and the next start says why.
TEST_F(RecordJobs, TheQuitsLastTryDoesNotWriteOverARowAnotherProgramChanged) {
  const auto vault = with_vault();
  ASSERT_TRUE(vault);
  core::UserEvent read = note("ue-quit");
  read.body = "first words";
  note_save_job(env, read);
  core::UserEvent mine = read;
  mine.body = "first words and mine";
  mine.updated_at += std::chrono::seconds(1);
  env.failed_notes->read_before_save(std::span(&read, 1));
  env.failed_notes->handed(mine, clock->now());
  refuse("user_events", "UPDATE");
  note_save_job(env, mine, true);
  ASSERT_EQ(env.failed_notes->failed_copies().size(), 1u);
  exec("DROP TRIGGER refuse_user_events_UPDATE");
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("UPDATE user_events SET body = 'their words' WHERE id = 'ue-quit'").ok());

  keep_failed_notes_at_quit(env);
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"their words"});
  const std::filesystem::path copy = vault->root() / data::notes_vault::unsaved_copy_path(*vault, mine);
  EXPECT_EQ(testing::read_text(copy), "first words and mine");
  // What the next start tells (the window's vault keeps the list; this one has none).
  const std::vector<log::Record> records = logged.records();
  const auto told = std::count_if(records.begin(), records.end(), [](const log::Record& r) {
    return std::find(r.fields.begin(), r.fields.end(),
                     std::pair<std::string, std::string>(
                         "error", "Another program changed the note after Vek read it")) != r.fields.end();
  });
  EXPECT_EQ(told, 1);
}

// A note stored in the quit's last seconds has its file recorded before the process goes:
// the next start finds the file as written, not as an edit made outside.
TEST_F(RecordJobs, TheQuitRecordsTheFilesOfTheLastSaves) {
  const auto folder = dir.path() / "vault";
  {
    auto vault = data::notes_vault::DiskVault::open(folder);
    ASSERT_TRUE(vault.ok());
    repo->set_vault(*vault);
    core::UserEvent note = this->note("ue-last");
    note.body = "typed just before the quit";
    note_save_job(env, note);
    ASSERT_TRUE((*vault)->note_path_of("ue-last"));
    keep_failed_notes_at_quit(env);
    repo->set_vault(nullptr);
  }
  auto next = data::notes_vault::DiskVault::open(folder);
  ASSERT_TRUE(next.ok());
  const auto relative = (*next)->note_path_of("ue-last");
  ASSERT_TRUE(relative) << "the file of the last save went unrecorded";
  const auto pass = data::notes_vault::reconcile_paths({(*next)->root() / *relative}, **next, *repo);
  ASSERT_TRUE(pass.ok());
  EXPECT_EQ(pass->imported, 0u);
  EXPECT_EQ(pass->skipped, 1u);
}

}  // namespace
}  // namespace vek::app::jobs
