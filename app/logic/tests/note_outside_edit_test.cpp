// The open note's file changed by another program, against a real vault and database: the
// watcher's batch settles the file, the window's notes list follows, and the open editor
// takes the new text, or asks while it holds an unsaved change and overwrites nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/notes/editor/editor_triggers.h"
#include "app/logic/pages/notes/editor/note_editor.h"
#include "app/logic/pages/notes/outside_edit.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/note_file.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/reconcile.h"
#include "data/repo/notes.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using data::testing::read_text;
using data::testing::write_bytes;

struct OutsideEditTable : data::store_testing::StoreFixture {
  data::testing::TempDir root;
  std::shared_ptr<data::notes_vault::DiskVault> vault;
  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  reactive::Scope scope;
  OpenNoteSignals page;
  NoteEditorHost host;
  std::optional<NoteEditorState> editor;
  // Saves handed over and not stored yet (a locked database), while `hold_saves`.
  bool hold_saves = false;
  std::vector<core::UserEvent> held;
  std::shared_ptr<HandedSaves> handed = std::make_shared<HandedSaves>();

  void SetUp() override {
    StoreFixture::SetUp();
    auto v = data::notes_vault::DiskVault::open(root.path());
    ASSERT_TRUE(v.ok());
    vault = *v;
    repo->set_vault(vault);
    scope = reactive::Scope::root().child();
  }
  void TearDown() override {
    scheduler->pending.clear();
    scope.dispose();
  }

  // "first" under the title, stored with its file.
  std::optional<core::UserEvent> stored_plan(const std::string& id, const std::string& title) {
    auto made = core::UserEvent::create(
        core::UserEventId(id), core::NoteScope::portfolio(),
        core::Date{std::chrono::year{2024}, std::chrono::March, std::chrono::day{5}}, std::nullopt, title,
        std::string("first\n"), std::nullopt, *core::parse_rfc3339("2024-03-05T08:00:00Z"),
        *core::parse_rfc3339("2024-03-05T09:00:00Z"));
    if (!made.ok() || !data::repo::save_note(*repo, *made, data::stored::AuditActor::User, true).ok())
      return std::nullopt;
    return *made;
  }
  core::UserEvent stored(const std::string& id) {
    auto all = data::repo::list_user_events(*repo);
    EXPECT_TRUE(all.ok());
    for (const core::UserEvent& n : *all)
      if (n.id.str() == id) return n;
    ADD_FAILURE() << "no note " << id;
    return {};
  }
  void publish_list() {
    auto all = data::repo::list_user_events(*repo);
    ASSERT_TRUE(all.ok());
    page.notes.set(*all);
  }
  static std::string title_of(const core::UserEvent& n) { return n.title + ".md"; }
  std::string file_body(const fs::path& p) {
    return core::note_file::parse(read_text(p), "x", core::Date{}).body;
  }

