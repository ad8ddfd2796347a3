// One table of hostile names through every door of the real window that takes a name, on
// the seeded S portfolio: a note's title and a pinned tag's rename in the window's forms,
// the palette's Rename Tag, the agent's save_note and save_tag through the official client,
// and a statement's security names (OFX SECNAME, CSV Description) through File › Import
// Statement… and the review. Each door gives each name the one verdict of the table: refused
// with the rule's own reason, or, for a statement's name, cleaned or replaced by the ticker
// and said in the review. A typed name is committed as an input method commits text: no key types what does
// not show.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/tests/official_client.h"
#include "app/ui/tests/window_doubles.h"
#include "app/ui/window/main_window.h"
#include "core/name_rule.h"
#include "core/tests/hostile_names.h"
#include "core/unicode.h"
#include "data/net/environment.h"
#include "data/repo/notes.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/hostile_statements.h"

namespace vek::app::testing {
namespace {
namespace name_rule_tests {

namespace fs = std::filesystem;
using core::testing::hostile_names;
using core::testing::HostileName;
using nlohmann::json;

template <class W = QWidget>
W* shown_named(QWidget& window, const char* name) {
  for (auto* w : window.findChildren<W*>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

std::string label_text(QWidget& window, const char* name) {
  auto* label = shown_named<ui::toolkit::TextLabel>(window, name);
  return label ? label->text().toStdString() : std::string();
}

// Puts the name into the field; false when the field holds something else (a line edit
// holds no line break), so the name never reached the door.
bool enter_into(QLineEdit* field, const std::string& name) {
  field->window()->activateWindow();
  field->setFocus();
  field->selectAll();
  // As an input method commits text: the one way past the keys' own filter, which drops
  // every character that does not print.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromStdString(name));
  QCoreApplication::sendEvent(field, &commit);
  return field->text().toStdString() == name;
}

// The toasts raised since the last look, before the window takes them in.
std::vector<toast::Toast> raised_toasts() {
  const auto sink = toast::installed();
  return sink ? sink->take() : std::vector<toast::Toast>{};
}

bool raised(const std::vector<toast::Toast>& toasts, const std::string& title, const std::string& body) {
  return std::any_of(toasts.begin(), toasts.end(),
                     [&](const toast::Toast& t) { return t.title == title && t.body == body; });
}

std::string refusal(const std::string& what, const HostileName& h) { return what + h.refusal; }

std::optional<core::UserEvent> stored_note(Running& app, const std::string& title) {
  auto notes = data::repo::list_user_events(app.repository());
  if (!notes) return std::nullopt;
  for (const core::UserEvent& n : *notes)
    if (n.title == title) return n;
  return std::nullopt;
}

// The review's line for a renamed security, as the rule's words make it.
std::string review_line(const HostileName& h) {
  std::string given = core::name_rule::shown(core::unicode::take_scalars(h.name, 40));
  if (core::unicode::count_scalars(h.name) > 40) given += "\u2026";
  const std::string why = std::string("it") + h.refusal;
  return h.cleaned ? "Name changed from the file's \"" + given + "\": " + why
                   : "The file's name \"" + given + "\" is not used: " + why;
}

std::vector<std::string> shown_review_lines(QWidget& window) {
  std::vector<std::string> out;
  for (auto* l : window.findChildren<ui::toolkit::TextLabel*>(QStringLiteral("security-name-change")))
    out.push_back(l->text().toStdString());
  std::sort(out.begin(), out.end());
  return out;
}

// A right press on the sidebar's row, then its menu's Rename: the rename field `found`
// finds, once it has the focus; null when it never did.
QLineEdit* rename_from_menu(Running& app, QWidget* row, const std::function<QLineEdit*()>& found) {
  QTest::mouseClick(row, Qt::RightButton, {}, QPoint(30, row->height() / 2));
  if (!app.wait_until([&] { return app.find_text("Rename") != nullptr; }) || !app.click_text("Rename"))
    return nullptr;
  QLineEdit* field = nullptr;
  const bool focused = app.wait_until([&] {
    field = found();
    return field && field->hasFocus();
  });
  return focused ? field : nullptr;
}

// The sidebar's tag rename field.
QLineEdit* tag_rename_field(QWidget& window) {
  auto* rename = shown_named(window, "sidebar-tag-rename");
  return rename ? rename->findChild<QLineEdit*>() : nullptr;
}

// The shown text input of that name once there is one; null when none came.
ui::components::TextInput* shown_input(Running& app, const char* name) {
  ui::components::TextInput* input = nullptr;
  (void)app.wait_until(
      [&] { return (input = shown_named<ui::components::TextInput>(app.window(), name)) != nullptr; });
  return input;
}

// Ctrl+K, and the palette's field once it has the focus; null when it never did.
QLineEdit* open_palette(Running& app) {
  QWidget& window = app.window();
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  QLineEdit* editor = nullptr;
  const bool focused = app.wait_until([&] {
    editor = window.findChild<QLineEdit*>(QStringLiteral("palette-editor"));
    return editor && editor->hasFocus();
  });
  return focused ? editor : nullptr;
}

// Each Escape steps back; the last closes the palette. False when it stayed open.
bool close_palette(Running& app, QLineEdit* editor) {
  for (int i = 0; i < 4 && app.state().nav.palette_open.get_untracked(); ++i) {
    QTest::keyClick(editor, Qt::Key_Escape);
    (void)app.wait_until([&] { return !app.state().nav.palette_open.get_untracked(); },
                         std::chrono::milliseconds(300));
  }
  return app.wait_until([&] { return !app.state().nav.palette_open.get_untracked(); });
}

void note_title_door(Running& app) {
  SCOPED_TRACE("the note editor's title");
  const state::AppState& s = app.state();
  QWidget& window = app.window();
  app.open(state::View::Notes);
  if (!shown_named(window, "note-list-new")) s.notes.list_visible.set(true);
  ASSERT_TRUE(app.wait_until([&] { return shown_named(window, "note-list-new") != nullptr; }));
  QTest::mouseClick(shown_named(window, "note-list-new"), Qt::LeftButton);
  size_t reached = 0;
  for (const HostileName& h : hostile_names()) {
    SCOPED_TRACE(h.label);
    ui::components::TextInput* title = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      return (title = shown_named<ui::components::TextInput>(window, "note-title-input")) != nullptr;
    }));
    if (!enter_into(title->editor(), h.name)) continue;
    ++reached;
    // Into the body: the title, losing the focus, is saved.
    auto* body = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, QPoint(20, 12));
    if (h.refusal && std::string(h.refusal).starts_with(" is longer than")) {
      // The one difference of this door: what a person types past 120 characters is kept
      // as its first 120, where the agent is refused.
      const std::string first(core::unicode::take_scalars(h.name, core::UserEvent::kMaxTitleChars));
      EXPECT_TRUE(app.wait_until([&] { return stored_note(app, first).has_value(); }));
    } else if (h.refusal) {
      EXPECT_TRUE(app.wait_until([&] {
        return label_text(window, "note-error") == refusal("note title", h);
      })) << label_text(window, "note-error");
    } else {
      EXPECT_TRUE(app.wait_until([&] { return stored_note(app, h.name).has_value(); }));
      EXPECT_TRUE(app.wait_until([&] { return !s.notes.new_note.get_untracked(); }));
    }
  }
  // Only a line break stays out of a line edit.
  EXPECT_GE(reached, hostile_names().size() - 2);
}

void sidebar_rename_door(Running& app) {
  SCOPED_TRACE("the sidebar's tag rename");
  QWidget& window = app.window();
  QWidget* row = nullptr;
  ASSERT_TRUE(app.wait_until([&] { return (row = shown_named(window, "sidebar-tag-entry")) != nullptr; }));
  QLineEdit* field = rename_from_menu(app, row, [&] { return tag_rename_field(window); });
  ASSERT_NE(field, nullptr);
  (void)raised_toasts();
  size_t reached = 0;
  for (const HostileName& h : hostile_names()) {
    if (!h.refusal) continue;  // one taken name renames the tag, at the end
    SCOPED_TRACE(h.label);
    if (!enter_into(field, h.name)) continue;
    ++reached;
    QTest::keyClick(field, Qt::Key_Return);
    // Said on the editor's own line, not far off in a toast.
    EXPECT_TRUE(app.wait_until([&] {
      return label_text(window, "sidebar-tag-rename-refusal") ==
             core::unicode::capitalize_first(refusal("tag name", h)) + ".";
    })) << label_text(window, "sidebar-tag-rename-refusal");
    EXPECT_TRUE(raised_toasts().empty());
    ASSERT_TRUE(shown_named(window, "sidebar-tag-rename")) << "the typed name stays to be mended";
    EXPECT_EQ(field->text().toStdString(), h.name);
  }
  EXPECT_GE(reached, 20u);
  ASSERT_TRUE(enter_into(field, "Renamed \u65e5\u672c"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(
      app.wait_until([&] { return app.find_text(QStringLiteral("Renamed \u65e5\u672c")) != nullptr; }));
}

void palette_rename_door(Running& app) {
  SCOPED_TRACE("the palette's Rename Tag");
  QLineEdit* editor = open_palette(app);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("Rename Tag"));
  QTest::keyClick(editor, Qt::Key_Return);  // the command
  ASSERT_TRUE(app.wait_until([&] { return editor->text().isEmpty(); }));
  QTest::keyClick(editor, Qt::Key_Return);  // its first tag
  ASSERT_TRUE(app.wait_until([&] { return app.find_text("Type a name, then press Enter.") != nullptr; }));
  size_t reached = 0;
  for (const HostileName& h : hostile_names()) {
    SCOPED_TRACE(h.label);
    if (!enter_into(editor, h.name)) continue;
    ++reached;
    if (h.refusal) {
      const QString said = QString::fromStdString(refusal("tag name", h));
      EXPECT_TRUE(app.wait_until([&] { return app.find_text(said) != nullptr; }));
      QTest::keyClick(editor, Qt::Key_Return);  // refused: the step stays with what was typed
      EXPECT_EQ(editor->text().toStdString(), h.name);
    }
  }
  EXPECT_GE(reached, hostile_names().size() - 2);
  EXPECT_TRUE(close_palette(app, editor));
}

void agent_doors(Running& app, Harness& harness) {
  SCOPED_TRACE("the agent's save_note and save_tag");
  if (!official_client_available()) {
    ADD_FAILURE() << "the conformance bed's node modules are missing: run scripts/setup";
    return;
  }
  const state::AppState& s = app.state();
  s.agent.enabled.set(true);
  s.agent.cap_notes.set(true);
  s.agent.cap_tags.set(true);
  const fs::path socket = harness.sandbox().data_dir() / "agent" / "agent.sock";
  ASSERT_TRUE(app.wait_until([&] { return fs::exists(socket); })) << "no agent socket";
  OfficialClient agent;
  ASSERT_TRUE(agent.start(app, harness.sandbox().data_dir())) << agent.failure;
  const fs::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  for (const HostileName& h : hostile_names()) {
    SCOPED_TRACE(h.label);
    for (const char* tool : {"save_note", "save_tag"}) {
      const bool note = std::string(tool) == "save_note";
      const json answer = agent.call(app, tool, json{{note ? "title" : "name", h.name}});
      const json& r = answer.contains("result") ? answer["result"] : json();
      if (!h.refusal) {
        EXPECT_FALSE(r.value("isError", true)) << tool << ": " << answer.dump().substr(0, 300);
        continue;
      }
      ASSERT_TRUE(r.value("isError", false)) << tool << ": " << answer.dump().substr(0, 300);
      const json said = json::parse(r["content"][0]["text"].get<std::string>(), nullptr, false);
      EXPECT_EQ(said.value("message", ""), refusal(note ? "note title" : "tag name", h)) << tool;
    }
  }
  agent.finish(app);
  // Every note the agent made has a file whose name shows what its title says.
  std::vector<std::string> hidden;
  for (const auto& entry : fs::recursive_directory_iterator(vault))
    if (entry.path().extension() == ".md") {
      const std::string stem = entry.path().stem().string();
      if (core::name_rule::shown(stem) != stem) hidden.push_back(core::name_rule::shown(stem));
    }
  EXPECT_TRUE(hidden.empty()) << hidden.front();
}

// One statement through File › Import Statement… and the review, then committed.
void statement_door(Running& app, const std::shared_ptr<fs::path>& chosen, const fs::path& file,
                    const std::string& text, const char* prefix, bool (*carried)(const std::string&)) {
  SCOPED_TRACE(file.filename().string());
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }
  *chosen = file;
  const auto& command = app.state().shared->callbacks.statement_file.import_statement;
  ASSERT_TRUE(command);
  (*command)();
  ASSERT_TRUE(app.wait_until([&] { return app.find_text("Cancel") != nullptr; }));
  std::vector<std::string> wanted;
  for (const HostileName& h : hostile_names())
    if (h.refusal && carried(h.name)) wanted.push_back(review_line(h));
  std::sort(wanted.begin(), wanted.end());
  EXPECT_TRUE(app.wait_until([&] { return shown_review_lines(app.window()) == wanted; }));
  EXPECT_EQ(shown_review_lines(app.window()), wanted);
  // The first changed name in view, for the picture.
  if (auto* first = app.window().findChild<ui::toolkit::TextLabel*>(QStringLiteral("security-name-change")))
    for (QWidget* up = first->parentWidget(); up; up = up->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(up)) {
        area->verticalScrollBar()->setValue(first->mapTo(area->widget(), QPoint(0, 0)).y() - 120);
        break;
      }
  EXPECT_TRUE(app.save_png(std::string("name-rule-review-") + prefix + ".png"));
  ASSERT_TRUE(app.click_text("Commit"));
  for (size_t i = 0; i < hostile_names().size(); ++i) {
    const HostileName& h = hostile_names()[i];
    if (!carried(h.name)) continue;
    const std::string t = data::testing::ticker(i, prefix);
    SCOPED_TRACE(h.label);
    std::optional<core::Security> stored;
    ASSERT_TRUE(app.wait_until([&] {
      auto all = data::repo::list_securities(app.repository());
      if (!all) return false;
      for (const core::Security& sec : *all)
        if (sec.id.str() == t) stored = sec;
      return stored.has_value();
    }));
    EXPECT_EQ(stored->name, h.cleaned.value_or(t));
  }
  // The commit lands where the import began before the next one starts.
  EXPECT_TRUE(app.wait_until([&] {
    return !app.state().flows.commit_running.get_untracked() &&
           app.state().nav.current_view.get_untracked() != state::View::ImportReview;
  }));
}

TEST(OneNameRule, EveryDoorGivesEachHostileNameTheTablesVerdict) {
  auto chosen = std::make_shared<fs::path>();
  HarnessOptions o;
  o.seed = Seed::S;
  auto chooser = std::make_shared<ui::test_support::OneFileChooser>(std::shared_ptr<const fs::path>(chosen));
  o.platform = [chooser, market = ui::test_support::answering_market()](startup::Platform& p) {
    p.file_chooser = chooser;
    p.net_environment = [port = market->port()] { return loopback_services(port); };
  };
  Harness harness(o);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.window().resize(1440, 900);
    note_title_door(app);
    sidebar_rename_door(app);
    palette_rename_door(app);
    agent_doors(app, harness);
    const fs::path dir = harness.sandbox().data_dir();
    statement_door(app, chosen, dir / "hostile.ofx", data::testing::hostile_ofx("HO"), "HO",
                   [](const std::string&) { return true; });
    app.open(state::View::Holdings);
    statement_door(app, chosen, dir / "hostile.csv", data::testing::hostile_csv("HC"), "HC",
                   &data::testing::fits_a_record);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

size_t stored_tag_count(Running& app) {
  auto tags = data::repo::list_tags(app.repository());
  return tags ? tags->size() : 0;
}

bool stored_tag_named(Running& app, const std::string& name) {
  auto tags = data::repo::list_tags(app.repository());
  return tags && std::any_of(tags->begin(), tags->end(), [&](const core::Tag& t) { return t.name == name; });
}

// A name that reads like a stored tag's ("THEME 1", in full width, for "Theme 1") at every
// door that makes or renames a tag: each refuses it where it was typed, says which tag has
// it on the line the person is looking at, and keeps what was typed; no tag is made or
// renamed. Then a refused workspace name keeps its field too.
TEST(OneNameRule, ATwinOfAStoredTagIsRefusedWhereItWasTypedAndKept) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    window.resize(1440, 900);
    ASSERT_TRUE(stored_tag_named(app, "Theme 1"));
    ASSERT_TRUE(stored_tag_named(app, "Watching"));
    const size_t tags_before = stored_tag_count(app);
    const std::string upper = "THEME 1";
    const std::string wide = "\uFF34\uFF48\uFF45\uFF4D\uFF45 1";
    const std::string said = "a tag named 'Theme 1' already exists";
    const std::string line = "A tag named 'Theme 1' already exists.";
    (void)raised_toasts();

    {
      SCOPED_TRACE("the palette's Create Tag");
      QLineEdit* editor = open_palette(app);
      ASSERT_NE(editor, nullptr);
      QTest::keyClicks(editor, QStringLiteral("Create Tag"));
      QTest::keyClick(editor, Qt::Key_Return);
      ASSERT_TRUE(app.wait_until([&] { return app.find_text("Type a name, then press Enter.") != nullptr; }));
      for (const std::string& typed : {upper, wide}) {
        ASSERT_TRUE(enter_into(editor, typed));
        EXPECT_TRUE(app.wait_until([&] { return app.find_text(QString::fromStdString(said)) != nullptr; }));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(app.state().nav.palette_open.get_untracked()) << "the palette stays open";
        EXPECT_EQ(editor->text().toStdString(), typed);
      }
      EXPECT_TRUE(app.save_png("tag-twin-palette.png"));
      ASSERT_TRUE(close_palette(app, editor));
    }
    {
      SCOPED_TRACE("the palette's Rename Tag");
      QLineEdit* editor = open_palette(app);
      ASSERT_NE(editor, nullptr);
      QTest::keyClicks(editor, QStringLiteral("Rename Tag"));
      QTest::keyClick(editor, Qt::Key_Return);
      ASSERT_TRUE(app.wait_until([&] { return editor->text().isEmpty(); }));
      QTest::keyClicks(editor, QStringLiteral("Watching"));
      ASSERT_TRUE(app.wait_until([&] { return app.find_text("#Watching") != nullptr; }));
      QTest::keyClick(editor, Qt::Key_Return);
      ASSERT_TRUE(app.wait_until([&] { return app.find_text("Type a name, then press Enter.") != nullptr; }));
      ASSERT_TRUE(enter_into(editor, wide));
      EXPECT_TRUE(app.wait_until([&] { return app.find_text(QString::fromStdString(said)) != nullptr; }));
      QTest::keyClick(editor, Qt::Key_Return);
      EXPECT_TRUE(app.state().nav.palette_open.get_untracked());
      EXPECT_EQ(editor->text().toStdString(), wide);
      ASSERT_TRUE(close_palette(app, editor));
    }
    {
      SCOPED_TRACE("the tag dialog");
      app.open(state::View::Tags);
      ASSERT_TRUE(app.wait_until([&] { return shown_named(window, "tags-new-tag") != nullptr; }));
      QTest::mouseClick(shown_named(window, "tags-new-tag"), Qt::LeftButton);
      ui::components::TextInput* name = shown_input(app, "tag-dialog-name");
      ASSERT_NE(name, nullptr);
      ASSERT_TRUE(enter_into(name->editor(), upper));
      QTest::keyClick(name->editor(), Qt::Key_Return);
      EXPECT_TRUE(app.wait_until([&] { return label_text(window, "tag-dialog-refusal") == line; }));
      ASSERT_TRUE(enter_into(name->editor(), wide));
      EXPECT_TRUE(label_text(window, "tag-dialog-refusal").empty()) << "an edit clears the line";
      QWidget* save = shown_named(window, "tag-dialog-save");
      ASSERT_NE(save, nullptr);
      const QPoint save_at = save->mapTo(&window, QPoint());
      QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(save->width() / 2, save->height() / 2));
      EXPECT_TRUE(app.wait_until([&] { return label_text(window, "tag-dialog-refusal") == line; }));
      EXPECT_EQ(save->mapTo(&window, QPoint()), save_at) << "the refusal moves no button under the pointer";
      EXPECT_TRUE(shown_named(window, "tag-dialog")) << "the dialog stays open";
      EXPECT_EQ(name->editor()->text().toStdString(), wide);
      EXPECT_TRUE(app.save_png("tag-twin-dialog.png"));
      QWidget* cancel = shown_named(window, "tag-dialog-cancel");
      ASSERT_NE(cancel, nullptr);
      QTest::mouseClick(cancel, Qt::LeftButton, {}, QPoint(cancel->width() / 2, cancel->height() / 2));
      ASSERT_TRUE(app.wait_until([&] { return !shown_named(window, "tag-dialog"); }));
    }
    {
      SCOPED_TRACE("Settings \u203a Tags");
      app.state().nav.settings_section.set(std::string("Tags"));
      app.open(state::View::Settings);
      ui::components::TextInput* field = shown_input(app, "settings-new-tag");
      ASSERT_NE(field, nullptr);
      ASSERT_TRUE(enter_into(field->editor(), upper));
      QWidget* create = shown_named(window, "settings-create-tag");
      ASSERT_NE(create, nullptr);
      QWidget* row = shown_named(window, "settings-tag-rows");
      ASSERT_NE(row, nullptr);
      const QPoint row_at = row->mapTo(&window, QPoint());
      QTest::mouseClick(create, Qt::LeftButton, {}, QPoint(create->width() / 2, create->height() / 2));
      EXPECT_TRUE(app.wait_until([&] { return label_text(window, "settings-new-tag-refusal") == line; }));
      EXPECT_EQ(row->mapTo(&window, QPoint()), row_at) << "the refusal moves no tag row under the pointer";
      EXPECT_EQ(field->editor()->text().toStdString(), upper) << "the field keeps what was typed";
      EXPECT_TRUE(app.save_png("tag-twin-settings.png"));
    }
    {
      SCOPED_TRACE("the sidebar's tag rename");
      app.open(state::View::Overview);  // no page's own Rename in sight
      QWidget* row = nullptr;
      ASSERT_TRUE(
          app.wait_until([&] { return (row = shown_named(window, "sidebar-tag-entry")) != nullptr; }));
      // The first pinned tag, renamed onto another's name: Theme 1's, or Watching's for Theme 1.
      const bool theme =
          !row->findChildren<ui::toolkit::TextLabel*>().empty() &&
          row->findChildren<ui::toolkit::TextLabel*>().front()->text() == QStringLiteral("Theme 1");
      const std::string twin = theme ? "\uFF37ATCHING" : wide;
      const std::string twin_line = theme ? std::string("A tag named 'Watching' already exists.") : line;
      QLineEdit* field = rename_from_menu(app, row, [&] { return tag_rename_field(window); });
      ASSERT_NE(field, nullptr);
      ASSERT_TRUE(enter_into(field, twin));
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_TRUE(app.wait_until([&] {
        return label_text(window, "sidebar-tag-rename-refusal") == twin_line;
      })) << label_text(window, "sidebar-tag-rename-refusal");
      ASSERT_TRUE(shown_named(window, "sidebar-tag-rename")) << "the editor stays";
      EXPECT_EQ(field->text().toStdString(), twin);
      EXPECT_TRUE(app.save_png("tag-twin-sidebar.png"));
      QTest::keyClick(field, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !shown_named(window, "sidebar-tag-rename"); }));
    }
    EXPECT_TRUE(raised_toasts().empty()) << "every refusal was told where it was typed";
    EXPECT_EQ(stored_tag_count(app), tags_before);
    EXPECT_TRUE(stored_tag_named(app, "Watching")) << "nothing renamed";

    {
      SCOPED_TRACE("the sidebar's workspace rename");
      app.open(state::View::Overview);
      QWidget* row = nullptr;
      ASSERT_TRUE(
          app.wait_until([&] { return (row = shown_named(window, "sidebar-workspace-row")) != nullptr; }));
      QLineEdit* field =
          rename_from_menu(app, row, [&] { return shown_named<QLineEdit>(window, "sidebar-rename-field"); });
      ASSERT_NE(field, nullptr);
      const std::string hostile = "Evil\u202EproC";
      ASSERT_TRUE(enter_into(field, hostile));
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_TRUE(raised(raised_toasts(), "Workspace not renamed",
                         "workspace name contains text direction characters (U+202E)"));
      ASSERT_TRUE(shown_named<QLineEdit>(window, "sidebar-rename-field")) << "the field stays";
      EXPECT_EQ(field->text().toStdString(), hostile);
      ASSERT_TRUE(enter_into(field, "Growth ideas"));
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Growth ideas")) != nullptr; }));
    }
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// "+ New", a title the rule refuses entered, a body typed: the refusal shows while the
// person is at the note.
void begin_new_note(Running& app, const std::string& title, const QString& body) {
  const state::AppState& s = app.state();
  QWidget& window = app.window();
  if (!shown_named(window, "note-list-new")) s.notes.list_visible.set(true);
  ASSERT_TRUE(app.wait_until([&] { return shown_named(window, "note-list-new") != nullptr; }));
  QTest::mouseClick(shown_named(window, "note-list-new"), Qt::LeftButton);
  ui::components::TextInput* input = shown_input(app, "note-title-input");
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(enter_into(input->editor(), title));
  QTest::keyClick(input->editor(), Qt::Key_Return);
  ui::notes::MarkdownEditorView* editor = nullptr;
  ASSERT_TRUE(app.wait_until([&] {
    editor = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
    return editor && editor->hasFocus();
  }));
  QTest::keyClicks(editor, body);
}

