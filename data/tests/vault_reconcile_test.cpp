#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <set>

#include "core/note_file.h"
#include "core/unicode.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/ingest.h"
#include "data/notes_vault/reconcile.h"
#include "data/notes_vault/snapshot.h"
#include "data/repo/notes.h"
#include "data/repo/tags.h"
#include "data/runtime.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"
#include "store_fixture.h"

namespace vek::data::notes_vault {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::January;
using std::chrono::March;
using std::chrono::May;
using testing::read_text;
using testing::write_bytes;

struct VaultReconcile : store_testing::StoreFixture {
  testing::TempDir root;
  std::shared_ptr<DiskVault> vault;

  void SetUp() override {
    StoreFixture::SetUp();
    auto v = DiskVault::open(root.path());
    ASSERT_TRUE(v.ok());
    vault = *v;
  }

  core::UserEvent note(const std::string& id, const std::string& title, const std::string& updated) {
    auto n =
        core::UserEvent::create(core::UserEventId(id), core::NoteScope::portfolio(), 2024y / March / 5d,
                                std::nullopt, title, std::string("Row body\n"), std::nullopt,
                                *core::parse_rfc3339("2024-03-05T08:00:00Z"), *core::parse_rfc3339(updated));
    EXPECT_TRUE(n.ok());
    return *n;
  }
  void save(const core::UserEvent& n) {
    ASSERT_TRUE(repo::save_note(*repo, n, stored::AuditActor::User, false).ok());
  }
  ReconcileReport pass() {
    auto r = reconcile(*vault, *repo);
    EXPECT_TRUE(r.ok()) << r.error().fmt();
    return r.ok() ? *r : ReconcileReport{};
  }
  std::string body_of(const std::string& id) {
    auto rows = lines("SELECT body FROM user_events WHERE id = ?", {id});
    return rows.empty() ? "<none>" : rows[0];
  }
  VaultSnapshot snapshot() {
    auto s = load_db_snapshot(*repo);
    EXPECT_TRUE(s.ok());
    return *s;
  }
};

TEST_F(VaultReconcile, ExportThenSkipAndTheSecondRule) {
  // The row is saved within the second its file is stamped with: still not newer.
  save(note("ue-1", "Alpha", "2024-03-05T09:00:00.700Z"));
  save(note("ue-2", "Beta", "2024-03-05T09:00:00Z"));
  EXPECT_EQ(pass(), (ReconcileReport{.exported = 2}));
  EXPECT_TRUE(fs::exists(root / "Alpha.md"));
  EXPECT_TRUE(vault->meta().last_reconcile);
  EXPECT_NE(read_text(root / ".vek/vault.json").find("\"ue-1\": \"Alpha.md\""), std::string::npos);
  EXPECT_EQ(pass(), (ReconcileReport{.skipped = 2}));

  // A plain edit in another program (updated untouched) is taken in.
  const std::string edited = read_text(root / "Alpha.md") + "more\n";
  write_bytes(root / "Alpha.md", edited);
  EXPECT_EQ(pass(), (ReconcileReport{.imported = 1, .skipped = 1}));
  EXPECT_EQ(body_of("ue-1"), "Row body\nmore\n");
  EXPECT_EQ(vault->digest_for("Alpha.md"), sha256_hex(edited));

  // A row newer than its unchanged file rewrites it.
  save(note("ue-2", "Beta", "2024-03-05T10:00:00Z"));
  EXPECT_EQ(pass(), (ReconcileReport{.rewritten = 1, .skipped = 1}));
  EXPECT_NE(read_text(root / "Beta.md").find("updated: 2024-03-05T10:00:00Z"), std::string::npos);

  // Lost bookkeeping: files tied with their rows are taken in again, then skipped.
  vault->meta().digests.clear();
  EXPECT_EQ(pass(), (ReconcileReport{.imported = 2}));
  EXPECT_EQ(pass(), (ReconcileReport{.skipped = 2}));
}

// A kill between a write's temporary file and its rename left a hidden leftover in the
// vault for good. The pass now removes one whose text the stored note holds and keeps any
// other under a visible name: typed work is never dropped, and no other file is touched.
TEST_F(VaultReconcile, WhatAStoppedWriteLeftGoesOnlyWhenTheNoteHoldsIt) {
  save(note("ue-1", "Alpha", "2024-03-05T09:00:00Z"));
  EXPECT_EQ(pass(), (ReconcileReport{.exported = 1}));
  const std::string stored_file = read_text(root / "Alpha.md");
  // A process that has ended, as the killed one has.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const auto left = [&](uint64_t n) { return write_temporary_name(child, n); };

  std::string newer = stored_file;
  newer.replace(newer.find("Row body"), 8, "Typed later, never stored");
  newer.replace(newer.find("updated: 2024-03-05T09:00:00Z"), 29, "updated: 2024-03-05T11:00:00Z");
  struct Case {
    const char* what;
    std::string name;
    std::string text;
    std::optional<std::string> kept_as;  // none: removed
  };
  const Case cases[] = {
      {"the stored note's own file", left(1), stored_file, std::nullopt},
      {"nothing written yet", left(2), "", std::nullopt},
      {"a note file newer than the stored note", left(3), newer, "Alpha (unsaved in Vek).txt"},
      {"typed text that is no note file", left(4), "half a thought\n",
       "Unsaved text recovered " + std::to_string(child) + "-4.txt"},
  };
  for (const Case& c : cases) write_bytes(root / c.name, c.text);
  // Not of the shape the writer gives its files, or of a writer still running: left alone.
  const std::vector<std::string> others = {".vek-write-x-1.tmp", "vek-write-1-2.tmp",
                                           ".vek-write-1-2.tmp.bak", write_temporary_name(::getpid(), 7)};
  for (const std::string& name : others) write_bytes(root / name, "mine\n");

  pass();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(fs::exists(root / c.name));
    if (c.kept_as) {
      EXPECT_EQ(read_text(root / *c.kept_as), c.text);
    }
  }
  for (const std::string& name : others) EXPECT_EQ(read_text(root / name), "mine\n") << name;
  EXPECT_EQ(body_of("ue-1"), "Row body\n");
  EXPECT_EQ(pass(), (ReconcileReport{.skipped = 1}));
}

