// The Accounts and Notes settings sections as a new user meets them in the real window on the
// seeded S portfolio with 20 notes, in one start: an account renamed through its row's editor
// is stored, a base currency picked converts the portfolio before Save, the notes moved to
// another folder are all there and still in the database, and Save writes the currency.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/tests/held_gate.h"
#include "app/ui/window/main_window.h"
#include "core/datetime.h"
#include "core/note.h"
#include "data/repo/notes.h"

namespace vek::app::testing {
namespace {

// Takes the first visible match, since widgets that share an object name may exist hidden at the
// same time. Null means that none is on screen, and the tests below also wait for that null to
// learn that a dialog or an editor has gone.
QWidget* accounts_shown(QWidget& window, const QString& name) {
  for (QWidget* w : window.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// A failed ASSERT leaves this helper but not the test that called it: the failure is recorded and
// the caller runs on.
void accounts_click(QWidget* w) {
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Opens the base currency picker by a click, types the code and takes it with Enter.
void pick_base_currency(Running& app, const QString& code) {
  QWidget& window = app.window();
  accounts_click(accounts_shown(window, "settings-base-currency-picker"));
  QLineEdit* search = nullptr;
  // The search field belongs to the picker's overlay rather than to the settings page, so it is
  // looked up through the topmost overlay. Each poll assigns `search` afresh, so a pointer from an
  // earlier turn is not kept.
  ASSERT_TRUE(app.wait_until([&] {
    auto* host = ui::toolkit::OverlayHost::find(&window);
    search = host && host->topmost() ? host->topmost()->view->findChild<QLineEdit*>() : nullptr;
    return search != nullptr;
  }));
  QTest::keyClicks(search, code);
  QTest::keyClick(search, Qt::Key_Return);
}

// Answers the folder panel with a fixed path, so the click on the choose button needs no native
// dialog. The save panel yields nothing.
class ChosenVault final : public platform::FileChooser {
 public:
  explicit ChosenVault(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<std::filesystem::path> folder_panel(const platform::FilePanel&) override { return folder_; }

 private:
  std::filesystem::path folder_;
};

// Counts the .md files at any depth. The error_code overloads keep a missing folder, or one
// changing while notes are moved out of it, from throwing: a folder that does not exist yet counts
// 0, and an error midway ends the walk with the count so far. That is why callers poll this until
// the number they want appears.
size_t notes_in(const std::filesystem::path& folder) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".md") ++n;
  return n;
}

// A base currency picked shows at once as a preview and says so; a tag clicked in the sidebar
// asks before it leaves the page, and a quit keeps the currency the window showed applied.
TEST(SettingsAccountsEndToEnd, ACurrencySeenAppliedIsNeverDroppedByLeavingOrQuitting) {
  // Declared outside the run because its sandbox is read again after the app has quit.
  Harness harness(Seed::S);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    // The section is chosen before the page opens, so the wait below finds the Accounts controls
    // without a click in the section list.
    s.nav.settings_section.set(std::string("Accounts"));
    app.open(state::View::Settings);
    ASSERT_TRUE(
        app.wait_until([&] { return accounts_shown(window, "settings-base-currency-picker") != nullptr; }));
    pick_base_currency(app, QStringLiteral("EUR"));
    // Nothing has clicked Save yet: the portfolio's own signal turns to EUR from the preview
    // alone.
    ASSERT_TRUE(
        app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::EUR; }));
    EXPECT_TRUE(app.wait_until([&] {
      return app.find_text(
          QString::fromUtf8("Previewing unsaved changes \u2014 Save changes, or Discard to undo them"));
    }));

    QWidget* tag = accounts_shown(window, "sidebar-tag-entry");
    ASSERT_NE(tag, nullptr) << "the seed pins a tag";
    accounts_click(tag);
    ASSERT_TRUE(app.wait_until([&] { return accounts_shown(window, "settings-unsaved-dialog") != nullptr; }));
    // The dialog holds the navigation back: while it asks, the current view is still Settings.
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Settings);
    ASSERT_TRUE(app.click_text(QStringLiteral("Keep editing")));
    ASSERT_TRUE(app.wait_until([&] { return accounts_shown(window, "settings-unsaved-dialog") == nullptr; }));
    EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::EUR);
    // The page must still be dirty here. Otherwise the quit below would have no unsaved currency
    // to keep, and the file check after the run would prove nothing about quitting.
    EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
    app.quit();
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
  // Read after `run` has returned, so whatever the quit wrote is in the file.
  std::ifstream in(harness.sandbox().config_dir() / "user.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("base_currency = \"EUR\""), std::string::npos) << text.str();
}

