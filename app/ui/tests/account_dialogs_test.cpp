// The account dialogs as a person uses them: offscreen over a fresh window state with the
// host's two modal frames installed, and the real window through the end-to-end harness on
// the seeded S portfolio.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/accounts/account_dialogs_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/main_window.h"

namespace vek::app::ui::accounts {
namespace {

namespace toolkit = ui::toolkit;
using state::AccountFormRequest;

// Matches the whole text, searching the complete tree below `root`. Visibility is judged relative
// to `root`, so labels of a hidden view are left out even while it still exists. An empty result
// is how the tests show that a message or button is gone.
std::vector<toolkit::TextLabel*> dialog_labels(QWidget* root, const QString& text) {
  std::vector<toolkit::TextLabel*> out;
  for (auto* l : root->findChildren<toolkit::TextLabel*>()) {
    if (l->text() == text && l->isVisibleTo(root)) out.push_back(l);
  }
  return out;
}

// A shown window over a fresh window state with the account host installed, motion off,
// and a creation job and a tracking job that record what they are given.
class AccountDialogsView : public ui::test_support::WidgetSuite {
 protected:
  // The state and the width signal are created inside `scope`, so they belong to the fixture's
  // reactive scope. The recording jobs are in place before the modals are installed over the
  // state, and the window is active before a test starts, because typing relies on keyboard focus.
  void SetUp() override {
    UiContextTest::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    // Points the configuration folder into the temporary home before the state is created.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    s = scope.run([] { return state::AppState::create_empty(); });
    // The fake records the input and gives no answer, so a submitted form stays pending until a
    // test calls `post_refusal`.
    s.shared->callbacks.jobs.accounts.create_manual_account =
        std::make_shared<const std::function<void(const core::AccountInput&)>>(
            [this](const core::AccountInput& in) { created.push_back(in); });
    s.shared->callbacks.jobs.accounts.set_account_tracking =
        std::make_shared<const std::function<void(const core::AccountId&, bool)>>(
            [this](const core::AccountId& id, bool snapshot) { tracked.emplace_back(id.str(), snapshot); });
    window = new QWidget;
    window->resize(1000, 820);
    // Stands in for the window's width as the modals see it. Resizing the widget does not change
    // it, so a test that resizes sets both.
    width = scope.run([] { return reactive::create_signal(1000.0); });
    scope.run([&] { account_modals(window, s, width); });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
  }
  // The window goes first, while the state its views were built on still exists, and the events
  // its deletion leaves are run before the base fixture is torn down.
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Handling one event may post another, such as a rebuild followed by a layout or focus change,
  // so a single pass may not be enough. The count is fixed, which keeps the helper from spinning
  // if something goes on posting events.
  static void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  // The creation job's refusal as the mailbox's drain hands it on.
  void post_refusal(const std::string& why) {
    // The pending mark is cleared along with setting the error, since the mark is what keeps the
    // button at "Adding…"; the error alone would not let the form submit again.
    s.flows.account_form_pending.set(std::nullopt);
    s.flows.account_form_error.set(why);
    settle();
  }
  // Sets the request signal as a button elsewhere in the window would. Calling it with another
  // value while a form is open replaces that form.
  void open_form(AccountFormRequest r = AccountFormRequest::NewFromAccounts) {
    s.flows.account_form_request.set(r);
    settle();
  }
  // The shown view of that name: a rebuilt one waits hidden for its deletion.
  QWidget* shown(const char* name) const {
    for (auto* w : window->findChildren<QWidget*>(name))
      if (w->isVisibleTo(window)) return w;
    return nullptr;
  }
  QWidget* form() const { return shown("account-form"); }
  // Null when the named field is not shown, which the tests use to check that an optional row is
  // absent. A pointer kept from here goes stale when the form is rebuilt, so it is looked up again
  // after reopening.
  QLineEdit* editor(const char* name) const {
    auto* field = shown(name);
    return field ? field->findChild<QLineEdit*>() : nullptr;
  }
  // The card is the direct parent of the named content; its padding and width belong to it and not
  // to the content.
  QWidget* card_of(const char* content) const {
    QWidget* w = shown(content);
    return w ? w->parentWidget() : nullptr;
  }
  // A default `QPoint` is null and means the widget's centre, so the exact point (0, 0) cannot be
  // asked for. The assertion on null leaves this helper alone; the calling test carries on after
  // recording the failure.
  void click(QWidget* w, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    settle();
  }