TEST_F(VaultReconcile, NewFilesEmptyFilesAndFailures) {
  write_bytes(root / "Fresh idea.md", "no front matter\n");
  write_bytes(root / "Known.md", "---\nvek_id: ue-known\ntitle: Copied\n---\nfrom elsewhere\n");
  fs::create_directories(root / "sub");
  write_bytes(root / "sub/Empty.md", "");
  save(note("ue-empty", "Held", "2024-03-05T09:00:00Z"));
  vault->record_file("ue-empty", "sub/Empty.md", "x");
  save(note("ue-bad", "Bad", "2024-03-05T09:00:00Z"));
  write_bytes(root / "Bad.md",
              "---\nvek_id: ue-bad\ntitle: Bad\nupdated: 2024-03-05T09:00:00Z\n---\nedited\n");
  vault->record_file("ue-bad", "Bad.md", "y");
  for (const char* when : {"INSERT", "UPDATE"})
    exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
         " ON user_events WHEN NEW.id = 'ue-bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");

  log::Capture capture;
  const ReconcileReport r = pass();
  EXPECT_EQ(r.imported, 2u);
  EXPECT_EQ(r.skipped, 1u);
  EXPECT_EQ(r.failed, 1u);
  EXPECT_EQ(r.exported, 0u);  // neither the empty file's note nor the failed one is written over
  EXPECT_EQ(read_text(root / "sub/Empty.md"), "");
  EXPECT_EQ(capture.count("note file could not be reconciled"), 1u);

  const std::string fresh = read_text(root / "Fresh idea.md");
  const core::NoteFile parsed = core::note_file::parse(fresh, "x", 2024y / January / 1d);
  ASSERT_TRUE(parsed.id);
  EXPECT_EQ(parsed.title, "Fresh idea");
  EXPECT_EQ(parsed.body, "no front matter\n");
  EXPECT_EQ(vault->digest_for("Fresh idea.md"), sha256_hex(fresh));
  EXPECT_EQ(lines("SELECT title FROM user_events WHERE id = ?", {*parsed.id}),
            std::vector<std::string>{"Fresh idea"});
  EXPECT_EQ(lines("SELECT title FROM user_events WHERE id = 'ue-known'"), std::vector<std::string>{"Copied"});
}

TEST_F(VaultReconcile, CraftedMetadataTouchesNothingOutside) {
  testing::TempDir outside;
  write_bytes(outside / "x.md", "keep");
  save(note("ue-1", "One", "2024-03-05T09:00:00Z"));
  vault->meta().paths["ue-1"] = "../../" + (outside / "x.md").string();
  vault->flush();
  auto reopened = DiskVault::open(root.path());
  ASSERT_TRUE(reopened.ok());
  vault = *reopened;
  EXPECT_EQ(pass(), (ReconcileReport{.exported = 1}));
  EXPECT_EQ(read_text(outside / "x.md"), "keep");
  EXPECT_EQ(vault->note_path_of("ue-1"), "One.md");
}

TEST_F(VaultReconcile, BatchesMovesAndRemovals) {
  save(note("ue-1", "Alpha", "2024-03-05T09:00:00Z"));
  save(note("ue-2", "Beta", "2024-03-05T09:00:00Z"));
  EXPECT_EQ(pass().exported, 2u);

  // A rename reported in one batch deletes nothing.
  fs::rename(root / "Alpha.md", root / "Renamed.md");
  auto moved = reconcile_paths({root / "Alpha.md", root / "Renamed.md"}, *vault, *repo);
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved->deleted, 0u);
  EXPECT_EQ(moved->imported, 1u);
  EXPECT_EQ(vault->note_path_of("ue-1"), "Renamed.md");
  EXPECT_EQ(lines("SELECT id FROM user_events ORDER BY id"), (std::vector<std::string>{"ue-1", "ue-2"}));

  // A removed file deletes its note, with no trash copy.
  fs::remove(root / "Beta.md");
  exec("DELETE FROM audit_log");
  auto removed = reconcile_paths({root / "Beta.md"}, *vault, *repo);
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed->deleted, 1u);
  EXPECT_EQ(lines("SELECT id FROM user_events"), std::vector<std::string>{"ue-1"});
  EXPECT_EQ(audit().size(), 1u);
  EXPECT_NE(audit()[0].find("|import"), std::string::npos) << audit()[0];
  EXPECT_FALSE(fs::exists(root / ".trash/Beta.md"));
  EXPECT_EQ(vault->note_path_of("ue-2"), std::nullopt);

  // Its own writes come back as unchanged files.
  auto echo = reconcile_paths({root / "Renamed.md"}, *vault, *repo);
  ASSERT_TRUE(echo.ok());
  EXPECT_EQ(*echo, (ReconcileReport{.skipped = 1}));
}

