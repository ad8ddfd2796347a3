// The note editor dialog as a new user meets it in the real window on the seeded M
// portfolio: opened as the security page opens it (a new note linked to a held security),
// a title and a body typed, "Save": the note is in the database with its link, its markdown
// file is in the notes vault, and the dialog has closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/services/vault/notes_vault.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "app/ui/window/main_window.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"

namespace vek::app::testing {
namespace {

// findChildren walks the whole object tree, so the widget may sit at any depth. Hidden ones with
// the same name are passed over and the first visible match is returned. Null means that none
// shows at the moment, which lets a wait call this again and again.
template <class W>
W* shown_named(QWidget& window, const char* name) {
  for (auto* w : window.findChildren<W*>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

// Reads the repository afresh on each call, so a caller can poll it. A failed read and a title
// that is not there both give nullopt, and a wait built on this ends only with the row or its
// timeout. The note is returned by value, since the list it came from dies here.
std::optional<core::UserEvent> stored_titled(Running& app, const std::string& title) {
  auto notes = data::repo::list_user_events(app.repository());
  if (!notes) return std::nullopt;
  for (const core::UserEvent& n : *notes)
    if (n.title == title) return n;
  return std::nullopt;
}

// A markdown file under the vault whose text holds `needle`.
bool vault_file_holds(const std::filesystem::path& vault, const std::string& needle) {
  // With an error code, a vault directory that does not exist yet gives false here instead of an
  // exception, so the caller can go on polling.
  std::error_code ec;
  if (!std::filesystem::exists(vault, ec)) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(vault, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    std::ifstream in(entry.path());
    // The file is read whole, so the needle is found at any place in it, whatever stands before or
    // after.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find(needle) != std::string::npos) return true;
  }
  return false;
}

TEST(NoteEditorDialog, ANewLinkedNoteIsSavedToTheDatabaseAndTheVault) {
  Harness harness(Seed::M);
  const std::filesystem::path vault = services::notes_vault_dir_in(harness.sandbox().data_dir());
  const std::string title = "Margin thesis";
  const std::string body = "Services keep growing";
  // The steps run in a void lambda because a failed ASSERT_ returns from the enclosing function:
  // it ends the lambda, not the test body, and the result of run() is still checked for clean().
  EXPECT_TRUE(harness
                  .run([&](Running& app) {
                    ASSERT_TRUE(app.wait_for_startup());
                    const state::AppState& s = app.state();
                    const auto securities = s.portfolio.securities.get_untracked();
                    ASSERT_FALSE(securities.empty());
                    const core::SecurityId security = securities.front().id;
                    const auto link = core::NoteLinkTarget::security(security);
                    // Writing this signal is what opens the dialog: no existing note, and one link
                    // to start with. The same signal is read at the end to tell that the dialog
                    // has closed.
                    s.overlays.note_editor_request.set(state::NoteEditorRequest{std::nullopt, {link}});

                    QWidget& window = app.window();
                    // The dialog need not be built when the signal is set, so its title field is
                    // waited for before it is looked up and used.
                    ASSERT_TRUE(app.wait_until([&] {
                      return shown_named<ui::components::TextInput>(window, "note-title-input") != nullptr;
                    }));
                    auto* title_input = shown_named<ui::components::TextInput>(window, "note-title-input");
                    title_input->editor()->setFocus();
                    QTest::keyClicks(title_input->editor(), QString::fromStdString(title));
                    QTest::keyClick(title_input->editor(), Qt::Key_Return);  // on into the body
                    auto* body_view = shown_named<ui::notes::MarkdownEditorView>(window, "note-body");
                    ASSERT_NE(body_view, nullptr);
                    EXPECT_TRUE(body_view->hasFocus());
                    QTest::keyClicks(body_view, QString::fromStdString(body));
                    EXPECT_EQ(body_view->text(), body);

                    auto* save = shown_named<QWidget>(window, "note-save");
                    ASSERT_NE(save, nullptr);
                    QTest::mouseClick(save, Qt::LeftButton);

                    ASSERT_TRUE(app.wait_until([&] { return stored_titled(app, title).has_value(); }));
                    // The row is read a second time. The dereference relies on the wait above,
                    // whose ASSERT_ has already left the lambda if the title never appeared.
                    const core::UserEvent stored = *stored_titled(app, title);
                    EXPECT_EQ(stored.body, std::optional<std::string>(body));
                    EXPECT_EQ(stored.links, std::vector<core::NoteLinkTarget>{link});
                    // The file has a wait of its own, because finding the row does not show that
                    // the file is written. The search is for the body text, not the title.
                    EXPECT_TRUE(app.wait_until([&] { return vault_file_holds(vault, body); }));
                    EXPECT_TRUE(
                        app.wait_until([&] { return !s.overlays.note_editor_request.get_untracked(); }));
                  })
                  .clean());
}

}  // namespace
}  // namespace vek::app::testing