  // The notes page with the note open in its editor, as the centre builds it.
  void open(const core::UserEvent& note) {
    scope.run([&] {
      page.notes = reactive::create_signal(std::vector<core::UserEvent>());
      page.selected = reactive::create_signal(std::optional<core::UserEventId>(note.id));
      page.loaded = reactive::create_signal(std::optional<core::UserEvent>(note));
      page.snapshot = reactive::create_signal(std::optional<core::UserEvent>());
      page.dirty = reactive::create_signal(false);
      page.outside = reactive::create_signal(std::optional<OutsideEdit>());
      page.reloads = reactive::create_signal(uint64_t{0});
      page.save_unsettled = [this](const core::UserEventId&) { return !held.empty(); };
      page.handed = handed;
      watch_open_note(page);

      host.autosave = true;
      host.save_status = reactive::create_signal(
          status::SaveStatus{status::SaveStatus::Phase::Saved, title_of(note), std::nullopt});
      host.dirty = page.dirty;
      host.outside = page.outside;
      host.take_theirs = [this](const OutsideEdit& e) { take_stored_note(page, e); };
      host.keep_unsaved = [this](const core::UserEvent& n, const std::string& text,
                                 const std::optional<fs::path>& own) {
        const std::string rel = own ? own->lexically_relative(vault->root()).generic_string()
                                    : data::notes_vault::unsaved_copy_path(*vault, n);
        EXPECT_TRUE(vault->write_atomic(rel, text).ok());
        return std::optional<fs::path>(vault->root() / rel);
      };
      EditorSetup setup;
      setup.note = note;
      setup.scheduler = scheduler;
      setup.on_save = [this](core::UserEvent saved) {
        note_handed(*handed, saved);
        page.loaded.set(saved);
        if (hold_saves) {
          held.push_back(saved);
          return;
        }
        ASSERT_TRUE(data::repo::save_note(*repo, saved, data::stored::AuditActor::User, true).ok());
        publish_list();
      };
      editor = make_editor_state(setup, host);
      install_save_triggers(*editor, host);
      watch_outside_edit(*editor, host);
    });
    publish_list();
  }
};