// Refusing a title never drops the note: going to another note, or quitting, keeps it under
// a title the rule takes (the title cleaned, else the body's first line), and says so.
TEST(OneNameRule, ANewNoteWhoseTitleIsRefusedIsKeptThroughASwitchAndAQuit) {
  Harness harness(Seed::S);
  const fs::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    window.resize(1440, 900);
    app.open(state::View::Notes);
    ASSERT_TRUE(app.wait_until([&] { return shown_named(window, "note-row") != nullptr; }));
    const std::string other = shown_named(window, "note-row")->property("note_id").toString().toStdString();

    begin_new_note(app, "Plan\u200E", QStringLiteral("kept through a switch"));
    EXPECT_TRUE(app.wait_until([&] {
      return label_text(window, "note-error") == "note title contains text direction characters (U+200E)";
    }));
    EXPECT_FALSE(stored_note(app, "Plan\u200E"));
    EXPECT_TRUE(app.save_png("name-rule-refused-title.png"));
    for (auto* row : window.findChildren<QWidget*>(QStringLiteral("note-row")))
      if (row->isVisible() && row->property("note_id").toString().toStdString() == other) {
        QTest::mouseClick(row, Qt::LeftButton);
        break;
      }
    ASSERT_TRUE(app.wait_until([&] { return stored_note(app, "Plan").has_value(); }));
    EXPECT_EQ(stored_note(app, "Plan")->body, std::optional<std::string>("kept through a switch"));
    EXPECT_TRUE(
        app.wait_until([&] { return app.find_text(QStringLiteral("Note saved as \u201cPlan\u201d")); }));
    EXPECT_TRUE(app.find_text(QStringLiteral("note title contains text direction characters (U+200E)")));
    EXPECT_TRUE(app.wait_until([&] { return fs::exists(vault / "Plan.md"); }));

    begin_new_note(app, "\u200B\u200B", QStringLiteral("kept at the quit"));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const auto kept = stored_note(app, "kept at the quit");
    ASSERT_TRUE(kept) << "the body's first line names the note";
    EXPECT_EQ(kept->body, std::optional<std::string>("kept at the quit"));
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
}

}  // namespace name_rule_tests
}  // namespace
}  // namespace vek::app::testing
