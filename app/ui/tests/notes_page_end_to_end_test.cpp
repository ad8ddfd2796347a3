// The notes page and quick capture as a new user meets them in the real window on the seeded
// M portfolio with a vault of its own: a quick note written from anywhere ("Call broker",
// Enter, Enter) is stored, written to the vault and listed under TODAY, and reads back in the
// reading view; on the page, "+ New", "Q3 plan" and a list line saved on their own, Ctrl+E
// shows the reading view, and after a restart the note is still listed under TODAY. Then the
// list: a search, Down twice, a tag filter and a row's "Open in reading view".
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/pages/notes/outside_edit.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/startup/test_hooks.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/window/main_window.h"
#include "data/clock.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"
#include "log/log.h"

namespace vek::app::testing {
namespace {

template <class W = QWidget>
W* shown_named(QWidget& window, const char* name) {
  for (auto* w : window.findChildren<W*>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

std::optional<core::UserEvent> stored_titled(Running& app, const std::string& title) {
  auto notes = data::repo::list_user_events(app.repository());
  if (!notes) return std::nullopt;
  for (const core::UserEvent& n : *notes)
    if (n.title == title) return n;
  return std::nullopt;
}

std::optional<core::UserEvent> stored_with_id(Running& app, const std::string& id) {
  auto notes = data::repo::list_user_events(app.repository());
  if (!notes) return std::nullopt;
  for (const core::UserEvent& n : *notes)
    if (n.id.str() == id) return n;
  return std::nullopt;
}

// The ids of the shown rows, top to bottom.
std::vector<std::string> visible_rows(QWidget& window) {
  std::vector<std::pair<int, std::string>> found;
  for (auto* row : window.findChildren<QWidget*>(QStringLiteral("note-row")))
    if (row->isVisible())
      found.emplace_back(row->mapTo(&window, QPoint(0, 0)).y(),
                         row->property("note_id").toString().toStdString());
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& [_, id] : found) out.push_back(std::move(id));
  return out;
}

// The height of every line of the list, built or not: only the lines in view have rows, so
// a narrower list shows as a shorter one.
int listed_height(QWidget& window) {
  auto* rows = shown_named<QAbstractScrollArea>(window, "note-list-rows");
  if (!rows) return 0;
  return rows->verticalScrollBar()->maximum() + rows->viewport()->height();
}

bool label_shows(QWidget& window, const char* name, const QString& text) {
  auto* label = shown_named<ui::toolkit::TextLabel>(window, name);
  return label && label->text() == text;
}

// The note's row is listed, under a TODAY heading.
bool listed_today(Running& app, const std::string& id) {
  QWidget& window = app.window();
  if (!app.find_text(QStringLiteral("TODAY"))) return false;
  for (auto* row : window.findChildren<QWidget*>(QStringLiteral("note-row")))
    if (row->isVisible() && row->property("note_id").toString().toStdString() == id) return true;
  return false;
}

TEST(NotesPage, QuickCaptureAndANewNoteAreStoredListedAndRead) {
  Harness harness(Seed::M);
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  std::string plan_id;
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            QWidget& window = app.window();

            // Quick capture, opened as the palette opens it.
            s.overlays.quick_capture_request.set(state::QuickCaptureRequest{{}, data::local_today()});
            ASSERT_TRUE(app.wait_until([&] {
              auto* t = shown_named<ui::components::TextInput>(window, "capture-title");
              return t && t->editor()->hasFocus();
            }));
            QLineEdit* title = shown_named<ui::components::TextInput>(window, "capture-title")->editor();
            QTest::keyClicks(title, QStringLiteral("Call broker"));
            QTest::keyClick(title, Qt::Key_Return);
            auto* body = shown_named<ui::notes::MarkdownEditorView>(window, "capture-body");
            ASSERT_NE(body, nullptr);
            ASSERT_TRUE(app.wait_until([&] { return body->hasFocus(); }));
            QTest::keyClick(body, Qt::Key_Return);
            EXPECT_TRUE(
                app.wait_until([&] { return app.find_text(QStringLiteral("Note saved")) != nullptr; }));
            ASSERT_TRUE(app.wait_until([&] { return stored_titled(app, "Call broker").has_value(); }));
            EXPECT_TRUE(app.wait_until([&] { return std::filesystem::exists(vault / "Call broker.md"); }));
            const std::string call_id = stored_titled(app, "Call broker")->id.str();

            // On the Notes page it is listed under TODAY and reads back.
            app.open(state::View::Notes);
            ASSERT_TRUE(app.wait_until([&] { return shown_named(window, "notes-page") != nullptr; }));
            ASSERT_TRUE(app.wait_until([&] { return listed_today(app, call_id); }));
            s.notes.selected_note.set(core::UserEventId(call_id));
            s.notes.reading_view.set(true);
            EXPECT_TRUE(app.wait_until(
                [&] { return label_shows(window, "reading-title", QStringLiteral("Call broker")); }));

            // "+ New", a title, a list line: the list goes on, and the note saves itself.
            // A narrow page gave the list's place to the note: "☰" brings it back.
            if (!shown_named(window, "note-list-new")) s.notes.list_visible.set(true);
            ASSERT_TRUE(app.wait_until([&] { return shown_named(window, "note-list-new") != nullptr; }));
            auto* add = shown_named(window, "note-list-new");
            QTest::mouseClick(add, Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              return shown_named<ui::components::TextInput>(window, "note-title-input") != nullptr;
            }));
            QLineEdit* note_title =
                shown_named<ui::components::TextInput>(window, "note-title-input")->editor();
            note_title->setFocus();
            QTest::keyClicks(note_title, QStringLiteral("Q3 plan"));
            QTest::keyClick(note_title, Qt::Key_Return);
            ASSERT_TRUE(app.wait_until([&] {
              auto* b = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
              return b && b->hasFocus();
            }));
            QTest::keyClicks(shown_named<ui::notes::MarkdownEditorView>(window, "note-body"),
                             QStringLiteral("- buy more"));
            QTest::keyClick(shown_named<ui::notes::MarkdownEditorView>(window, "note-body"), Qt::Key_Return);
            EXPECT_EQ(shown_named<ui::notes::MarkdownEditorView>(window, "note-body")->text(),
                      "- buy more\n- ");
            EXPECT_TRUE(app.wait_until([&] {
              auto* saved = shown_named<ui::toolkit::TextLabel>(window, "notes-save-text");
              return saved && saved->text().startsWith(QStringLiteral("Saved"));
            }));
            ASSERT_TRUE(app.wait_until([&] { return stored_titled(app, "Q3 plan").has_value(); }));
            plan_id = stored_titled(app, "Q3 plan")->id.str();
            EXPECT_TRUE(app.wait_until([&] { return std::filesystem::exists(vault / "Q3 plan.md"); }));