  // Declared before the state, so it is destroyed after it.
  app::testing::TempHome home;
  state::AppState s;
  // Owned by the fixture and deleted by hand in `TearDown`.
  QWidget* window = nullptr;
  state::Signal<double> width;
  toolkit::EventRouter router{nullptr};
  // One entry for each call of the creation job, so its size tells how often the form really
  // submitted.
  std::vector<core::AccountInput> created;
  // Account id and the mode asked for, true meaning Snapshot.
  std::vector<std::pair<std::string, bool>> tracked;
};

// Follows one form from opening to closing: initial focus, submit by key, the error of a failed
// job, and a clean reopening.
TEST_F(AccountDialogsView, TypingAfterOpeningLandsInNameAndEnterInAccountNumberSubmits) {
  open_form();
  ASSERT_NE(form(), nullptr);
  // Types into whatever holds the focus, without a click first, so the text reaches Name only if
  // opening the form put the focus there.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Test Roth"));
  EXPECT_EQ(editor("account-form-name")->text(), QStringLiteral("Test Roth"));
  EXPECT_EQ(editor("account-form-name"), QApplication::focusWidget());

  QLineEdit* number = editor("account-form-number");
  ASSERT_NE(number, nullptr);
  number->setFocus();
  // The spaces around the number are typed on purpose: "  12-34  " must arrive at the job as
  // "12-34".
  QTest::keyClicks(number, QStringLiteral("  12-34  "));
  // Return submits with Shift held too, and from a field other than Name.
  QTest::keyClick(number, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].name, "Test Roth");
  EXPECT_EQ(created[0].account_number, "12-34");
  EXPECT_EQ(s.flows.account_form_request.get_untracked(), AccountFormRequest::NewFromAccounts)
      << "the form waits for the job's outcome";