// Every file goes at once because its folder went (a sync client or a person removed the
// notes folder or the data folder, a drive was unplugged): the notes stay in the database,
// also when an empty folder is put back at the path, and the next pass writes their files.
TEST_F(VaultReconcile, FilesGoneWithTheirFolderDeleteNoNote) {
  save(note("ue-1", "Alpha", "2024-03-05T09:00:00Z"));
  save(note("ue-2", "Beta", "2024-03-05T09:00:00Z"));
  EXPECT_EQ(pass().exported, 2u);
  const std::vector<std::string> both = {"ue-1", "ue-2"};
  for (const bool put_back_empty : {false, true}) {
    SCOPED_TRACE(put_back_empty ? "an empty folder put back" : "the folder gone");
    fs::remove_all(root.path());
    if (put_back_empty) fs::create_directory(root.path());
    auto gone = reconcile_paths({root / "Alpha.md", root / "Beta.md"}, *vault, *repo);
    ASSERT_TRUE(gone.ok()) << gone.error().fmt();
    EXPECT_EQ(gone->deleted, 0u);
    EXPECT_EQ(lines("SELECT id FROM user_events ORDER BY id"), both);
  }
  auto v = DiskVault::open(root.path());
  ASSERT_TRUE(v.ok());
  vault = *v;
  EXPECT_EQ(pass().exported, 2u);
  EXPECT_TRUE(fs::exists(root / "Alpha.md"));
  EXPECT_TRUE(fs::exists(root / "Beta.md"));
}

TEST_F(VaultReconcile, AFileChangedBeforeItIsWrittenOverIsLeftForTheNextEvent) {
  // Both writes over a file: the id minted for a new file, and a newer row.
  write_bytes(root / "Fresh.md", "first words\n");
  save(note("ue-1", "Alpha", "2024-03-05T09:00:00Z"));
  EXPECT_EQ(pass(), (ReconcileReport{.imported = 1, .exported = 1}));
  save(note("ue-1", "Alpha", "2024-03-05T10:00:00Z"));
  write_bytes(root / "Later.md", "typed\n");

  const std::map<std::string, std::string> saved_meanwhile = {
      {"Later.md", "typed, and saved by the editor meanwhile\n"},
      {"Alpha.md",
       "---\nvek_id: ue-1\ntitle: Alpha\nupdated: 2024-03-05T11:00:00Z\n---\nedited elsewhere\n"}};
  auto editor = [&](const fs::path& p) {
    if (auto it = saved_meanwhile.find(p.filename().string()); it != saved_meanwhile.end())
      write_bytes(p, it->second);
  };
  const ReconcileReport r = reconcile(*vault, *repo, editor).value_or(ReconcileReport{.failed = 99});
  EXPECT_EQ(r.rewritten, 0u);
  EXPECT_EQ(r.imported, 0u);
  EXPECT_EQ(r.failed, 0u);
  for (const auto& [name, text] : saved_meanwhile) EXPECT_EQ(read_text(root / name), text) << name;
  // No row for the file left alone, so the next event gives it one id.
  EXPECT_EQ(lines("SELECT count(*) FROM user_events"), std::vector<std::string>{"2"});
  EXPECT_EQ(body_of("ue-1"), "Row body\n");

  // The next event settles them: the new file gets its id, the edit goes into the row.
  auto next = reconcile_paths({root / "Later.md", root / "Alpha.md"}, *vault, *repo);
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(*next, (ReconcileReport{.imported = 2}));
  EXPECT_EQ(body_of("ue-1"), "edited elsewhere\n");
  EXPECT_TRUE(core::note_file::parse(read_text(root / "Later.md"), "x", 2024y / January / 1d).id);
  EXPECT_EQ(lines("SELECT count(*) FROM user_events"), std::vector<std::string>{"3"});
}

// Another program writes a note's file from a copy it read before Vek's last save (its
// `updated` older than the row's): the row moved on and so did the file. Neither is written
// over: the file is taken in, and the row's text kept beside it, by a batch as by a full pass.
// A row newer than a file nobody touched still rewrites it.
TEST_F(VaultReconcile, AFileWrittenFromAnOlderCopyIsTakenInAndTheRowsTextKept) {
  for (const bool batch : {true, false}) {
    SCOPED_TRACE(batch ? "batch" : "pass");
    const std::string id = batch ? "ue-batch" : "ue-pass";
    const std::string title = batch ? "Batch" : "Pass";
    save(note(id, title, "2024-03-05T09:00:00Z"));
    ASSERT_EQ(pass().exported, 1u);
    const fs::path file = root / (title + ".md");
    const std::string before_save = read_text(file);
    core::UserEvent saved = note(id, title, "2024-03-05T10:00:00Z");
    saved.body = "Row body, saved in Vek\n";
    ASSERT_TRUE(repo::save_note(*repo, saved, stored::AuditActor::User, true).ok());

    std::string theirs = before_save;
    theirs.replace(theirs.find("Row body\n"), 9, "Their body\n");
    write_bytes(file, theirs);
    auto r = batch ? reconcile_paths({file}, *vault, *repo) : reconcile(*vault, *repo);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->rewritten, 0u);
    EXPECT_EQ(r->imported, 1u);
    EXPECT_EQ(read_text(file), theirs);
    EXPECT_EQ(body_of(id), "Their body\n");
    ASSERT_EQ(r->kept_aside, std::vector<std::string>{title + " (unsaved in Vek).txt"});
    EXPECT_EQ(read_text(root / r->kept_aside[0]), "Row body, saved in Vek\n");
  }
}