            // Ctrl+E: the reading view of the same note.
            // The saved note becomes the selected one and its editor may be built again.
            ui::notes::MarkdownEditorView* typing = nullptr;
            ASSERT_TRUE(app.wait_until([&] {
              typing = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
              return typing != nullptr;
            }));
            QTest::keyClick(typing, Qt::Key_E, Qt::ControlModifier);
            EXPECT_TRUE(app.wait_until(
                [&] { return label_shows(window, "reading-title", QStringLiteral("Q3 plan")); }));

            // A note an agent writes; the next start reads who wrote it.
            auto agents = core::UserEvent::create(
                core::UserEventId("agent-brief"), core::NoteScope::portfolio(), data::local_today(),
                std::nullopt, "Agent brief", std::nullopt, std::nullopt, {}, {});
            ASSERT_TRUE(agents.ok());
            ASSERT_TRUE(
                data::repo::save_note(app.repository(), *agents, data::stored::AuditActor::Agent, true).ok());
          })
          .clean());
  ASSERT_FALSE(plan_id.empty());
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    QWidget& window = app.window();
                    // Wide enough for the list and the note side by side.
                    window.resize(1440, 900);
                    app.open(state::View::Notes);
                    EXPECT_TRUE(app.wait_until([&] { return listed_today(app, plan_id); }));

                    // The list: a search narrows it at once, Down twice selects the second row.
                    ASSERT_TRUE(app.wait_until([&] { return !visible_rows(window).empty(); }));
                    const int all = listed_height(window);
                    auto* search = shown_named<ui::components::TextInput>(window, "note-list-search");
                    ASSERT_NE(search, nullptr);
                    search->editor()->setFocus();
                    // The seeded notes are titled "Note {n}": "Note 1" holds some of them, not all.
                    QTest::keyClicks(search->editor(), QStringLiteral("Note 1"));
                    ASSERT_TRUE(app.wait_until(
                        [&] { return visible_rows(window).size() > 1 && listed_height(window) < all; }));
                    // The rows as they stand: a selection in a narrow page gives the list's place to the
                    // note.
                    const std::vector<std::string> narrowed = visible_rows(window);
                    QTest::keyClick(search->editor(), Qt::Key_Down);
                    QTest::keyClick(search->editor(), Qt::Key_Down);
                    ASSERT_TRUE(app.wait_until([&] {
                      const auto selected = s.notes.selected_note.get_untracked();
                      return selected && selected->str() == narrowed[1];
                    }));
                    const std::string second = s.notes.selected_note.get_untracked()->str();
                    EXPECT_TRUE(app.wait_until([&] {
                      auto* t = shown_named<ui::components::TextInput>(window, "note-title-input");
                      const auto note = stored_with_id(app, second);
                      return t && note && t->editor()->text().toStdString() == note->title;
                    }));

                    // "+ Filter", a tag: only its notes stay, and the button counts it.
                    s.notes.list_visible.set(true);
                    search->editor()->selectAll();
                    QTest::keyClick(search->editor(), Qt::Key_Backspace);
                    ASSERT_TRUE(app.wait_until([&] { return listed_height(window) == all; }));
                    auto* filter = shown_named(window, "note-list-filter");
                    ASSERT_NE(filter, nullptr);
                    QTest::mouseClick(filter, Qt::LeftButton);
                    QWidget* tag_choice = nullptr;
                    ASSERT_TRUE(app.wait_until([&] {
                      for (auto* row : window.findChildren<QWidget*>(QStringLiteral("link-filter-choice"))) {
                        if (!row->isVisible()) continue;
                        for (auto* l : row->findChildren<ui::toolkit::TextLabel*>())
                          if (l->text() == QStringLiteral("Tag")) tag_choice = row;
                        if (tag_choice) return true;
                      }
                      return false;
                    }));
                    QTest::mouseClick(tag_choice, Qt::LeftButton);
                    EXPECT_TRUE(app.wait_until([&] {
                      return app.find_text(QStringLiteral("+ Filter \u00b7 1")) != nullptr &&
                             listed_height(window) < all;
                    }));

                    // A row's menu, "Open in reading view": the rendered note.
                    const auto rows = visible_rows(window);
                    ASSERT_FALSE(rows.empty());
                    for (auto* row : window.findChildren<QWidget*>(QStringLiteral("note-row")))
                      if (row->isVisible() && row->property("note_id").toString().toStdString() == rows[0])
                        QTest::mouseClick(row, Qt::RightButton);
                    ASSERT_TRUE(app.wait_until([&] {
                      for (const auto& item : s.overlays.context_menu_items.get_untracked())
                        if (item.label == "Open in reading view") return true;
                      return false;
                    }));
                    for (const auto& item : s.overlays.context_menu_items.get_untracked())
                      if (item.label == "Open in reading view" && item.action) (*item.action)();
                    s.overlays.context_menu_position.set(std::nullopt);
                    EXPECT_TRUE(app.wait_until([&] {
                      const auto note = stored_with_id(app, rows[0]);
                      return note &&
                             label_shows(window, "reading-title", QString::fromStdString(note->title));
                    }));

                    // The agent's note reads who generated it.
                    s.notes.selected_note.set(core::UserEventId("agent-brief"));
                    s.notes.reading_view.set(true);
                    EXPECT_TRUE(app.wait_until([&] {
                      auto* line = shown_named<ui::toolkit::TextLabel>(window, "reading-provenance");
                      return line && line->text().startsWith(QStringLiteral("Generated by "));
                    }));
                  })
                  .clean());
}