  // The mailbox's failure shows in the error line; Escape closes even with edits, and the
  // next opening starts empty without the error.
  s.flows.account_form_error.set(std::string("database is locked"));
  // The error signal is set directly here, without clearing the pending mark, and the line must
  // still show.
  settle();
  EXPECT_EQ(dialog_labels(window, "database is locked").size(), 1u);
  // Escape is sent with Ctrl held, so closing must not depend on the key coming without modifiers.
  QTest::keyClick(number, Qt::Key_Escape, Qt::ControlModifier);
  settle();
  EXPECT_EQ(s.flows.account_form_request.get_untracked(), std::nullopt);
  // Closing clears the error together with the request; otherwise the next form would open with
  // the old message.
  EXPECT_EQ(s.flows.account_form_error.get_untracked(), std::nullopt);
  open_form();
  EXPECT_EQ(editor("account-form-name")->text(), QString());
  EXPECT_TRUE(dialog_labels(window, "database is locked").empty());
}

// A script holds the database and the creation waits for it: a second Add account (a click, or
// Enter again) made the account twice once the hold ended. While the first is not answered the
// button reads "Adding…" and does nothing; a refusal gives it back with the typed form.
TEST_F(AccountDialogsView, AddAccountWaitsForItsAnswerBeforeItTakesAnotherClick) {
  // The fake job never answers by itself, which holds the form in its waiting state for as long as
  // the test needs.
  open_form();
  QTest::keyClicks(editor("account-form-name"), QStringLiteral("Savings"));
  click(dialog_labels(window, "Add account").back());
  ASSERT_EQ(created.size(), 1u);
  ASSERT_EQ(dialog_labels(window, QString::fromUtf8("Adding\u2026")).size(), 1u);
  // Tries both ways to submit again, the button and Enter, since each has to respect the pending
  // mark.
  click(dialog_labels(window, QString::fromUtf8("Adding\u2026")).back());
  QTest::keyClick(editor("account-form-name"), Qt::Key_Return);
  settle();
  EXPECT_EQ(created.size(), 1u) << "no second account while the first is written";

  post_refusal(
      "Another program held the database (database is locked), so nothing changed; try again "
      "once it lets go.");
  EXPECT_EQ(editor("account-form-name")->text(), QStringLiteral("Savings"));
  EXPECT_EQ(dialog_labels(window, QString::fromUtf8("Adding\u2026")).size(), 0u);
  // The button is looked up anew because its label changed to "Adding…" and back. The count of two
  // is the first attempt plus this one.
  click(dialog_labels(window, "Add account").back());
  EXPECT_EQ(created.size(), 2u) << "tried again";
}

// Three spaces count as no name. The click and the Enter must both create nothing, and the
// explanation must appear exactly once.
TEST_F(AccountDialogsView, ABlankNameKeepsAddAccountDisabledAndTheTypeNameRowFollowsCustom) {
  open_form();
  QTest::keyClicks(editor("account-form-name"), QStringLiteral("   "));
  click(dialog_labels(window, "Add account").back());
  QTest::keyClick(editor("account-form-name"), Qt::Key_Return);
  settle();
  EXPECT_TRUE(created.empty());
  // Built from pointer and length, so the conversion does not rely on a terminating zero.
  const QString needed = QString::fromUtf8(app::accounts::kNameNeededMessage.data(),
                                           int(app::accounts::kNameNeededMessage.size()));
  EXPECT_EQ(dialog_labels(window, needed).size(), 1u) << "Enter on a blank name says what it lacks";
  QTest::keyClicks(editor("account-form-name"), QStringLiteral("x"));
  settle();
  EXPECT_TRUE(dialog_labels(window, needed).empty()) << "and the line goes with the first letter";
  // Emptying the field again leaves Name blank for the rest of the test, which shows that the type
  // can be chosen without a name.
  editor("account-form-name")->clear();
  settle();

  // The type name row does not exist until Custom… is chosen.
  EXPECT_EQ(editor("account-form-type-name"), nullptr);
  click(shown("account-form-type"));
  ASSERT_EQ(dialog_labels(window, QString::fromUtf8("Custom\u2026")).size(), 1u);
  click(dialog_labels(window, QString::fromUtf8("Custom\u2026"))[0]);
  ASSERT_NE(editor("account-form-type-name"), nullptr);
  QTest::keyClicks(editor("account-form-type-name"), QStringLiteral("HSA"));
  // Switching to a listed type removes the editor, so the "HSA" found after returning to Custom…
  // must have been stored in the form's state and not in the widget.
  click(shown("account-form-type"));
  click(dialog_labels(window, "Roth IRA").back());
  EXPECT_EQ(editor("account-form-type-name"), nullptr);
  click(shown("account-form-type"));
  click(dialog_labels(window, QString::fromUtf8("Custom\u2026")).back());
  ASSERT_NE(editor("account-form-type-name"), nullptr);
  EXPECT_EQ(editor("account-form-type-name")->text(), QStringLiteral("HSA")) << "kept in the form";
}

// A custom type name the name rule refuses is said on the form's line at Add account, and
// nothing is created; the typed text stays, and the edit that mends it takes the line away.
TEST_F(AccountDialogsView, ACustomTypeNameTheRuleRefusesIsSaidAndAnEditTakesItAway) {
  // Unlike a blank name, a bad type name does not show until Add account is pressed, and the
  // message then depends on the text staying as it was.
  open_form();
  QTest::keyClicks(editor("account-form-name"), QStringLiteral("Pension"));
  click(shown("account-form-type"));
  click(dialog_labels(window, QString::fromUtf8("Custom\u2026")).back());
  QLineEdit* type_name = editor("account-form-type-name");
  ASSERT_NE(type_name, nullptr);
  // One character over the limit of 120. The single Backspace below brings it to exactly 120,
  // which must be accepted, so both sides of the boundary are covered.
  const QString too_long(121, QLatin1Char('p'));
  QTest::keyClicks(type_name, too_long);
  click(dialog_labels(window, "Add account").back());
  EXPECT_TRUE(created.empty());
  const QString reason = QStringLiteral("Type name is longer than 120 characters");
  EXPECT_EQ(dialog_labels(window, reason).size(), 1u);
  EXPECT_EQ(type_name->text(), too_long) << "the typed text stays";
  // Uses the same editor pointer as before the refusal, so the form must not be rebuilt when the
  // reason appears.
  QTest::keyClick(type_name, Qt::Key_Backspace);
  settle();
  EXPECT_TRUE(dialog_labels(window, reason).empty()) << "the edit takes the reason away";
  click(dialog_labels(window, "Add account").back());
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].account_type, core::AccountType::custom(std::string(120, 'p')));
}

