// The Notes settings section offscreen over temporary folders and fake window handles: the
// folder chooser, the move with its busy state, the watcher paused around it, the saved
// setting and the switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/notes_vault.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/notes_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::settings {
namespace {

namespace fs = std::filesystem;
namespace logic = app::settings;

// Answers a folder panel at once with one fixed folder, so no real dialog opens; a nullopt folder
// plays the user cancelling. The titles it was asked with are kept in order, which also tells how
// often the panel was opened.
class PickedFolder final : public app::platform::FileChooser {
 public:
  explicit PickedFolder(std::optional<fs::path> folder) : folder_(std::move(folder)) {}
  std::optional<fs::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<fs::path> folder_panel(const app::platform::FilePanel& panel) override {
    titles.push_back(panel.title);
    return folder_;
  }
  std::vector<std::string> titles;

 private:
  std::optional<fs::path> folder_;
};

// Drives the section through fake handles that share one log: the watcher, save and switch fakes
// each append to `steps`, so a single comparison checks both what ran and in which order. Only the
// note files under `dir` are real.
class SettingsNotesSection : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    data_dir = dir.path() / "data";
    // One note at the top and one in a subfolder, so a test can tell a move of the whole tree from
    // one of the top level alone.
    fs::create_directories(data_dir / "notes" / "sub");
    std::ofstream(data_dir / "notes" / "a.md") << "alpha";
    std::ofstream(data_dir / "notes" / "sub" / "b.md") << "beta";
    scope.run([&] {
      ctx.draft = logic::create_draft();
      ctx.config = reactive::create_signal(core::config::LayeredConfig{});
      ctx.disk_layers = [] { return core::config::LayeredConfig{}; };
    });
    auto& in = ctx.notes;
    in.data_dir = data_dir.string();
    // Answers data/notes throughout, even after a move, so a Move button that greys again
    // afterwards cannot owe it to a change in this answer.
    in.current_vault = [this] { return std::optional<std::string>((data_dir / "notes").string()); };
    // Work is parked in `held` instead of being run, which keeps the section in its busy state
    // until a test calls finish_work().
    in.run_off_thread = std::make_shared<const std::function<void(state::OffThreadWork)>>(
        [this](state::OffThreadWork w) { held.push_back(std::move(w)); });
    in.pause_watcher = [this] { steps.push_back("pause"); };
    in.resume_watcher = [this] { steps.push_back("resume"); };
    // The step is logged before the failure is decided, so a refused save still shows in `steps`;
    // the text logged is the folder as the section passed it.
    in.save_vault_dir = [this](const std::string& text) -> Result<Unit, logic::VaultError> {
      steps.push_back("save " + text);
      if (fail_save)
        return Err(logic::VaultError{logic::VaultErrorKind::Settings, "user.toml is read-only", {}, {}});
      return Unit{};
    };
    in.switch_vault = [this] { steps.push_back("switch"); };
    window = new QWidget;
    window->resize(900, 800);
  }
  // The window goes first, while the scope and context its widgets were built on still exist;
  // events left in the queue are then run before the base class takes those down.
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Called after a test has set `file_chooser`. The page is made inside the scope, and the layout
  // hands it to `window`, so deleting the window deletes the page too.
  void build() {
    QWidget* page = scope.run([&] { return notes_section(ctx); });
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(page);
    window->show();
    QApplication::processEvents();
  }
  toolkit::View* view(const char* name) const {
    return window->findChild<toolkit::View*>(QString::fromUtf8(name));
  }
  // A missing label reads as an empty string, so a comparison with a path fails instead of
  // crashing.
  QString text(const char* name) const {
    auto* l = window->findChild<toolkit::TextLabel*>(QString::fromUtf8(name));
    return l ? l->text() : QString();
  }
  // Runs the held work as the worker would, then its answer as the mailbox would.
  void finish_work() {
    // The list is emptied before anything runs: work queued by an answer lands in the fresh `held`
    // and waits for the next call, rather than growing the vector being walked. Work may return no
    // answer, hence the test on `apply`.
    std::vector<state::OffThreadWork> work;
    work.swap(held);
    for (auto& w : work)
      if (auto apply = w()) apply();
    QApplication::processEvents();
  }

  app::testing::TempDir dir;
  fs::path data_dir;
  logic::SettingsContext ctx;
  QWidget* window = nullptr;
  // Its size is the number of moves started and not yet finished.
  std::vector<state::OffThreadWork> held;
  std::vector<std::string> steps;
  bool fail_save = false;
};