// A start whose lock waits, autosave and save retries take a fifth of a second instead of
// seconds: the tests that hold a lock or refuse a file run the same paths with less idle.
HarnessOptions short_save_waits(Seed seed) {
  return HarnessOptions{.seed = seed, .env = {{startup::test_hooks::kShortSaveWaits, "200"}}};
}

// Another connection holding the database's write lock, as another program would.
class WriteLock {
 public:
  // The start's own writes (the notes folder's records among them) hold the lock a moment
  // now and then: the hold waits them out, as another program's would.
  explicit WriteLock(const std::filesystem::path& db) {
    EXPECT_EQ(sqlite3_open(db.c_str(), &conn_), SQLITE_OK);
    sqlite3_busy_timeout(conn_, 30'000);
  }
  ~WriteLock() {
    release();
    sqlite3_close(conn_);
  }
  void take() { ASSERT_EQ(sqlite3_exec(conn_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); }
  void release() {
    if (sqlite3_get_autocommit(conn_) == 0) sqlite3_exec(conn_, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* conn_ = nullptr;
};

QWidget* shown_row(QWidget& window, const std::string& id) {
  for (auto* row : window.findChildren<QWidget*>(QStringLiteral("note-row")))
    if (row->isVisible() && row->property("note_id").toString().toStdString() == id) return row;
  return nullptr;
}

bool status_starts(QWidget& window, const QString& text) {
  auto* status = shown_named<ui::toolkit::TextLabel>(window, "notes-save-text");
  return status && status->text().contains(text);
}

std::optional<std::filesystem::path> kept_copy(const std::filesystem::path& vault) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(vault, ec))
    if (entry.path().filename().string().ends_with(" (unsaved in Vek).txt")) return entry.path();
  return std::nullopt;
}

// The audit rows of that action, read on a connection of the test's own.
int audit_rows(const std::filesystem::path& db, const char* action) {
  sqlite3* conn = nullptr;
  int n = -1;
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT count(*) FROM audit_log WHERE action = ?", -1, &st, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(st, 1, action, -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(conn);
  return n;
}

ui::toolkit::TextLabel* shown_label(QWidget& window, const QString& text) {
  for (auto* l : window.findChildren<ui::toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

// The Notes page at 1440×900 with its first listed note opened by a click: the note's id
// and its editor, which is null when the editor did not show.
struct OpenedNote {
  std::string id;
  ui::notes::MarkdownEditorView* body = nullptr;
};
OpenedNote open_first_note(Running& app) {
  QWidget& window = app.window();
  window.resize(1440, 900);
  app.open(state::View::Notes);
  if (!app.wait_until([&] { return !visible_rows(window).empty(); })) return {};
  OpenedNote out{visible_rows(window)[0]};
  QTest::mouseClick(shown_row(window, out.id), Qt::LeftButton);
  (void)app.wait_until([&] {
    out.body = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
    return out.body != nullptr;
  });
  return out;
}

// The status line speaks for the note shown: a fresh "Untitled" and another note opened after
// a save show nothing of the last note's "Saved … ago".
TEST(NotesPage, TheSaveLineBelongsToTheNoteShown) {
  Harness harness(Seed::S);
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            QWidget& window = app.window();
            window.resize(1440, 900);
            app.open(state::View::Notes);
            ASSERT_TRUE(app.wait_until([&] { return visible_rows(window).size() > 1; }));
            const std::vector<std::string> rows = visible_rows(window);
            QTest::mouseClick(shown_row(window, rows[0]), Qt::LeftButton);
            ui::notes::MarkdownEditorView* body = nullptr;
            ASSERT_TRUE(app.wait_until([&] {
              body = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
              return body != nullptr;
            }));
            QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
            QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(body, QStringLiteral(" more"));
            ASSERT_TRUE(app.wait_until([&] { return status_starts(window, QStringLiteral("Saved")); }));

            QTest::mouseClick(shown_label(window, QStringLiteral("+ New")), Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] { return app.state().notes.new_note.get_untracked(); }));
            EXPECT_TRUE(app.wait_until([&] { return !status_starts(window, QStringLiteral("Saved")); }))
                << "a fresh note shows the last note's save";

            QTest::mouseClick(shown_row(window, rows[1]), Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              const auto selected = app.state().notes.selected_note.get_untracked();
              return selected && selected->str() == rows[1];
            }));
            auto* status = shown_named<ui::toolkit::TextLabel>(window, "notes-save-text");
            EXPECT_TRUE(!status || status->text().isEmpty()) << status->text().toStdString();
          })
          .clean());
}