// The card and the backdrop are separate widgets, and a click on the card's empty margin must not
// count as one on the backdrop behind it.
TEST_F(AccountDialogsView, APaddingClickKeepsTheFormOpenAndABackdropClickClosesIt) {
  open_form();
  QWidget* card = card_of("account-form");
  ASSERT_NE(card, nullptr);
  click(card, QPoint(6, 6));  // inside the 24 px padding
  EXPECT_TRUE(s.flows.account_form_request.get_untracked());
  QWidget* backdrop = shown("account-form-backdrop");
  click(backdrop, QPoint(4, 4));
  EXPECT_FALSE(s.flows.account_form_request.get_untracked());
  // The backdrop is hidden and not deleted at closing, which is why the pointer taken earlier can
  // still be asked.
  EXPECT_FALSE(backdrop->isVisible());
}

// The card is 640 wide in a 1000 wide window. At 500 it is 436, which leaves 64 for the margins;
// at 250 the same margins would leave 186, and the card stops at 240 instead.
TEST_F(AccountDialogsView, TheCardFollowsTheWindowWidthAndANewRequestRebuildsTheForm) {
  open_form();
  QWidget* card = card_of("account-form");
  EXPECT_EQ(card->width(), 640);
  for (const auto& [w, expected] : {std::pair{500, 436}, std::pair{250, 240}}) {
    window->resize(w, 820);
    // The modals read this signal for the width, so it is changed together with the real window.
    width.set(w);
    settle();
    EXPECT_EQ(card->width(), expected) << w;
  }
  window->resize(1000, 820);
  width.set(1000);
  settle();
  // A draft is typed so that the rebuild can be seen: the Onboarding request arrives while the
  // form is open, and the name must come back empty.
  QTest::keyClicks(editor("account-form-name"), QStringLiteral("Draft"));
  // The tracking choice belongs to the form opened from the accounts page; the hint checked next
  // belongs to the onboarding one.
  EXPECT_FALSE(shown("tracking-card-snapshot")->isHidden());
  EXPECT_TRUE(dialog_labels(window, QString::fromUtf8(app::accounts::kOnboardingHint.data())).empty());
  open_form(AccountFormRequest::Onboarding);
  EXPECT_EQ(editor("account-form-name")->text(), QString());
  EXPECT_EQ(dialog_labels(window, QString::fromUtf8(app::accounts::kOnboardingHint.data())).size(), 1u);
}

// Choosing a swatch is not a toggle: the second click on teal leaves it chosen. Auto is the way
// back to no colour, which reaches the job as an empty optional and not as a colour name.
TEST_F(AccountDialogsView, ASwatchTwiceKeepsItsColourAndAutoClearsIt) {
  open_form();
  QWidget* teal = shown("account-form-swatch-teal");
  click(teal);
  click(teal);
  QTest::keyClicks(editor("account-form-name"), QStringLiteral("House"));
  // `Key_Enter` is the keypad's key, distinct from `Key_Return`, and has to submit as well.
  QTest::keyClick(editor("account-form-name"), Qt::Key_Enter);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].color, "teal");
  post_refusal("Could not write");  // answered, so the form takes another submit
  click(dialog_labels(window, "Auto")[0]);
  QTest::keyClick(editor("account-form-name"), Qt::Key_Enter);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1].color, std::nullopt);
}