// The user's save looks at the note's file again as it is about to write it: an edit another
// program made since Vek last wrote it, not yet taken in, is left as it is; the rows are stored
// and the save says why the file was not written. Taken in, the next save writes the file.
TEST_F(VaultReconcile, TheUsersSaveLeavesAFileEditedOutsideSinceVekWroteIt) {
  repo->set_vault(vault);
  core::UserEvent mine = note("ue-1", "Alpha", "2024-03-05T09:00:00Z");
  ASSERT_TRUE(repo::save_note_task(*repo, mine).ok());
  const fs::path file = root / "Alpha.md";
  std::string theirs = read_text(file);
  theirs.replace(theirs.find("Row body\n"), 9, "Their body\n");
  write_bytes(file, theirs);

  mine.body = "Mine\n";
  mine.updated_at += 1h;
  auto saved = repo::save_note_task(*repo, mine);
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error().rows_stored);
  EXPECT_EQ(saved.error().message, repo::kNoteFileChangedOutside);
  EXPECT_EQ(read_text(file), theirs);

  ASSERT_TRUE(reconcile_paths({file}, *vault, *repo).ok());
  mine.updated_at += 1h;
  EXPECT_TRUE(repo::save_note_task(*repo, mine).ok());
  EXPECT_NE(read_text(file).find("Mine\n"), std::string::npos);
}

TEST_F(VaultReconcile, OverlappingPassesAndBatchesGiveEachNewFileOneId) {
  RuntimeOptions opts;
  opts.workers = 4;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  std::atomic<int> changes{0};
  const std::shared_ptr<const SqliteRepository> shared_repo(repo.get(), [](const SqliteRepository*) {});
  auto reconciler =
      std::make_shared<VaultReconciler>((*rt)->handle(), vault, shared_repo, [&] { ++changes; });

  constexpr int kFiles = 12;
  std::vector<std::future<vek::Result<ReconcileReport, DataError>>> passes;
  for (int i = 0; i < kFiles; ++i) {
    const fs::path p = root / ("New " + std::to_string(i) + ".md");
    write_bytes(p, "note " + std::to_string(i) + "\n");
    // The start-up pass and the watcher's batch see the same new file at once.
    passes.push_back(reconciler->reconcile());
    reconciler->on_vault_events({{p, VaultEventKind::Plain}}, false);
  }
  // Work on the strand runs in order: the last pass ends after every batch.
  passes.push_back(reconciler->reconcile());
  for (auto& f : passes) ASSERT_TRUE(f.get().ok());

  std::set<std::string> ids;
  for (int i = 0; i < kFiles; ++i) {
    const auto id = core::note_file::parse(read_text(root / ("New " + std::to_string(i) + ".md")), "x",
                                           2024y / January / 1d)
                        .id;
    ASSERT_TRUE(id);
    ids.insert(*id);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(lines("SELECT count(*) FROM user_events"), std::vector<std::string>{std::to_string(kFiles)});
  (*rt)->shutdown();
}

// A note's file overwritten by another program with text that has no front matter
// becomes a new note; the note it replaced must come back in a file of its own, never
// over the user's text.
TEST_F(VaultReconcile, AFileOverwrittenWithoutItsIdKeepsTheUsersText) {
  enum class Then : uint8_t { StartUpPass, StaleMetadata, WindowSave };
  struct Case {
    const char* name;
    bool watcher_saw_it;  // else the file changed while the application was closed
    Then then;
  };
  const Case cases[] = {
      {"watcher batch, then the start-up pass", true, Then::StartUpPass},
      {"changed while closed, one start-up pass", false, Then::StartUpPass},
      {"both notes recorded at the one path, as earlier runs left it", true, Then::StaleMetadata},
      {"the old note saved in the window after the batch", true, Then::WindowSave},
  };
  const std::string user_text = "user text, no front matter\n";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM user_events");
    const fs::path dir = root / ("case " + std::to_string(++n));
    auto opened = DiskVault::open(dir);
    ASSERT_TRUE(opened.ok());
    vault = *opened;
    repo->set_vault(vault);
    ASSERT_TRUE(repo::save_note(*repo, note("ue-1", "manual-check", "2024-03-05T09:00:00Z"),
                                stored::AuditActor::User, true)
                    .ok());
    ASSERT_EQ(vault->note_path_of("ue-1"), "manual-check.md");
    write_bytes(dir / "manual-check.md", user_text);

    if (c.watcher_saw_it) {
      auto batch = reconcile_paths({dir / "manual-check.md"}, *vault, *repo);
      ASSERT_TRUE(batch.ok());
      EXPECT_EQ(*batch, (ReconcileReport{.imported = 1}));
    }
    if (c.then == Then::StaleMetadata) {
      std::lock_guard lock(vault->meta_mutex());
      vault->meta().paths["ue-1"] = "manual-check.md";
    }
    if (c.then == Then::WindowSave) {
      ASSERT_TRUE(repo::save_note(*repo, note("ue-1", "manual-check", "2024-03-05T10:00:00Z"),
                                  stored::AuditActor::User, true)
                      .ok());
    }
    const ReconcileReport first = pass();
    EXPECT_EQ(first.failed, 0u);

    const core::NoteFile mine =
        core::note_file::parse(read_text(dir / "manual-check.md"), "x", 2024y / May / 1d);
    ASSERT_TRUE(mine.id);
    EXPECT_NE(*mine.id, "ue-1");
    EXPECT_EQ(mine.body, user_text);
    EXPECT_EQ(body_of(*mine.id), user_text);
    EXPECT_EQ(vault->note_id_for_path("manual-check.md"), *mine.id);

    // The replaced note keeps its row and is back in a free name beside the user's file.
    EXPECT_EQ(body_of("ue-1"), "Row body\n");
    ASSERT_EQ(vault->note_path_of("ue-1"), "manual-check (2).md");
    const std::string old_text = read_text(dir / "manual-check (2).md");
    EXPECT_EQ(core::note_file::parse(old_text, "x", 2024y / May / 1d).id, "ue-1");
    EXPECT_EQ(core::note_file::parse(old_text, "x", 2024y / May / 1d).body, "Row body\n");

    // Settled: the next start changes nothing.
    EXPECT_EQ(pass(), (ReconcileReport{.skipped = 2}));
    EXPECT_EQ(core::note_file::parse(read_text(dir / "manual-check.md"), "x", 2024y / May / 1d).body,
              user_text);

    // Deleting the user's file deletes the note it holds, not the one beside it.
    fs::remove(dir / "manual-check.md");
    auto removed = reconcile_paths({dir / "manual-check.md"}, *vault, *repo);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed->deleted, 1u);
    EXPECT_EQ(lines("SELECT id FROM user_events"), std::vector<std::string>{"ue-1"});
  }
}