// A save that fails on a locked database is never given up: the editor and a toast say
// another program holds it, and with another note opened meanwhile it is stored once the lock goes; at a quit
// under the lock the text is written beside the note's file, and the next start says so.
TEST(NotesPage, TextTypedWhileTheDatabaseIsLockedIsNeverLost) {
  Harness harness(short_save_waits(Seed::M));
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  WriteLock lock(harness.database());
  const auto type_into_body = [](Running& app, const QString& text) {
    ui::notes::MarkdownEditorView* body = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      body = shown_named<ui::notes::MarkdownEditorView>(app.window(), "note-body");
      return body != nullptr;
    }));
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(body, text);
  };
  std::string second;
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            QWidget& window = app.window();
            window.resize(1440, 900);
            app.open(state::View::Notes);
            ASSERT_TRUE(app.wait_until([&] { return visible_rows(window).size() > 1; }));
            const std::vector<std::string> rows = visible_rows(window);
            const std::string first = rows[0];
            second = rows[1];

            QTest::mouseClick(shown_row(window, first), Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              const auto selected = s.notes.selected_note.get_untracked();
              return selected && selected->str() == first;
            }));
            lock.take();
            type_into_body(app, QStringLiteral(" typed while locked"));
            // Said as another program's hold that is waited out, not as SQLite's word alone.
            ASSERT_TRUE(app.wait_until([&] {
              return status_starts(window,
                                   QStringLiteral("Not saved \u00b7 another program holds the database"));
            }));
            EXPECT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Note not saved yet")); }));

            // Another note opened while the save fails; then the lock goes.
            QTest::mouseClick(shown_row(window, second), Qt::LeftButton);
            ASSERT_TRUE(app.wait_until([&] {
              const auto selected = s.notes.selected_note.get_untracked();
              return selected && selected->str() == second;
            }));
            // The first note's failure is not told as the second note's.
            EXPECT_TRUE(app.wait_until([&] { return !status_starts(window, QStringLiteral("Not saved")); }));
            lock.release();
            EXPECT_TRUE(app.wait_until([&] {
              const auto note = stored_with_id(app, first);
              return note && note->body && note->body->find(" typed while locked") != std::string::npos;
            }));

            // A quit while the save fails.
            lock.take();
            type_into_body(app, QStringLiteral(" kept at the quit"));
            ASSERT_TRUE(app.wait_until([&] { return status_starts(window, QStringLiteral("Not saved")); }));
          })
          .clean());
  lock.release();
  const auto copy = kept_copy(vault);
  ASSERT_TRUE(copy.has_value());
  std::ifstream in(*copy);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find(" kept at the quit"), std::string::npos) << kept;

  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    EXPECT_TRUE(app.wait_until([&] {
                      return app.find_text(
                          QString::fromUtf8(startup::kKeptAtQuitTitle.data(),
                                            static_cast<int>(startup::kKeptAtQuitTitle.size())));
                    }));
                  })
                  .clean());
  // Told once.
  EXPECT_FALSE(std::filesystem::exists(vault / ".vek" / "kept-at-quit"));
}