// Opens the tracking dialog over an open form, with an account in Ledger mode that has 3
// transactions. That count appears in the message and blocks the switch to Snapshot.
TEST_F(AccountDialogsView, TheDialogOpensAboveTheFormAndEscapeClosesOnlyTheTopmost) {
  open_form();
  s.flows.tracking_dialog_request.set(state::TrackingDialogRequest{"acct1", "Broker 1", 3, false});
  settle();
  auto* host = toolkit::OverlayHost::find(window);
  ASSERT_NE(host->topmost(), nullptr);
  // The host's topmost layer must be the dialog's backdrop, since that layer is the one Escape
  // closes.
  EXPECT_EQ(host->topmost()->view, shown("tracking-dialog-backdrop"));
  EXPECT_EQ(card_of("tracking-dialog")->width(), 460);
  EXPECT_EQ(dialog_labels(window,
                          "This account has 3 transactions: only an account without any can switch to "
                          "Snapshot. Keep Ledger, or add another account for snapshots.")
                .size(),
            1u);

  // Blocked: Snapshot stays disabled for an account with transactions.
  click(shown("tracking-card-snapshot"));
  // Clicking a disabled card and then the button must leave no trace: no job call, and the dialog
  // still open.
  click(dialog_labels(window, "Change tracking")[0]);
  EXPECT_TRUE(tracked.empty());
  EXPECT_TRUE(s.flows.tracking_dialog_request.get_untracked());

  // The focus is moved into the dialog first, so that the key starts from there and not from the
  // form below.
  shown("tracking-dialog")->setFocus();
  QTest::keyClick(shown("tracking-dialog"), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(s.flows.tracking_dialog_request.get_untracked());
  EXPECT_TRUE(s.flows.account_form_request.get_untracked()) << "the form below stays";
}

// With 0 transactions the switch is allowed. The request's last value, false, says the account is
// in Ledger mode, so Ledger is the current choice and pressing the button at first does nothing.
TEST_F(AccountDialogsView, ChangeTrackingIsDisabledUntilTheOtherModeIsChosenThenCallsTheJobOnce) {
  s.flows.tracking_dialog_request.set(state::TrackingDialogRequest{"manual-1", "Test Roth", 0, false});
  settle();
  EXPECT_EQ(dialog_labels(window, QString::fromUtf8(app::accounts::kTrackingReassurance.data())).size(), 1u);
  click(dialog_labels(window, "Change tracking")[0]);
  EXPECT_TRUE(tracked.empty()) << "the current mode is no change";
  click(shown("tracking-card-snapshot"));
  click(dialog_labels(window, "Change tracking")[0]);
  // Comparing the whole list checks the id, the mode and that there was one call.
  EXPECT_EQ(tracked, (std::vector<std::pair<std::string, bool>>{{"manual-1", true}}));
  // The dialog closes as soon as the job is called, whereas the creation form stays open until it
  // is answered.
  EXPECT_FALSE(s.flows.tracking_dialog_request.get_untracked());
}

// Counts the open dialogs it is asked for and answers each with a cancel.
class CancellingChooser final : public app::platform::FileChooser {
 public:
  // An empty optional is the answer for a cancelled panel.
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<std::filesystem::path> open_panel(const app::platform::FilePanel&) override {
    ++asked;
    return std::nullopt;
  }
  // Atomic, so the test can read the count whichever thread asks for the panel.
  std::atomic<int> asked{0};
};

// A new user on the seeded S portfolio adds a Roth IRA by hand, is told how its transactions
// come in, then switches it to dated positions.
TEST(AccountDialogsEndToEnd, ANewUserAddsARothByHandAndSwitchesItToSnapshot) {
  // Runs the real window and real jobs, so each step waits for a visible result and does not
  // assume it after a fixed number of event passes.
  testing::HarnessOptions options;
  options.seed = testing::Seed::S;
  options.env = {{"SNAPTRADE_CLIENT_ID", std::nullopt}, {"SNAPTRADE_CONSUMER_KEY", std::nullopt}};
  auto chooser = std::make_shared<CancellingChooser>();
  // Replaces the file chooser in the platform the program starts with, so no native dialog can
  // open and block the run. The shared pointer lets the test read the count later.
  options.platform = [chooser](app::startup::Platform& p) { p.file_chooser = chooser; };
  testing::Harness harness(options);
  // A failed ASSERT returns from this lambda and skips the remaining steps; the exit status is
  // still checked after `run`.
  const testing::Ended end = harness.run([&](testing::Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    ASSERT_TRUE(app.click_text("Accounts"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Broker 1") != nullptr; }));
    ASSERT_TRUE(app.click_text("Add manually"));
    // The "IDENTITY" heading serves as the sign that the form is open, and its absence later as
    // the sign that it has closed.
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("IDENTITY") != nullptr; }));
    QWidget* name = app.window().findChild<QWidget*>("account-form-name");
    ASSERT_NE(name, nullptr);
    QLineEdit* name_editor = name->findChild<QLineEdit*>();
    // The focus may arrive after the form is shown, so typing waits for it; keys sent earlier
    // could land elsewhere.
    ASSERT_TRUE(app.wait_until([&] { return QApplication::focusWidget() == name_editor; }))
        << "Name takes the focus";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Test Roth"));
    EXPECT_EQ(name_editor->text(), QStringLiteral("Test Roth"));
    QWidget* type = app.window().findChild<QWidget*>("account-form-type");
    ASSERT_NE(type, nullptr);
    QTest::mouseClick(type, Qt::LeftButton, {}, type->rect().center());
    // Lets the list of types open before its entry is looked for by text.
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.click_text("Roth IRA"));
    ASSERT_NE(app.find_text("Roth IRA"), nullptr) << "the Type select shows the choice";
    QTest::keyClick(name_editor, Qt::Key_Return);
    // Waits for both: the request is cleared when the job has succeeded, and the row appears once
    // the list has been refreshed.
    ASSERT_TRUE(app.wait_until([&] {
      return !app.state().flows.account_form_request.get_untracked() && app.find_text("Test Roth") != nullptr;
    })) << "the form closes and the new row appears";
    EXPECT_EQ(app.find_text("IDENTITY"), nullptr);

    // "Change…" on the new row: the row holding its name.
    QWidget* row = app.find_text("Test Roth")->parentWidget();
    // Climbs from the name label to the nearest ancestor that also contains the "Change…" label,
    // which is taken as the row. Running out of parents ends with null, caught by the assertion
    // below.
    while (row && dialog_labels(row, QString::fromUtf8(app::accounts::kChangeTrackingLabel.data())).empty())
      row = row->parentWidget();
    ASSERT_NE(row, nullptr);
    // The empty ledger says how its transactions come in, with the button that starts it.
    EXPECT_FALSE(dialog_labels(row, QString::fromUtf8(app::accounts::kEmptyLedgerHint.data())).empty());
    const auto imports = dialog_labels(row, QString::fromUtf8(app::accounts::kImportStatementLabel.data()));
    ASSERT_EQ(imports.size(), 1u);
    QTest::mouseClick(imports[0], Qt::LeftButton, {}, imports[0]->rect().center());
    // The chooser cancels, so nothing is imported and the account stays without transactions, as
    // the switch to Snapshot requires.
    EXPECT_TRUE(app.wait_until([&] { return chooser->asked == 1; })) << "Import… asks for the statement";
    auto* change = dialog_labels(row, QString::fromUtf8(app::accounts::kChangeTrackingLabel.data()))[0];
    QTest::mouseClick(change, Qt::LeftButton, {}, change->rect().center());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Tracking for Test Roth") != nullptr; }));
    QWidget* snapshot = app.window().findChild<QWidget*>("tracking-card-snapshot");
    ASSERT_NE(snapshot, nullptr);
    QTest::mouseClick(snapshot, Qt::LeftButton, {}, snapshot->rect().center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.click_text("Change tracking"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Account switched to Snapshot") != nullptr; }))
        << "the toast";
    // The name is looked up again on each poll, because the switch may rebuild the row and leave
    // earlier pointers dangling.
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* r = app.find_text("Test Roth") ? app.find_text("Test Roth")->parentWidget() : nullptr;
      while (r && dialog_labels(r, QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data())).empty()) {
        // An ancestor that also holds "Broker 1" spans more than one account, so an Update
        // positions label found there could belong to another row. The poll gives up for this
        // round and tries again.
        if (!dialog_labels(r, "Broker 1").empty()) return false;  // reached the list
        r = r->parentWidget();
      }
      return r != nullptr;
    })) << "the row offers Update positions";
    EXPECT_TRUE(app.save_png("account-dialogs-seeded-s.png"));
  });
  // Checks the shutdown as well as the steps, and prints the error and status if the run did not
  // end cleanly.
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::ui::accounts