// A note file duplicated inside the vault (a template, a backup) carries the original's
// id; it must become a note of its own and never take the original's row.
TEST_F(VaultReconcile, ACopiedNoteFileBecomesItsOwnNote) {
  struct Case {
    const char* name;
    bool drop_updated;  // the copy's `updated` line removed
    bool by_watcher;    // seen by a watcher batch, else by the start-up pass
  };
  const Case cases[] = {
      {"copy, start-up pass", false, false},
      {"copy without updated, start-up pass", true, false},
      {"copy, watcher batch", false, true},
      {"copy without updated, watcher batch", true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM note_attachments");
    exec("DELETE FROM user_events");
    const fs::path dir = root / ("case " + std::to_string(++n));
    auto opened = DiskVault::open(dir);
    ASSERT_TRUE(opened.ok());
    vault = *opened;
    repo->set_vault(vault);
    core::UserEvent original = note("ue-1", "Note 2", "2024-03-05T09:00:00Z");
    original.attachments.push_back({core::AttachmentId("att-1"), core::NoteAttachmentKind::Url,
                                    "https://example.com/report", std::nullopt,
                                    *core::parse_rfc3339("2024-03-05T08:00:00Z")});
    ASSERT_TRUE(repo::save_note(*repo, original, stored::AuditActor::User, true).ok());
    const std::string original_text = read_text(dir / "Note 2.md");

    std::string copy = original_text;
    if (c.drop_updated) {
      const size_t at = copy.find("updated: ");
      ASSERT_NE(at, std::string::npos);
      copy.erase(at, copy.find('\n', at) + 1 - at);
    }
    copy.replace(copy.find("Row body"), 8, "Template body");
    write_bytes(dir / "Note 2 copy.md", copy);

    if (c.by_watcher) {
      auto batch = reconcile_paths({dir / "Note 2 copy.md"}, *vault, *repo);
      ASSERT_TRUE(batch.ok());
      EXPECT_EQ(*batch, (ReconcileReport{.imported = 1}));
    } else {
      EXPECT_EQ(pass(), (ReconcileReport{.imported = 1, .skipped = 1}));
    }

    // The original keeps its row, its file and its attachment.
    EXPECT_EQ(body_of("ue-1"), "Row body\n");
    EXPECT_EQ(read_text(dir / "Note 2.md"), original_text);
    EXPECT_EQ(vault->note_path_of("ue-1"), "Note 2.md");
    EXPECT_EQ(lines("SELECT note_id FROM note_attachments WHERE id = 'att-1'"),
              std::vector<std::string>{"ue-1"});

    // The copy has a fresh id written into its front matter, and a row of its own.
    const core::NoteFile mine =
        core::note_file::parse(read_text(dir / "Note 2 copy.md"), "x", 2024y / May / 1d);
    ASSERT_TRUE(mine.id);
    EXPECT_NE(*mine.id, "ue-1");
    EXPECT_EQ(mine.body, "Template body\n");
    EXPECT_EQ(body_of(*mine.id), "Template body\n");
    EXPECT_EQ(vault->note_path_of(*mine.id), "Note 2 copy.md");
    ASSERT_EQ(mine.attachments.size(), 1u);
    EXPECT_NE(mine.attachments[0].id.str(), "att-1");
    EXPECT_EQ(lines("SELECT count(*) FROM note_attachments"), std::vector<std::string>{"2"});

    // Settled, and a later save of the original goes to its own file.
    EXPECT_EQ(pass(), (ReconcileReport{.skipped = 2}));
    ASSERT_TRUE(
        repo::save_note(*repo, note("ue-1", "Note 2", "2024-03-05T10:00:00Z"), stored::AuditActor::User, true)
            .ok());
    EXPECT_EQ(core::note_file::parse(read_text(dir / "Note 2 copy.md"), "x", 2024y / May / 1d).body,
              "Template body\n");
    EXPECT_EQ(core::note_file::parse(read_text(dir / "Note 2.md"), "x", 2024y / May / 1d).id, "ue-1");
  }
}

// Without any bookkeeping (vault.json lost) the first of two files with one id keeps it.
TEST_F(VaultReconcile, TwoFilesWithOneUnknownIdMakeTwoNotes) {
  const std::string text = "---\nvek_id: ue-twin\ntitle: Twin\n---\nsame\n";
  write_bytes(root / "A.md", text);
  write_bytes(root / "B.md", text);
  EXPECT_EQ(pass(), (ReconcileReport{.imported = 2}));
  EXPECT_EQ(lines("SELECT count(*) FROM user_events"), std::vector<std::string>{"2"});
  const auto a = core::note_file::parse(read_text(root / "A.md"), "x", 2024y / May / 1d).id;
  const auto b = core::note_file::parse(read_text(root / "B.md"), "x", 2024y / May / 1d).id;
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(*a == "ue-twin" || *b == "ue-twin");
  EXPECT_EQ(pass(), (ReconcileReport{.skipped = 2}));
}

// A body over the stored limit is cut in the row only: saves of the title or the
// properties keep the file's whole body.
TEST_F(VaultReconcile, ALongNoteIsNeverCutOnDisk) {
  repo->set_vault(vault);
  std::string body;
  for (int i = 0; body.size() < 88'000; ++i) body += "line " + std::to_string(i) + " \xc3\xa9\n";
  write_bytes(root / "Long.md", "---\nvek_id: ue-long\ntitle: Long\ndate: 2024-03-05\n---\n" + body);
  EXPECT_EQ(pass(), (ReconcileReport{.imported = 1}));
  ASSERT_TRUE(snapshot().notes.contains("ue-long"));
  core::UserEvent note = snapshot().notes.at("ue-long");
  EXPECT_EQ(core::unicode::count_scalars(*note.body), core::UserEvent::kMaxBodyChars);
  EXPECT_TRUE(file_body_longer_than_stored(*vault, note));

  // A title save renames the file and keeps the body; so does a later pass.
  note.title = "Longer title";
  note.color = "blue";
  note.updated_at = *core::parse_rfc3339("2030-01-01T00:00:00Z");
  ASSERT_TRUE(repo::save_note(*repo, note, stored::AuditActor::User, true).ok());
  ASSERT_TRUE(fs::exists(root / "Longer title.md"));
  EXPECT_FALSE(fs::exists(root / "Long.md"));
  const core::NoteFile saved =
      core::note_file::parse(read_text(root / "Longer title.md"), "x", 2024y / May / 1d);
  EXPECT_EQ(saved.title, "Longer title");
  EXPECT_EQ(saved.color, "blue");
  EXPECT_EQ(saved.body, body);
  EXPECT_TRUE(file_body_longer_than_stored(*vault, note));
  EXPECT_EQ(pass(), (ReconcileReport{.skipped = 1}));
  EXPECT_EQ(core::note_file::parse(read_text(root / "Longer title.md"), "x", 2024y / May / 1d).body, body);

  // A body someone replaced (an agent's save) is written as given.
  note.body = "short now\n";
  ASSERT_TRUE(repo::save_note(*repo, note, stored::AuditActor::Agent, true).ok());
  EXPECT_EQ(core::note_file::parse(read_text(root / "Longer title.md"), "x", 2024y / May / 1d).body,
            "short now\n");
  EXPECT_FALSE(file_body_longer_than_stored(*vault, note));
}

// Odd entries of a vault over two starts (the vault opened again, as a restart does): a
// name that is not UTF-8 and one with a newline each become one note, once; links and
// FIFOs are left alone and reported.
// A run killed mid-save leaves vault.json with the digest of the file Vek wrote before the
// last one (the record is written a few seconds behind the files). The next start must not
// take Vek's own newest file for another program's edit: the note keeps its newest text, no
// copy is set aside, and the first save after it writes the file. An edit that did come from
// outside still reads as one.
TEST_F(VaultReconcile, AKilledRunsStaleRecordIsNoOutsideEdit) {
  enum class Kill : uint8_t { AfterRows, AfterFile, BeforeRename, AndEditedOutside };
  struct Case {
    const char* name;
    Kill kill;
    const char* body;  // what the note holds after the next start
    bool copy;         // the row's text kept aside
  };
  const Case cases[] = {
      {"killed between a save's rows and its file", Kill::AfterRows, "Third\n", false},
      {"killed after the file, before the record", Kill::AfterFile, "Second\n", false},
      {"killed before the file's rename", Kill::BeforeRename, "Second\n", false},
      {"killed, and the file edited outside meanwhile", Kill::AndEditedOutside, "Theirs\n", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "ue-kill-" + std::to_string(++n);
    const std::string title = "Killed " + std::to_string(n);
    const fs::path file = root / (title + ".md");
    repo->set_vault(vault);
    save(note(id, title, "2024-03-05T09:00:00Z"));
    ASSERT_EQ(pass().exported, 1u);
    const std::string first_file = read_text(file);

    // The next save lands within the record's few seconds: the file is written, its digest
    // only held in memory.
    core::UserEvent second = note(id, title, "2024-03-05T10:00:00Z");
    second.body = "Second\n";
    ASSERT_TRUE(repo::save_note_task(*repo, second).ok());
    if (c.kill == Kill::BeforeRename) write_bytes(file, first_file);
    if (c.kill == Kill::AfterRows || c.kill == Kill::AndEditedOutside) {
      core::UserEvent third = note(id, title, "2024-03-05T11:00:00Z");
      third.body = "Third\n";
      save(third);
    }
    if (c.kill == Kill::AndEditedOutside) {
      std::string theirs = first_file;
      theirs.replace(theirs.find("Row body\n"), 9, "Theirs\n");
      write_bytes(file, theirs);
    }
    auto on_disk = decode_meta(read_text(root / ".vek/vault.json"));
    ASSERT_TRUE(on_disk.ok());
    if (c.kill != Kill::BeforeRename) {
      ASSERT_NE(on_disk->digests[title + ".md"], sha256_hex(read_text(file)));
    }

    // The killed run's vault goes with it; the next start opens the folder afresh.
    auto fresh = DiskVault::open(root.path());
    ASSERT_TRUE(fresh.ok());
    vault = *fresh;
    repo->set_vault(vault);
    const ReconcileReport r = pass();
    EXPECT_EQ(body_of(id), c.body);
    EXPECT_EQ(r.kept_aside.size(), c.copy ? 1u : 0u);
    if (c.copy) {
      EXPECT_EQ(read_text(root / r.kept_aside[0]), "Third\n");
      continue;
    }
    EXPECT_NE(read_text(file).find(c.body), std::string::npos);
    core::UserEvent after = note(id, title, "2024-03-05T12:00:00Z");
    after.body = "After the start\n";
    auto saved = repo::save_note_task(*repo, after);
    EXPECT_TRUE(saved.ok()) << saved.error().fmt();
    EXPECT_NE(read_text(file).find("After the start\n"), std::string::npos);
  }
}

// The texts kept beside a note's file stay findable by the note, are never taken in as notes
// of their own, and go to the trash once dealt with: copied back into the note, or with the
// note deleted. A copy the note does not hold stays whatever is saved.
TEST_F(VaultReconcile, KeptCopiesAreFoundByTheirNoteAndGoOnceDealtWith) {
  repo->set_vault(vault);
  core::UserEvent n = note("ue-1", "Plan", "2024-03-05T09:00:00Z");
  ASSERT_TRUE(repo::save_note_task(*repo, n).ok());
  write_bytes(root / "Plan (unsaved in Vek).txt", "Typed while the database was locked\n");
  write_bytes(root / "Plan (unsaved in Vek) 3.txt", "An older refused text\n");
  write_bytes(root / "Other (unsaved in Vek).txt", "Not this note's\n");
  EXPECT_EQ(unsaved_copies_of(*vault, n),
            (std::vector<std::string>{"Plan (unsaved in Vek).txt", "Plan (unsaved in Vek) 3.txt"}));

  // A full pass leaves them alone: no note is made of them.
  const ReconcileReport r = pass();
  EXPECT_EQ(r.imported, 0u);
  EXPECT_EQ(lines("SELECT COUNT(*) FROM user_events"), std::vector<std::string>{"1"});
  EXPECT_TRUE(fs::exists(root / "Plan (unsaved in Vek).txt"));

  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"a body holding neither", "Row body\n", {"Plan (unsaved in Vek).txt", "Plan (unsaved in Vek) 3.txt"}},
      {"the first copied back in, blank lines aside",
       "Row body\n\nTyped while the database was locked",
       {"Plan (unsaved in Vek) 3.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    n.body = c.body;
    (void)settle_unsaved_copies(*vault, n);
    EXPECT_EQ(unsaved_copies_of(*vault, n), c.left);
  }
  EXPECT_EQ(read_text(root / ".trash/Plan (unsaved in Vek).txt"), "Typed while the database was locked\n");

  // Discarded by hand, then the last one with the note's delete.
  write_bytes(root / "Plan (unsaved in Vek).txt", "Kept again\n");
  ASSERT_TRUE(trash_unsaved_copy(*vault, "Plan (unsaved in Vek).txt").ok());
  EXPECT_EQ(read_text(root / ".trash/Plan (unsaved in Vek) (2).txt"), "Kept again\n");
  ASSERT_TRUE(repo::delete_note(*repo, n.id, stored::AuditActor::User, true).ok());
  EXPECT_FALSE(fs::exists(root / "Plan (unsaved in Vek) 3.txt"));
  EXPECT_EQ(read_text(root / ".trash/Plan (unsaved in Vek) 3.txt"), "An older refused text\n");
  EXPECT_TRUE(fs::exists(root / ".trash/Plan.md"));
  EXPECT_EQ(read_text(root / "Other (unsaved in Vek).txt"), "Not this note's\n");
  EXPECT_FALSE(trash_unsaved_copy(*vault, "../outside.txt").ok());
}

TEST_F(VaultReconcile, OddEntriesSettleOnceOverTwoStarts) {
  const std::string bad_name = "name-\xff\xfe.md";
  const std::string newline_name = "line1\nline2.md";
  write_bytes(root / bad_name, "odd bytes\n");
  write_bytes(root / newline_name, "two lines\n");
  write_bytes(root / "Target.md", "the real one\n");
  fs::create_symlink(root / "Target.md", root / "Link.md");
  ASSERT_EQ(::mkfifo((root / "Pipe.md").c_str(), 0600), 0);

  const ReconcileReport first = pass();
  EXPECT_EQ(first.imported, 3u);
  EXPECT_EQ(first.failed, 0u);
  std::vector<std::string> passed_over = entries_passed_over(*vault);
  std::sort(passed_over.begin(), passed_over.end());
  EXPECT_EQ(passed_over, (std::vector<std::string>{"Link.md", "Pipe.md"}));
  vault->flush();

  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    auto reopened = DiskVault::open(root.path());
    ASSERT_TRUE(reopened.ok());
    vault = *reopened;
    const ReconcileReport again = pass();
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.exported, 0u);
    EXPECT_EQ(again.skipped, 3u);
    vault->flush();
  }
  EXPECT_EQ(lines("SELECT count(*) FROM user_events"), std::vector<std::string>{"3"});
  // The odd files carry their ids themselves; no second file was made for either.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root.path()))
    if (e.path().filename().string()[0] != '.' && e.path().filename() != "attachments")
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Link.md", "Pipe.md", "Target.md", newline_name, bad_name}));
  EXPECT_TRUE(core::note_file::parse(read_text(root / bad_name), "x", 2024y / May / 1d).id);
  EXPECT_EQ(lines("SELECT title FROM user_events ORDER BY title"),
            (std::vector<std::string>{"Target", "line1 line2", "name-\xef\xbf\xbd\xef\xbf\xbd"}));
}

TEST_F(VaultReconcile, DeliveriesFormBatches) {
  const fs::path r = vault->root();
  std::vector<VaultEvent> events;
  for (const char* p : {"attachments/x.md", ".trash/y.md", "notes/.hidden.md", "notes/a.txt",
                        "Sub/attachments/z.md", "A.MD", "A.MD"})
    events.push_back({r / p, VaultEventKind::Plain});
  events.push_back({r / "B.md", VaultEventKind::Ongoing});
  events.push_back({"/elsewhere/C.md", VaultEventKind::Plain});
  EXPECT_EQ(batch_paths(r, events), (std::vector<fs::path>{r / "Sub/attachments/z.md", r / "A.MD"}));
}

TEST_F(VaultReconcile, IngestCutsLinksBeforeDuplicatesGo) {
  core::NoteFile file;
  file.id = "ue-9";
  file.title = std::string(3, ' ');
  file.date = 2024y / March / 5d;
  file.end_date = 2024y / March / 1d;
  for (int i = 0; i < 20; ++i) file.tickers.push_back("REP");
  for (int i = 0; i < 15; ++i) file.tickers.push_back("T" + std::to_string(i));
  file.tickers.push_back("UNKNOWN");
  add_security("REP", "REP");
  for (int i = 0; i < 15; ++i) add_security("T" + std::to_string(i), "T" + std::to_string(i));
  file.tags = {"Growth", "Nope"};
  file.color = "  ";
  for (int i = 0; i < 25; ++i)
    file.attachments.push_back({core::AttachmentId("att-" + std::to_string(i)),
                                core::NoteAttachmentKind::Url,
                                i < 2 ? " " : "https://x/" + std::to_string(i),
                                std::nullopt,
                                {}});
  file.body = "\n\n";
  log::Capture capture;
  auto saved = ingest_note_file(*repo, file, snapshot());
  ASSERT_TRUE(saved.ok()) << saved.error().fmt();
  EXPECT_EQ(saved->title, "Untitled");
  EXPECT_EQ(saved->links.size(), 13u);  // REP once, then T0..T11
  EXPECT_EQ(saved->links.back(), core::NoteLinkTarget::security(core::SecurityId("T11")));
  EXPECT_EQ(saved->attachments.size(), 20u);
  EXPECT_EQ(saved->attachments[0].id.str(), "att-2");
  EXPECT_FALSE(saved->body);
  EXPECT_FALSE(saved->end_date);
  EXPECT_FALSE(saved->color);
  EXPECT_EQ(saved->created_at, saved->updated_at);
  EXPECT_EQ(capture.count("does not have"), 1u);
  EXPECT_EQ(capture.count("tags that do not exist yet"), 1u);

  file.id.reset();
  auto no_id = ingest_note_file(*repo, file, snapshot());
  ASSERT_FALSE(no_id.ok());
  EXPECT_NE(no_id.error().fmt().find("note file has no vek_id"), std::string::npos);
}

}  // namespace
}  // namespace vek::data::notes_vault