// The file edited outside while the save fails on a locked database: once the lock goes the
// retry writes nothing over it, the editor asks "Keep mine / Take theirs", and what was typed
// waits beside the file.
TEST(NotesPage, ARetryAfterALockedSaveNeverWritesOverAnOutsideEdit) {
  // The product's wait for the retry, so it comes after the vault's watcher has read the
  // outside edit; the lock's wait and the autosave short.
  Harness harness(HarnessOptions{.seed = Seed::S,
                                 .env = {{startup::test_hooks::kShortSaveWaits,
                                          "200," + std::to_string(notes::kSaveRetryDelay.count())}}});
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  WriteLock lock(harness.database());
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            QWidget& window = app.window();
            const OpenedNote opened = open_first_note(app);
            ASSERT_NE(opened.body, nullptr);
            const std::string id = opened.id;
            ui::notes::MarkdownEditorView* body = opened.body;
            lock.take();
            QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
            QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(body, QStringLiteral(" mine while locked"));
            ASSERT_TRUE(app.wait_until([&] { return status_starts(window, QStringLiteral("Not saved")); }));

            const auto relative = app.repository().vault()->note_path_of(id);
            ASSERT_TRUE(relative);
            const std::filesystem::path file = vault / *relative;
            std::string theirs;
            {
              std::ifstream in(file, std::ios::binary);
              theirs.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            ASSERT_EQ(theirs.find(" mine while locked"), std::string::npos);
            theirs += "\nTheir line, written outside.\n";
            std::ofstream(file, std::ios::binary | std::ios::trunc) << theirs;
            lock.release();

            EXPECT_TRUE(app.wait_until([&] {
              return app.find_text(QString::fromUtf8(notes::kKeepMineLabel.data(),
                                                     static_cast<int>(notes::kKeepMineLabel.size())));
            }));
            EXPECT_TRUE(app.wait_until([&] {
              const auto note = stored_with_id(app, id);
              return note && note->body &&
                     note->body->find("Their line, written outside.") != std::string::npos;
            }));
            std::ifstream in(file, std::ios::binary);
            const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(now, theirs);
            const auto copy = kept_copy(vault);
            ASSERT_TRUE(copy.has_value());
            std::ifstream kept_in(*copy);
            const std::string kept((std::istreambuf_iterator<char>(kept_in)),
                                   std::istreambuf_iterator<char>());
            EXPECT_NE(kept.find(" mine while locked"), std::string::npos) << kept;
          })
          .clean());
}

// A note file made read-only: the editor says "Not saved" with the reason instead of
// "Saved", the save is tried again, and the failure is toasted once for the whole spell;
// once the file is writable the retry stores it.
TEST(NotesPage, AReadOnlyNoteFileIsNotShownAsSavedAndIsToldOnce) {
  Harness harness(short_save_waits(Seed::S));
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  vek::log::Capture log;
  const auto toasted = [&] {
    size_t n = 0;
    for (const auto& r : log.records())
      for (const auto& [key, value] : r.fields) n += r.target == "vek::toast" && value == "Note save failed";
    return n;
  };
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            QWidget& window = app.window();
            const OpenedNote opened = open_first_note(app);
            ASSERT_NE(opened.body, nullptr);
            const std::string id = opened.id;
            ui::notes::MarkdownEditorView* body = opened.body;
            const auto relative = app.repository().vault()->note_path_of(id);
            ASSERT_TRUE(relative);
            const std::filesystem::path file = vault / *relative;
            namespace fs = std::filesystem;
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

            QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
            QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(body, QStringLiteral(" typed into a read-only file"));
            const QString why = QStringLiteral("Not saved \u00b7 ") +
                                QString::fromStdString(file.filename().string()) +
                                QStringLiteral(" is read-only");
            ASSERT_TRUE(app.wait_until([&] { return status_starts(window, why); }));
            EXPECT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Note save failed")); }));
            // Two retries more, each failing the same way: the text is in the database already,
            // so they write no row again and are logged once.
            ASSERT_TRUE(
                app.wait_until([&] { return log.count("note saved to the database but not to disk") >= 3; }));
            EXPECT_TRUE(status_starts(window, why));
            EXPECT_EQ(toasted(), 1u);
            EXPECT_EQ(log.count("user event save failed"), 1u);
            EXPECT_EQ(audit_rows(harness.database(), "custom:user_event.updated"), 1);

            fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
            EXPECT_TRUE(app.wait_until([&] { return status_starts(window, QStringLiteral("Saved")); }));
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find(" typed into a read-only file"), std::string::npos);
            const auto stored = stored_with_id(app, id);
            ASSERT_TRUE(stored && stored->body);
            EXPECT_NE(stored->body->find(" typed into a read-only file"), std::string::npos);
          })
          .clean());
}