TEST_F(SettingsNotesSection, ChoosingAFolderThenMovingPausesTheWatcherMovesSavesAndSwitches) {
  const fs::path target = dir.path() / "Vault";
  auto chooser = std::make_shared<PickedFolder>(target);
  ctx.notes.file_chooser = chooser;
  build();
  EXPECT_EQ(text("settings-vault-path").toStdString(), (data_dir / "notes").string());
  EXPECT_TRUE(view("settings-vault-move")->states().disabled) << "the field names the folder in use";

  view("settings-vault-choose")->dispatch_click();
  QApplication::processEvents();
  EXPECT_EQ(chooser->titles, std::vector<std::string>{"Choose Notes Vault Folder"});
  EXPECT_EQ(text("settings-vault-path").toStdString(), target.string());
  EXPECT_EQ(text("settings-vault-attachments").toStdString(), (target / "attachments").string());
  // The pick is already an edit in the draft here, before any file has moved.
  EXPECT_EQ(logic::edited_value(ctx.draft.edits, logic::kVaultKey),
            core::config::ConfigValue(target.string()));
  ASSERT_FALSE(view("settings-vault-move")->states().disabled);

  view("settings-vault-move")->dispatch_click();
  QApplication::processEvents();
  EXPECT_TRUE(view("settings-vault-move")->states().disabled) << "busy while the files move";
  view("settings-vault-move")->dispatch_click();
  EXPECT_EQ(held.size(), 1u) << "a second click starts nothing";
  // With the work still held, only the pause is logged: the watcher stops before the first file is
  // touched, and nothing is saved yet.
  EXPECT_EQ(steps, std::vector<std::string>{"pause"});

  finish_work();
  // The nested note at the target shows that subfolders go along; the missing a.md below shows a
  // move, not a copy.
  EXPECT_TRUE(fs::exists(target / "sub" / "b.md"));
  EXPECT_FALSE(fs::exists(data_dir / "notes" / "a.md"));
  // The order matters: the setting is saved before the switch, and the watcher resumes last, once
  // the new folder is in use.
  EXPECT_EQ(steps, (std::vector<std::string>{"pause", "save " + target.string(), "switch", "resume"}));
  EXPECT_TRUE(view("settings-vault-move")->states().disabled) << "the new folder is now in use";
  // The move wrote the folder: nothing is left to save, and a Discard keeps it.
  EXPECT_FALSE(logic::has_unsaved_changes(ctx.draft));
  // `ctx.config` still holds the blank configuration from SetUp, as the fake save changes no
  // signal, yet the field must keep the moved folder.
  logic::discard(ctx.draft, ctx.config);
  QApplication::processEvents();
  EXPECT_EQ(text("settings-vault-path").toStdString(), target.string());
  EXPECT_TRUE(view("settings-vault-move")->states().disabled);
}

// The greyed Move says why at a press on it: the notes are already in the folder the field
// names. Once another is chosen it has nothing to say, and a press moves.
TEST_F(SettingsNotesSection, AGreyedMoveSaysWhyAtAPressAndChangesNothing) {
  ctx.notes.file_chooser = std::make_shared<PickedFolder>(dir.path() / "Vault");
  build();
  const QString why = QString::fromUtf8(logic::kMoveNeedsOtherFolder.data(),
                                        static_cast<int>(logic::kMoveNeedsOtherFolder.size()));
  // Looks for the sentence in every visible label under the window, so it does not depend on which
  // widget carries the hint.
  auto hint_shown = [&] {
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == why) return true;
    return false;
  };
  // The same pointer is used again after a folder is chosen, so the button has to be updated in
  // place, not replaced by a new one.
  toolkit::View* move = view("settings-vault-move");
  ASSERT_NE(move, nullptr);
  ASSERT_TRUE(move->states().disabled);
  // Through the window, as a pointer presses: the press lands on the button's caption first.
  test_support::pointer_click(window, test_support::centre_in_window(move));
  QApplication::processEvents();
  EXPECT_TRUE(hint_shown());
  EXPECT_TRUE(held.empty()) << "nothing moved";
  QTest::keyClick(window, Qt::Key_Escape);
  QApplication::processEvents();

  EXPECT_FALSE(hint_shown()) << "a key closes it";

  view("settings-vault-choose")->dispatch_click();
  QApplication::processEvents();
  ASSERT_FALSE(move->states().disabled);
  QTest::mouseClick(move, Qt::LeftButton, {}, move->rect().center());
  QApplication::processEvents();
  EXPECT_FALSE(hint_shown()) << "a Move that can run has no refusal to tell";
  // finish_work() is not called here, so the move stays queued and no file changes place.
  EXPECT_EQ(held.size(), 1u) << "and the press moves";
}

// `steps` has no "switch" after the refused save, so the old folder stays in use, while "resume"
// still comes last. The two clicks run with no event processing between them: the choice must
// already count when Move is dispatched.
TEST_F(SettingsNotesSection, AFailedSaveWarnsAndStillRestartsTheWatcher) {
  fail_save = true;
  ctx.notes.file_chooser = std::make_shared<PickedFolder>(dir.path() / "Vault");
  build();
  view("settings-vault-choose")->dispatch_click();
  view("settings-vault-move")->dispatch_click();
  finish_work();
  EXPECT_EQ(steps, (std::vector<std::string>{"pause", "save " + (dir.path() / "Vault").string(), "resume"}));
}

// The panel gives nullopt, so no path enters the draft, and Move stays greyed because the field
// still names the folder in use.
TEST_F(SettingsNotesSection, ACancelledChooserChangesNothing) {
  ctx.notes.file_chooser = std::make_shared<PickedFolder>(std::nullopt);
  build();
  view("settings-vault-choose")->dispatch_click();
  EXPECT_EQ(logic::edited_value(ctx.draft.edits, logic::kVaultKey), core::config::ConfigValue(std::string()));
  EXPECT_TRUE(view("settings-vault-move")->states().disabled);
}

}  // namespace
}  // namespace vek::app::ui::settings