// A base currency picked while the workers are held, so its rebuild waits: the row and the
// pages of figures say the figures are being worked out in it, and none shows the dollar
// figures meanwhile; once the rebuild runs, the pages show the figures in euros.
TEST(SettingsAccountsEndToEnd, UntilTheFiguresInANewBaseLandThePagesSayTheyAreRecomputed) {
  // The same number sets the size of the worker pool and the count of blocking tasks below. With
  // two workers and two tasks no worker is left for the rebuild; with fewer tasks than workers the
  // rebuild could run and the waiting text might never be seen.
  constexpr size_t kWorkers = 2;
  HarnessOptions options;
  options.seed = Seed::S;
  options.platform = [](startup::Platform& p) { p.runtime_workers = kWorkers; };
  Harness harness(options);
  // Lives outside the run because the spawned tasks hold it by reference.
  HeldGate gate;
  const Ended run = harness.run([&](Running& app) {
    // Declared ahead of the first ASSERT, so it is destroyed on every way out of the lambda, an
    // early return included, while workers may still be waiting on the gate.
    GateOpenAtEnd open_at_end{gate};
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // Warm-up has to finish before the workers are taken, or its own work could be stuck behind
    // the gate as well.
    ASSERT_TRUE(app.wait_until([&] { return s.nav.warmup_done.get_untracked(); }));
    QWidget& window = app.window();
    window.resize(1280, 820);
    s.nav.settings_section.set(std::string("Accounts"));
    app.open(state::View::Settings);
    ASSERT_TRUE(
        app.wait_until([&] { return accounts_shown(window, "settings-base-currency-picker") != nullptr; }));
    const QString waiting = QString::fromUtf8("Recomputing in EUR\u2026");
    // Each task occupies one worker until the gate is released.
    for (size_t i = 0; i < kWorkers; ++i) app.context().runtime_handle.spawn([&gate] { gate.wait(); });

    pick_base_currency(app, QStringLiteral("EUR"));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text(waiting) != nullptr; })) << "beside the picker";
    // The signal names the currency the figures are in, not the one picked, so it stays USD while
    // the rebuild waits.
    EXPECT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::USD);
    for (const state::View page : {state::View::Overview, state::View::Holdings}) {
      SCOPED_TRACE(std::string(state::view_label(page)));
      app.open(page);
      EXPECT_TRUE(app.wait_until([&] { return app.find_text(waiting) != nullptr; })) << "above the figures";
      EXPECT_NE(accounts_shown(window, "page-body"), nullptr) << "the figures stay until the new ones land";
      // `rfind` with position 0 can match only at the start of the string, so a result of 0 means
      // that the text begins with the dollar sign; anything else gives npos.
      EXPECT_EQ(s.portfolio.total_value_text.get_untracked().rfind("$", 0), 0u)
          << "still written in the base they were worked out in: "
          << s.portfolio.total_value_text.get_untracked();
    }

    // From here the workers are free, the queued rebuild runs, and the signal, the waiting text
    // and the figures are expected to change over to euros.
    gate.release();
    ASSERT_TRUE(
        app.wait_until([&] { return s.portfolio.base_currency.get_untracked() == core::Currency::EUR; }));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text(waiting) == nullptr; }));
    EXPECT_NE(accounts_shown(window, "page-body"), nullptr);
    EXPECT_EQ(s.portfolio.total_value_text.get_untracked().rfind("\u20ac", 0), 0u)
        << s.portfolio.total_value_text.get_untracked();
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// Runs the whole path in one start, and the order matters: the currency is saved before the
// section changes, and the vault is moved and saved before the run ends, so that user.toml and the
// database can be checked afterwards for both.
TEST(SettingsAccountsEndToEnd, ARenameIsStoredAPickedCurrencyConvertsAndTheNotesMove) {
  HarnessOptions options;
  options.seed = Seed::S;
  // The chosen folder sits beside the sandbox's data folder, known once the harness exists.
  auto chosen = std::make_shared<std::filesystem::path>();
  // The path is shared rather than copied because this callback is set before the folder is known.
  // It reads `*chosen` when it is called, so it must not be called before the assignment below.
  options.platform = [chosen](startup::Platform& p) {
    p.file_chooser = std::make_shared<ChosenVault>(*chosen);
  };
  Harness harness(options);
  // A sibling of the data folder inside the sandbox. The test does not create it, so its note
  // count starts at 0.
  const std::filesystem::path moved_to = harness.sandbox().data_dir().parent_path() / "Moved Vault";
  *chosen = moved_to;
  // The notes go into the database before the app starts. Their "ue-move-" ids tell them apart
  // from any notes the seed brings.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    for (int i = 0; i < 20; ++i) {
      auto note = core::UserEvent::create(
          core::UserEventId("ue-move-" + std::to_string(i)), core::NoteScope::portfolio(),
          std::chrono::year{2026} / 3 / 5, std::nullopt, "Moved note " + std::to_string(i),
          std::string("Body\n"), std::nullopt, *core::parse_rfc3339("2026-03-05T08:00:00Z"),
          *core::parse_rfc3339("2026-03-05T09:00:00Z"));
      ASSERT_TRUE(note);
      ASSERT_TRUE(data::repo::save_note(repo, *note, data::stored::AuditActor::User, false));
    }
  }));
  // Kept as an id because the rows are replaced when the list is refreshed.
  std::string renamed_id;
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    s.nav.settings_section.set(std::string("Accounts"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] {
      // Waits for the rows as well as for the button, since `front()` below must not be called on
      // an empty list.
      return accounts_shown(window, "settings-account-display-name") != nullptr &&
             !s.flows.account_list_rows.get_untracked().empty();
    }));
    renamed_id = s.flows.account_list_rows.get_untracked().front().id;

    accounts_click(accounts_shown(window, "settings-account-display-name"));
    ASSERT_TRUE(
        app.wait_until([&] { return accounts_shown(window, "settings-account-name-input") != nullptr; }));
    auto* input =
        dynamic_cast<ui::components::TextInput*>(accounts_shown(window, "settings-account-name-input"));
    ASSERT_NE(input, nullptr);
    input->editor()->setFocus();
    // Selecting the old name makes the typed text replace it instead of being added to it.
    input->editor()->selectAll();
    // A name the account refuses is said at the field, and Enter keeps it in the open editor.
    const QString too_long(121, QLatin1Char('j'));
    // 121 characters, one more than the limit of 120 that the refusal names.
    QTest::keyClicks(input->editor(), too_long);
    QTest::keyClick(input->editor(), Qt::Key_Return);
    // One turn of the event loop has to be enough for the refusal: the label is looked up straight
    // after, without a wait.
    QApplication::processEvents();
    auto* refusal =
        dynamic_cast<ui::toolkit::TextLabel*>(accounts_shown(window, "settings-account-name-refusal"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->text(), QStringLiteral("Account name is longer than 120 characters"));
    // The rows may be built again meanwhile; the editor is open with the text as typed.
    input = dynamic_cast<ui::components::TextInput*>(accounts_shown(window, "settings-account-name-input"));
    ASSERT_NE(input, nullptr) << "the editor stays open";
    EXPECT_EQ(input->editor()->text(), too_long) << "with the text as typed";
    input->editor()->setFocus();
    input->editor()->selectAll();
    // The spaces around the name are deliberate: the row is expected to hold it trimmed, as "Joint
    // brokerage".
    QTest::keyClicks(input->editor(), QStringLiteral("  Joint brokerage "));
    QTest::keyClick(input->editor(), Qt::Key_Return);
    ASSERT_TRUE(app.wait_until([&] {
      for (const state::AccountListRow& row : s.flows.account_list_rows.get_untracked())
        if (row.id == renamed_id && row.display_name == "Joint brokerage") return true;
      return false;
    }));
    // The editor closes on the write's own word, which may come a turn after the list.
    EXPECT_TRUE(app.wait_until([&] {
      return accounts_shown(window, "settings-account-name-input") == nullptr;
    })) << "Enter closed the editor";

    // Makes sure that the wait for EUR below cannot be met by the currency the app started with.
    ASSERT_EQ(s.portfolio.base_currency.get_untracked(), core::Currency::USD);
    pick_base_currency(app, QStringLiteral("EUR"));
    ASSERT_TRUE(app.wait_until([&] {
      return s.portfolio.base_currency.get_untracked() == core::Currency::EUR;
    })) << "the portfolio converts before Save";

    accounts_click(accounts_shown(window, "settings-save"));
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.settings_dirty.get_untracked(); }));

    // Saved, so the page changes section without asking.
    auto* root = dynamic_cast<ui::settings::SettingsPageView*>(window.findChild<QWidget*>("settings-page"));
    ASSERT_NE(root, nullptr);
    settings::select_section(root->inputs().frame, settings::SettingsSection::Notes);
    ASSERT_TRUE(app.wait_until([&] { return accounts_shown(window, "settings-vault-choose") != nullptr; }));
    const auto old_vault = root->inputs().context.notes.current_vault();
    ASSERT_TRUE(old_vault);
    // At least 20, because the seed may add notes of its own. The files are waited for since the
    // test put its notes into the database, not into this folder. The exact count is then taken as
    // the figure the move has to match.
    ASSERT_TRUE(app.wait_until([&] { return notes_in(*old_vault) >= 20; }));
    const size_t note_count = notes_in(*old_vault);
    accounts_click(accounts_shown(window, "settings-vault-choose"));
    accounts_click(accounts_shown(window, "settings-vault-move"));
    // The move counts as done when all of these hold in one poll: every file has arrived, none is
    // left behind, the move button is disabled and the app names the new folder as current. The
    // button is looked up each time in case the row was built again.
    ASSERT_TRUE(app.wait_until([&] {
      auto* move = dynamic_cast<ui::toolkit::View*>(accounts_shown(window, "settings-vault-move"));
      return notes_in(moved_to) == note_count && notes_in(*old_vault) == 0 && move &&
             move->states().disabled && startup::current_vault_folder() == moved_to;
    }));
    // A second Save, since the new folder is a change of its own and the file check below expects
    // it in user.toml.
    accounts_click(accounts_shown(window, "settings-save"));
    ASSERT_TRUE(app.wait_until([&] { return !s.nav.settings_dirty.get_untracked(); }));
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;

  std::ifstream in(harness.sandbox().config_dir() / "user.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("base_currency = \"EUR\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("vault_dir = \"" + moved_to.string() + "\""), std::string::npos) << text.str();
  // Opens the database again after the app has ended and counts by id prefix, so other notes do
  // not disturb the expected 20.
  EXPECT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    auto notes = data::repo::list_user_events(repo);
    ASSERT_TRUE(notes);
    size_t moved = 0;
    for (const auto& n : *notes)
      if (n.id.str().rfind("ue-move-", 0) == 0) ++moved;
    EXPECT_EQ(moved, 20u);
  }));
}

}  // namespace
}  // namespace vek::app::testing