// A script writing the open note's text in the database (a connection of its own) while the
// person types: the editor's save stores nothing over it and asks "Keep mine / Take theirs",
// what was typed waits beside the note's file, and "Keep mine" then stores it.
TEST(NotesPage, AScriptsEditOfTheOpenNoteIsNotWrittenOverUnasked) {
  Harness harness(short_save_waits(Seed::S));
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  const QString keep_mine =
      QString::fromUtf8(notes::kKeepMineLabel.data(), static_cast<int>(notes::kKeepMineLabel.size()));
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const OpenedNote opened = open_first_note(app);
                    ASSERT_NE(opened.body, nullptr);
                    const std::string id = opened.id;
                    sqlite3* script = nullptr;
                    ASSERT_EQ(sqlite3_open(harness.database().c_str(), &script), SQLITE_OK);
                    const std::string update =
                        "UPDATE user_events SET body = 'Written by a script.' WHERE id = '" + id + "'";
                    EXPECT_EQ(sqlite3_exec(script, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
                    sqlite3_close(script);

                    QTest::mouseClick(opened.body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
                    QTest::keyClick(opened.body, Qt::Key_End, Qt::ControlModifier);
                    QTest::keyClicks(opened.body, QStringLiteral(" typed in Vek"));
                    ASSERT_TRUE(app.wait_until([&] { return app.find_text(keep_mine) != nullptr; }));
                    const auto theirs = stored_with_id(app, id);
                    ASSERT_TRUE(theirs && theirs->body);
                    EXPECT_EQ(*theirs->body, "Written by a script.");
                    const auto copy = kept_copy(vault);
                    ASSERT_TRUE(copy.has_value());
                    std::ifstream kept_in(*copy);
                    const std::string kept((std::istreambuf_iterator<char>(kept_in)),
                                           std::istreambuf_iterator<char>());
                    EXPECT_NE(kept.find(" typed in Vek"), std::string::npos) << kept;
                    // The question names the database, not the note's file, which nobody touched.
                    auto* question =
                        shown_named<ui::toolkit::TextLabel>(app.window(), "note-outside-edit-text");
                    ASSERT_NE(question, nullptr);
                    EXPECT_TRUE(question->text().startsWith(
                        QStringLiteral("Another program changed this note in Vek's database")))
                        << question->text().toStdString();

                    ASSERT_TRUE(app.click_text(keep_mine));
                    EXPECT_TRUE(app.wait_until([&] {
                      const auto mine = stored_with_id(app, id);
                      return mine && mine->body && mine->body->find(" typed in Vek") != std::string::npos;
                    }));
                  })
                  .clean());
}

// Another program writes the open note's file while nothing is unsaved: the editor takes the
// new text, and the status line says why the text changed under the person's eyes.
TEST(NotesPage, AFileEditedOutsideWhileTheNoteIsCleanReloadsAndSaysSo) {
  Harness harness(short_save_waits(Seed::S));
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            QWidget& window = app.window();
            const OpenedNote opened = open_first_note(app);
            ASSERT_NE(opened.body, nullptr);
            const auto relative = app.repository().vault()->note_path_of(opened.id);
            ASSERT_TRUE(relative);
            const std::filesystem::path file = vault / *relative;
            std::string theirs;
            {
              std::ifstream in(file, std::ios::binary);
              theirs.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            theirs += "\nA line from another program.\n";
            std::ofstream(file, std::ios::binary | std::ios::trunc) << theirs;

            EXPECT_TRUE(app.wait_until([&] {
              auto* body = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
              return body && body->text().find("A line from another program.") != std::string::npos;
            }));
            EXPECT_TRUE(app.wait_until([&] {
              return status_starts(window, QStringLiteral("Reloaded \u00b7 its file changed outside Vek"));
            }));
            EXPECT_FALSE(kept_copy(vault).has_value());
            // The next keystroke saves over the text now shown, and the notice gives way.
            auto* body = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
            ASSERT_NE(body, nullptr);
            QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
            QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(body, QStringLiteral(" and mine"));
            EXPECT_TRUE(app.wait_until([&] { return status_starts(window, QStringLiteral("Saved")); }));
            EXPECT_TRUE(app.wait_until([&] {
              const auto note = stored_with_id(app, opened.id);
              return note && note->body &&
                     note->body->find("A line from another program.") != std::string::npos &&
                     note->body->find(" and mine") != std::string::npos;
            }));
          })
          .clean());
}