TEST_F(OutsideEditTable, TheOpenNotesFileChangesUnderTheEditor) {
  enum class Outside : uint8_t { Edited, Deleted, Renamed };
  enum class Answer : uint8_t { None, KeepMine, TakeTheirs };
  struct Case {
    const char* name;
    bool dirty;
    Outside outside;
    Answer answer;
    // What follows on the page (the reloads counted at the end, an answer's included).
    uint64_t reloads;
    bool asked;
    bool closed;  // in the end
    // What the note's file holds in the end ("" when there is none).
    const char* file_body;
  };
  const Case cases[] = {
      {"clean editor, file edited: it takes the file's text", false, Outside::Edited, Answer::None, 1, false,
       false, "theirs\n"},
      {"dirty editor, file edited, keep mine", true, Outside::Edited, Answer::KeepMine, 0, true, false,
       "mine\nmore\n"},
      {"dirty editor, file edited, take theirs", true, Outside::Edited, Answer::TakeTheirs, 1, true, false,
       "theirs\n"},
      {"clean editor, file deleted, close", false, Outside::Deleted, Answer::TakeTheirs, 0, true, true, ""},
      {"clean editor, file deleted, keep as a new note", false, Outside::Deleted, Answer::KeepMine, 0, true,
       false, "mine\nmore\n"},
      {"dirty editor, file deleted, keep mine brings it back", true, Outside::Deleted, Answer::KeepMine, 0,
       true, false, "mine\nmore\n"},
      {"dirty editor, file renamed: nothing to ask, the save follows the name", true, Outside::Renamed,
       Answer::None, 0, false, false, "mine\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "ue-" + std::to_string(++n);
    const std::string title = "Plan " + std::to_string(n);
    const auto made = stored_plan(id, title);
    ASSERT_TRUE(made);
    const fs::path file = vault->root() / (title + ".md");
    ASSERT_TRUE(fs::exists(file));
    open(stored(id));
    if (c.dirty) editor->save->body.set("mine\n");  // typed, the autosave not yet due

    // Another program acts on the file; the watcher's batch settles it; the list follows.
    fs::path now_at = file;
    std::vector<fs::path> changed{file};
    switch (c.outside) {
      case Outside::Edited: {
        std::string text = read_text(file);  // `updated` left as it was, as editors do
        text.replace(text.find("first\n"), 6, "theirs\n");
        write_bytes(file, text);
        break;
      }
      case Outside::Deleted: fs::remove(file); break;
      case Outside::Renamed:
        now_at = vault->root() / (title + " renamed.md");
        fs::rename(file, now_at);
        changed.push_back(now_at);
        break;
    }
    ASSERT_TRUE(data::notes_vault::reconcile_paths(changed, *vault, *repo).ok());
    publish_list();

    EXPECT_EQ(page.reloads.get_untracked(), c.asked ? 0u : c.reloads);
    EXPECT_EQ(page.outside.get_untracked().has_value(), c.asked);
    const fs::path copy = vault->root() / (title + std::string(data::notes_vault::kUnsavedCopySuffix));
    if (c.asked) {
      // Nothing is overwritten while the question is open: not by the autosave, not by
      // "Save"; the unsaved text waits beside the note.
      EXPECT_EQ(read_text(copy), c.dirty ? "mine\n" : "first\n");
      // What is typed while it is open follows into the copy, and the status says it is
      // not saved.
      editor->save->body.set("mine\nmore\n");
      EXPECT_EQ(read_text(copy), "mine\nmore\n");
      const status::SaveStatus shown = host.save_status->get_untracked();
      EXPECT_EQ(shown.phase, status::SaveStatus::Phase::NotSaved);
      EXPECT_EQ(shown.detail, c.outside == Outside::Edited ? kChangedOutsideDetail : kDeletedOutsideDetail);
      while (scheduler->fire()) {}
      save_now(*editor);
      if (c.outside == Outside::Edited) {
        EXPECT_EQ(file_body(file), "theirs\n");
      } else {
        EXPECT_FALSE(fs::exists(file));
      }
      EXPECT_EQ(editor->save->body.get_untracked(), "mine\nmore\n");
      EXPECT_TRUE(page.dirty.get_untracked());
    } else {
      EXPECT_FALSE(fs::exists(copy));
    }

    if (c.answer != Answer::None) answer_outside_edit(*editor, host, c.answer == Answer::KeepMine);
    while (scheduler->fire()) {}
    if (c.outside == Outside::Renamed) save_now(*editor);
    EXPECT_FALSE(page.outside.get_untracked().has_value());
    EXPECT_EQ(!page.selected.get_untracked().has_value(), c.closed);
    EXPECT_EQ(page.reloads.get_untracked(), c.reloads);
    EXPECT_FALSE(fs::exists(copy));
    if (std::string(c.file_body).empty()) {
      EXPECT_FALSE(fs::exists(now_at));
      EXPECT_TRUE(lines("SELECT id FROM user_events WHERE id = ?", {id}).empty());
    } else {
      ASSERT_TRUE(vault->note_path_of(id));
      EXPECT_EQ(file_body(vault->root() / *vault->note_path_of(id)), c.file_body);
      EXPECT_EQ(stored(id).body, std::optional<std::string>(c.file_body));
    }
    if (c.outside == Outside::Renamed) {
      EXPECT_EQ(vault->note_path_of(id), title + " renamed.md");
      EXPECT_FALSE(fs::exists(file));
    }
    if (c.answer == Answer::TakeTheirs) {
      EXPECT_FALSE(page.dirty.get_untracked());
      EXPECT_EQ(host.save_status->get_untracked().phase, status::SaveStatus::Phase::Idle);
    }
    if (c.answer == Answer::KeepMine) {
      EXPECT_EQ(host.save_status->get_untracked().phase, status::SaveStatus::Phase::Saved);
    }
    scope.dispose();
    scope = reactive::Scope::root().child();
  }
}

// The question says what changed: the note's file (the vault took it in), or its row in the
// database (another program wrote it, or deleted it).
TEST_F(OutsideEditTable, TheQuestionNamesWhatChangedTheFileOrTheDatabaseRow) {
  enum class Change : uint8_t { File, Row, RowDeleted };
  const struct {
    Change change;
    const char* id;
    bool in_database;
    std::string_view starts;
    std::string_view detail;
  } cases[] = {
      {Change::File, "ue-file", false, "This note's file changed outside Vek", kChangedOutsideDetail},
      {Change::Row, "ue-row", true, "Another program changed this note in Vek's database",
       kChangedInDatabaseDetail},
      {Change::RowDeleted, "ue-gone", true, "Another program deleted this note from Vek's database",
       kDeletedInDatabaseDetail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string id = c.id;
    const std::string title = "Plan " + id;
    const auto made = stored_plan(id, title);
    ASSERT_TRUE(made);
    const auto from_files = scope.run([] { return reactive::create_signal(false); });
    page.notes_from_files = from_files;
    open(stored(id));
    editor->save->body.set("mine\n");

    if (c.change == Change::Row) {
      core::UserEvent theirs = *made;
      theirs.body = "theirs\n";
      // A sync client's write, read with the portfolio (or after the editor's save was refused).
      ASSERT_TRUE(data::repo::save_note(*repo, theirs, data::stored::AuditActor::Sync, false).ok());
      from_files.set(false);
    } else if (c.change == Change::RowDeleted) {
      exec("DELETE FROM user_events WHERE id = '" + id + "'");
      from_files.set(false);
    } else {
      const fs::path file = vault->root() / (title + ".md");
      std::string text = read_text(file);
      text.replace(text.find("first\n"), 6, "theirs\n");
      write_bytes(file, text);
      ASSERT_TRUE(data::notes_vault::reconcile_paths({file}, *vault, *repo).ok());
      from_files.set(true);
    }
    publish_list();

    const auto asked = page.outside.get_untracked();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->in_database, c.in_database);
    const std::string text = outside_edit_text(*asked, std::nullopt);
    EXPECT_TRUE(text.starts_with(c.starts)) << text;
    EXPECT_EQ(host.save_status->get_untracked().detail, c.detail);
    scope.dispose();
    scope = reactive::Scope::root().child();
  }
}

// The editor's save handed over but not stored (the database locked): its editor is clean,
// yet its text is in that save only. A list that still holds the older copy takes nothing
// back from the editor; an edit made outside meanwhile is asked about, not loaded over it.
TEST_F(OutsideEditTable, ASaveNotYetStoredKeepsTheEditorsText) {
  const auto make = [&](const std::string& id, const std::string& title) {
    auto made = core::UserEvent::create(
        core::UserEventId(id), core::NoteScope::portfolio(),
        core::Date{std::chrono::year{2024}, std::chrono::March, std::chrono::day{5}}, std::nullopt, title,
        std::string("first\n"), std::nullopt, *core::parse_rfc3339("2024-03-05T08:00:00Z"),
        *core::parse_rfc3339("2024-03-05T09:00:00Z"));
    EXPECT_TRUE(made.ok());
    EXPECT_TRUE(data::repo::save_note(*repo, *made, data::stored::AuditActor::User, true).ok());
    return *made;
  };
  make("ue-open", "Open");
  core::UserEvent other = make("ue-other", "Other");
  open(stored("ue-open"));
  hold_saves = true;
  editor->save->body.set("first\nmine\n");
  while (scheduler->fire()) {}
  ASSERT_EQ(held.size(), 1u);
  ASSERT_FALSE(page.dirty.get_untracked());

  // Another note stored: the list holds the open note as it was.
  other.body = "other\n";
  other.updated_at += 1h;
  ASSERT_TRUE(data::repo::save_note(*repo, other, data::stored::AuditActor::User, true).ok());
  publish_list();
  EXPECT_EQ(page.reloads.get_untracked(), 0u);
  EXPECT_FALSE(page.outside.get_untracked().has_value());
  EXPECT_EQ(editor->save->body.get_untracked(), "first\nmine\n");

  // The open note's file edited outside while the save still waits.
  const fs::path file = vault->root() / "Open.md";
  std::string text = read_text(file);
  text.replace(text.find("first\n"), 6, "theirs\n");
  write_bytes(file, text);
  ASSERT_TRUE(data::notes_vault::reconcile_paths({file}, *vault, *repo).ok());
  publish_list();
  EXPECT_EQ(page.reloads.get_untracked(), 0u);
  EXPECT_TRUE(page.outside.get_untracked().has_value());
  EXPECT_EQ(read_text(vault->root() / ("Open" + std::string(data::notes_vault::kUnsavedCopySuffix))),
            "first\nmine\n");
}

// Two saves a moment apart, the first stored and listed while the second still waits: that
// list holds the editor's own earlier text, not an edit from elsewhere. Nothing is asked,
// and what is typed next is saved (a question would have held every save back).
TEST_F(OutsideEditTable, AListBetweenTwoOfTheEditorsSavesAsksNothing) {
  auto made = core::UserEvent::create(
      core::UserEventId("ue-two"), core::NoteScope::portfolio(),
      core::Date{std::chrono::year{2024}, std::chrono::March, std::chrono::day{5}}, std::nullopt, "Two",
      std::string("first\n"), std::nullopt, *core::parse_rfc3339("2024-03-05T08:00:00Z"),
      *core::parse_rfc3339("2024-03-05T09:00:00Z"));
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE(data::repo::save_note(*repo, *made, data::stored::AuditActor::User, true).ok());
  open(stored("ue-two"));
  hold_saves = true;
  editor->save->title.set("Two!");
  save_now(*editor);
  editor->save->title.set("Two!!");
  save_now(*editor);
  ASSERT_EQ(held.size(), 2u);

  ASSERT_TRUE(data::repo::save_note(*repo, held[0], data::stored::AuditActor::User, true).ok());
  publish_list();
  EXPECT_FALSE(page.outside.get_untracked().has_value()) << "asked about the editor's own first save";
  EXPECT_EQ(page.reloads.get_untracked(), 0u);

  ASSERT_TRUE(data::repo::save_note(*repo, held[1], data::stored::AuditActor::User, true).ok());
  held.clear();
  hold_saves = false;
  publish_list();
  editor->save->title.set("Two!!?");
  save_now(*editor);
  EXPECT_EQ(stored("ue-two").title, "Two!!?");
  EXPECT_FALSE(page.outside.get_untracked().has_value());
  EXPECT_EQ(page.reloads.get_untracked(), 0u);
}

TEST(OpenNoteChange, DecidesFromContentNotStamps) {
  auto made = core::UserEvent::create(core::UserEventId("ue-1"), core::NoteScope::portfolio(), core::Date{},
                                      std::nullopt, "Plan", std::string("a\n"), std::nullopt,
                                      *core::parse_rfc3339("2024-03-05T08:00:00Z"),
                                      *core::parse_rfc3339("2024-03-05T09:00:00.500Z"));
  ASSERT_TRUE(made.ok());
  const core::UserEvent loaded = *made;
  core::UserEvent same = loaded;
  same.updated_at = *core::parse_rfc3339("2024-03-05T09:00:00Z");  // the file's stamp, to the second
  core::UserEvent edited = same;
  edited.body = "b\n";
  core::UserEvent newer = loaded;
  newer.updated_at += 1s;

  EXPECT_EQ(open_note_change(loaded, true, &same, true), OpenNoteChange::None);
  EXPECT_EQ(open_note_change(loaded, true, &edited, false), OpenNoteChange::Reload);
  EXPECT_EQ(open_note_change(loaded, true, &edited, true), OpenNoteChange::Ask);
  EXPECT_EQ(open_note_change(loaded, true, &newer, false), OpenNoteChange::Reload);
  EXPECT_EQ(open_note_change(loaded, true, nullptr, false), OpenNoteChange::AskGone);
  EXPECT_EQ(open_note_change(loaded, true, nullptr, true), OpenNoteChange::AskGone);
  // A new note's first save, not listed yet, is not gone.
  EXPECT_EQ(open_note_change(loaded, false, nullptr, true), OpenNoteChange::None);
  EXPECT_EQ(open_note_change(std::nullopt, true, &edited, true), OpenNoteChange::None);
}

}  // namespace
}  // namespace vek::app::notes