// Texts kept beside a note from earlier runs show on the note: "Add to note" puts the first one
// after the body and stores it, its copy going to the trash; "Discard copy" sends the next to
// the trash without touching the note.
TEST(NotesPage, TextsKeptBesideANoteAreShownAndSettledFromTheNote) {
  Harness harness(short_save_waits(Seed::S));
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            QWidget& window = app.window();
            window.resize(1440, 900);
            app.open(state::View::Notes);
            ASSERT_TRUE(app.wait_until([&] { return !visible_rows(window).empty(); }));
            const std::string id = visible_rows(window)[0];
            const auto relative = app.repository().vault()->note_path_of(id);
            ASSERT_TRUE(relative);
            const std::string stem = std::filesystem::path(*relative).stem().string();
            const std::filesystem::path folder = (vault / *relative).parent_path();
            const std::filesystem::path first = folder / (stem + " (unsaved in Vek).txt");
            const std::filesystem::path second = folder / (stem + " (unsaved in Vek) 2.txt");
            std::ofstream(first, std::ios::binary) << "Words a locked database refused.\n";
            std::ofstream(second, std::ios::binary) << "An older draft.\n";

            const OpenedNote opened = open_first_note(app);
            ASSERT_EQ(opened.id, id);
            const auto notice_names = [&](const std::filesystem::path& copy) {
              auto* text = shown_named<ui::toolkit::TextLabel>(window, "note-kept-copy-text");
              return text && text->text().contains(QString::fromStdString(copy.filename().string()));
            };
            ASSERT_TRUE(app.wait_until([&] { return notice_names(first); }));
            auto* add = shown_named<QWidget>(window, "note-kept-copy-add");
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
            EXPECT_TRUE(app.wait_until([&] {
              const auto note = stored_with_id(app, id);
              return note && note->body &&
                     note->body->find("Words a locked database refused.") != std::string::npos;
            }));
            EXPECT_FALSE(std::filesystem::exists(first));
            EXPECT_TRUE(std::filesystem::exists(vault / ".trash" / first.filename()));
            // The editor opens again on the stored text and names the next copy.
            EXPECT_TRUE(app.wait_until([&] {
              auto* body = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
              return body && body->text().find("Words a locked database refused.") != std::string::npos &&
                     notice_names(second);
            }));
            auto* discard = shown_named<QWidget>(window, "note-kept-copy-discard");
            ASSERT_NE(discard, nullptr);
            QTest::mouseClick(discard, Qt::LeftButton, {}, discard->rect().center());
            EXPECT_TRUE(app.wait_until([&] { return !shown_named<QWidget>(window, "note-kept-copy"); }));
            EXPECT_FALSE(std::filesystem::exists(second));
            EXPECT_TRUE(std::filesystem::exists(vault / ".trash" / second.filename()));
            const auto note = stored_with_id(app, id);
            ASSERT_TRUE(note && note->body);
            EXPECT_EQ(note->body->find("An older draft."), std::string::npos);
          })
          .clean());
}

// The status line names the note's file where the data folder is now: moved while the note
// shows, the path follows it without an edit, where it named the old place until the next
// save; moved back, it names the path again.
TEST(NotesPage, TheFilePathFollowsADataFolderMovedWhileTheNoteShows) {
  Harness harness(Seed::S);
  namespace fs = std::filesystem;
  const fs::path named = harness.sandbox().data_dir();
  const fs::path moved = named.parent_path() / (named.filename().string() + " moved");
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    QWidget& window = app.window();
                    const OpenedNote opened = open_first_note(app);
                    ASSERT_NE(opened.body, nullptr);
                    const auto relative = app.repository().vault()->note_path_of(opened.id);
                    ASSERT_TRUE(relative);
                    const auto path_ends = [&](const fs::path& folder) {
                      auto* path = shown_named<ui::toolkit::TextLabel>(window, "notes-file-path");
                      return path && path->text().endsWith(
                                         QString::fromStdString((folder / "notes" / *relative).string()));
                    };
                    ASSERT_TRUE(app.wait_until([&] { return path_ends(named); }));
                    fs::rename(named, moved);
                    EXPECT_TRUE(app.wait_until([&] { return path_ends(moved); }));
                    fs::rename(moved, named);
                    EXPECT_TRUE(app.wait_until([&] { return path_ends(named); }));
                  })
                  .clean());
}

// Keys typed within the autosave delay are stored by a quit that comes at once.
TEST(NotesPage, AQuitMidTypingStoresWhatWasTyped) {
  Harness harness(Seed::S);
  std::string first;
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    QWidget& window = app.window();
                    window.resize(1440, 900);
                    app.open(state::View::Notes);
                    ASSERT_TRUE(app.wait_until([&] { return !visible_rows(window).empty(); }));
                    first = visible_rows(window)[0];
                    QTest::mouseClick(shown_row(window, first), Qt::LeftButton);
                    ASSERT_TRUE(app.wait_until([&] {
                      const auto selected = s.notes.selected_note.get_untracked();
                      return selected && selected->str() == first;
                    }));
                    ui::notes::MarkdownEditorView* body = nullptr;
                    ASSERT_TRUE(app.wait_until([&] {
                      body = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
                      return body != nullptr;
                    }));
                    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
                    QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
                    QTest::keyClicks(body, QStringLiteral(" typed just before the quit"));
                    // Ctrl+Q at once, through the menu bar's shortcut, as the person presses it.
                    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
                  })
                  .clean());
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const auto note = stored_with_id(app, first);
                    ASSERT_TRUE(note && note->body);
                    EXPECT_NE(note->body->find(" typed just before the quit"), std::string::npos)
                        << *note->body;
                  })
                  .clean());
}

// A note deleted in Vek with keys still unsaved, through the palette's "Delete Note…": the
// note closes, its file and row go, nothing saves it back, and no outside-change question nor
// kept copy is left. The file of another open note removed by another program still asks.
TEST(NotesPage, ANoteDeletedInVekClosesAndAFileDeletedOutsideStillAsks) {
  Harness harness(short_save_waits(Seed::S));
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  EXPECT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            const state::AppState& s = app.state();
            QWidget& window = app.window();
            const OpenedNote opened = open_first_note(app);
            ASSERT_NE(opened.body, nullptr);
            const std::string id = opened.id;
            const auto relative = app.repository().vault()->note_path_of(id);
            ASSERT_TRUE(relative);
            ASSERT_TRUE(std::filesystem::exists(vault / *relative));
            QTest::mouseClick(opened.body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
            QTest::keyClick(opened.body, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(opened.body, QStringLiteral(" typed, then deleted"));

            QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
            QLineEdit* editor = nullptr;
            ASSERT_TRUE(app.wait_until([&] {
              editor = window.findChild<QLineEdit*>(QStringLiteral("palette-editor"));
              return s.nav.palette_open.get_untracked() && editor && editor->hasFocus();
            }));
            QTest::keyClicks(editor, QStringLiteral("delete note"));
            ASSERT_TRUE(app.wait_until([&] { return s.nav.palette_query.get_untracked() == "delete note"; }));
            QTest::keyClick(editor, Qt::Key_Return);
            // The open note is the one asked about: "Delete “…”" under "Cancel".
            ui::toolkit::TextLabel* confirm = nullptr;
            ASSERT_TRUE(app.wait_until([&] {
              for (auto* w : window.findChildren<ui::toolkit::TextLabel*>())
                if (w->isVisible() && w->text().startsWith(QString::fromUtf8("Delete \u201c"))) confirm = w;
              return confirm != nullptr;
            }));
            QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());

            EXPECT_TRUE(app.wait_until([&] { return !stored_with_id(app, id); }));
            EXPECT_TRUE(app.wait_until([&] { return !std::filesystem::exists(vault / *relative); }));
            EXPECT_FALSE(s.notes.selected_note.get_untracked());
            // Longer than the autosave and the retries: nothing writes the note back.
            QTest::qWait(800);
            EXPECT_FALSE(stored_with_id(app, id));
            EXPECT_FALSE(std::filesystem::exists(vault / *relative));
            EXPECT_FALSE(kept_copy(vault));
            EXPECT_EQ(shown_named<QWidget>(window, "note-outside-edit"), nullptr);
            EXPECT_FALSE(status_starts(window, QStringLiteral("Not saved")));
            const std::vector<std::string> rows = visible_rows(window);
            EXPECT_EQ(std::find(rows.begin(), rows.end(), id), rows.end());

            // Another program removes the file of the note open now.
            const OpenedNote other = open_first_note(app);
            ASSERT_NE(other.body, nullptr);
            ASSERT_NE(other.id, id);
            const auto other_file = app.repository().vault()->note_path_of(other.id);
            ASSERT_TRUE(other_file);
            std::filesystem::remove(vault / *other_file);
            EXPECT_TRUE(
                app.wait_until([&] { return shown_named<QWidget>(window, "note-outside-edit") != nullptr; }));
            EXPECT_TRUE(app.wait_until([&] {
              return app.find_text(QString::fromUtf8(notes::kKeepAsNewLabel.data(),
                                                     static_cast<int>(notes::kKeepAsNewLabel.size())));
            }));
          })
          .clean());
}

// A narrow page hides the list under the open note; "Notes" in the breadcrumb and the
// sidebar's Notes both bring it back, the note still open beside it.
TEST(NotesPage, TheBreadcrumbAndTheSidebarLeadBackToTheList) {
  Harness harness(Seed::S);
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    QWidget& window = app.window();
                    window.resize(1100, 800);
                    app.open(state::View::Notes);
                    ASSERT_TRUE(app.wait_until([&] { return !visible_rows(window).empty(); }));
                    const std::string id = visible_rows(window)[0];
                    const auto open_note = [&] {
                      QTest::mouseClick(shown_row(window, id), Qt::LeftButton);
                      return app.wait_until([&] {
                        return shown_named<ui::notes::MarkdownEditorView>(window, "note-body") != nullptr &&
                               !s.notes.list_visible.get_untracked();
                      });
                    };
                    auto* sidebar = shown_named<QWidget>(window, "sidebar-page-group");
                    ASSERT_NE(sidebar, nullptr);
                    QWidget* sidebar_notes = nullptr;
                    for (auto* l : sidebar->findChildren<ui::toolkit::TextLabel*>())
                      if (l->isVisible() && l->text() == QStringLiteral("Notes")) sidebar_notes = l;
                    ASSERT_NE(sidebar_notes, nullptr);

                    for (QWidget* door : {static_cast<QWidget*>(nullptr), sidebar_notes}) {
                      ASSERT_TRUE(open_note()) << "the narrow page shows the note alone";
                      if (!door) door = shown_named<QWidget>(window, "notes-header-section");
                      ASSERT_NE(door, nullptr);
                      QTest::mouseClick(door, Qt::LeftButton, {}, door->rect().center());
                      EXPECT_TRUE(app.wait_until([&] { return shown_row(window, id) != nullptr; }))
                          << door->objectName().toStdString();
                      EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
                      const auto selected = s.notes.selected_note.get_untracked();
                      EXPECT_TRUE(selected && selected->str() == id);
                    }
                  })
                  .clean());
}

}  // namespace
}  // namespace vek::app::testing
