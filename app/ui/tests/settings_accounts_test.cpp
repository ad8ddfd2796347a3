// The Accounts settings section offscreen over fake window handles: the brokerage lines,
// the table, the inline editor typed into, and the base currency picker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/settings/accounts.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/accounts_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::settings {
namespace {

namespace logic = app::settings;
using logic::AccountDisplayEdit;
using logic::AccountListRow;

// Builds the section over signals the tests set by hand, with callbacks that just record. A test
// may fill `ctx` first, then calls `build` once, acts on the widgets and reads `connects`, `edits`
// or the draft. Nothing behind the callbacks answers, so a test that needs a link to start or a
// write to be refused sets the signal itself.
class SettingsAccountsSection : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // The signals are created in the same scope that later builds the section from them.
    scope.run([&] {
      ctx.draft = logic::create_draft();
      ctx.config = reactive::create_signal(core::config::LayeredConfig{});
      // Both the configuration and the disk layers are default ones, so the picker starts from the
      // default currency, shown as USD.
      ctx.disk_layers = [] { return core::config::LayeredConfig{}; };
      auto& a = ctx.accounts;
      a.linking = reactive::create_signal(false);
      a.link_status = reactive::create_signal(std::optional<std::string>());
      a.link_error = reactive::create_signal(std::optional<std::string>());
      a.rows = reactive::create_signal(std::vector<AccountListRow>{});
      a.account_form_request = reactive::create_signal(std::optional<state::AccountFormRequest>());
      a.positions_request = reactive::create_signal(std::optional<std::string>());
      a.tracking_request = reactive::create_signal(std::optional<state::TrackingDialogRequest>());
    });
    // Counts the click and nothing more; `linking` stays as it is until a test changes it.
    ctx.accounts.on_connect = std::make_shared<const std::function<void()>>([this] { ++connects; });
    ctx.accounts.on_display_edit = std::make_shared<const std::function<void(const AccountDisplayEdit&)>>(
        [this](const AccountDisplayEdit& e) { edits.push_back(e); });
    window = new QWidget;
    window->resize(1000, 900);
  }
  // The window goes first and takes the section with it, so its widgets are gone before the base
  // fixture is torn down.
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Call it once per test: Qt does not let a second layout be set on a widget that already has
  // one. `linking_configured` is a plain flag rather than a signal, so it is written before the
  // section is built.
  void build(bool configured) {
    ctx.accounts.linking_configured = configured;
    QWidget* page = scope.run([&] { return accounts_section(ctx); });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // The stretch takes the spare height, so the section is not pulled to the full 900 pixels.
    layout->addStretch(1);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  // Runs several rounds because handling one event can post another. Deferred deletes are sent
  // explicitly since `processEvents` does not deliver them here; without that, widgets replaced
  // through `deleteLater` would still turn up in the searches below.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Matches the whole text, so "Save" does not find "Saving…". Returning every match lets a test
  // tell a missing label from a doubled one.
  std::vector<toolkit::TextLabel*> shown(const QString& text) const {
    std::vector<toolkit::TextLabel*> out;
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->text() == text && l->isVisibleTo(window)) out.push_back(l);
    return out;
  }
  // Finds by object name and by type: a widget with the right name that is not a `W` is passed
  // over, and null comes back if nothing visible is left.
  template <class W = QWidget>
  W* named(const QString& name) const {
    for (auto* w : window->findChildren<W*>(name))
      if (w->isVisibleTo(window)) return w;
    return nullptr;
  }
  // Settles after the click, so callers can read the result at once. Widgets found before the
  // click may have been replaced by then.
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }

  SettingsContext ctx;
  QWidget* window = nullptr;
  int connects = 0;
  // In the order they were sent, so an index tells a first try from a repeated one.
  std::vector<AccountDisplayEdit> edits;
};

// A row with just the fields these tests need. It stores the key "grey", yet the edits expected
// below have no value in their last field.
AccountListRow row_of(std::string id, std::optional<std::string> display_name) {
  AccountListRow r;
  r.id = std::move(id);
  r.type_label = "Brokerage";
  r.institution = "Alpha Securities";
  r.last_synced = "Never";
  r.display_name = std::move(display_name);
  r.color = "grey";
  return r;
}

// The signals are filled before the build and as if a link were under way, so the missing lines
// can be put down to `configured` being false and not to empty signals.
TEST_F(SettingsAccountsSection, WithoutLinkingOnlyTheHintAndAddManuallyShowWhateverTheSignalsHold) {
  ctx.accounts.linking.set(true);
  ctx.accounts.link_status.set("Waiting for the browser");
  ctx.accounts.link_error.set("Link failed");
  build(false);
  EXPECT_EQ(
      shown(QString::fromUtf8(accounts::kLinkingNotSetUp.data(), accounts::kLinkingNotSetUp.size())).size(),
      1u);
  EXPECT_TRUE(shown("Linking...").empty());
  EXPECT_TRUE(shown("Waiting for the browser").empty());
  EXPECT_TRUE(shown("Link failed").empty());
  EXPECT_EQ(shown("No linked accounts yet.").size(), 1u);
  // The button still works without linking; its click is seen as a request in the signal.
  click(named("settings-accounts-add-manually"));
  EXPECT_EQ(ctx.accounts.account_form_request.get_untracked(), state::AccountFormRequest::NewFromSettings);
}

TEST_F(SettingsAccountsSection, ConnectIsInertWhileLinkingAndTheLinesFollowTheLink) {
  build(true);
  EXPECT_TRUE(
      shown(QString::fromUtf8(accounts::kLinkingNotSetUp.data(), accounts::kLinkingNotSetUp.size())).empty());
  click(named("settings-accounts-connect"));
  EXPECT_EQ(connects, 1);

  // Set by hand, since the recorded connect does not start a link.
  ctx.accounts.linking.set(true);
  settle();
  EXPECT_EQ(shown("Linking...").size(), 1u);
  EXPECT_TRUE(named<toolkit::View>("settings-accounts-connect")->states().disabled);
  // The click lands on a disabled button, so the count stays at the 1 from before.
  click(named("settings-accounts-connect"));
  EXPECT_EQ(connects, 1) << "a click while linking starts nothing";
  ctx.accounts.link_status.set("");
  settle();
  ctx.accounts.link_status.set("Waiting for the browser");
  settle();
  EXPECT_EQ(shown("Waiting for the browser").size(), 1u);
  // The error is set and the link ended before the section settles, so the checks below see the
  // end state of both.
  ctx.accounts.link_error.set("Link failed");
  ctx.accounts.linking.set(false);
  settle();
  EXPECT_TRUE(shown("Waiting for the browser").empty()) << "the status shows only while linking";
  EXPECT_EQ(shown("Link failed").size(), 1u) << "the error stays after the link ends";
  EXPECT_EQ(shown("Connect brokerage").size(), 1u);
}

// Every text of the table whole and inside it: as wide as its one line, or wrapped onto
// lines that fit; and the buttons, of which there are `buttons`, clear of each other.
void expect_whole(QWidget* window, QWidget* table, size_t buttons_expected, const std::string& at_width) {
  // Table and labels are both mapped to window coordinates; their own positions are relative to
  // different parents and could not be compared.
  const QRect inside(table->mapTo(window, QPoint(0, 0)), table->size());
  std::vector<QRect> buttons;
  for (auto* l : table->findChildren<toolkit::TextLabel*>()) {
    if (!l->isVisibleTo(window) || l->text().isEmpty()) continue;
    const QRect at(l->mapTo(window, QPoint(0, 0)), l->size());
    const std::string text = l->text().toStdString() + " at " + at_width;
    EXPECT_TRUE(inside.contains(at)) << text << " leaves the table";
    // A label whose height depends on its width is wrapped, so it must be tall enough for its
    // present width. For the others the width of the single line decides.
    if (l->hasHeightForWidth())
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << text;
    else
      EXPECT_GE(l->width(), l->sizeHint().width()) << text << " is cut";
    // The prefix also takes in names that go on after "change"; the other two names must match
    // exactly.
    if (l->objectName().startsWith(QStringLiteral("settings-account-change")) ||
        l->objectName() == QStringLiteral("settings-account-positions") ||
        l->objectName() == QStringLiteral("settings-account-display-name"))
      buttons.push_back(at);
  }
  // Without the count, a button that had vanished would pass, since there would be nothing left to
  // overlap.
  ASSERT_EQ(buttons.size(), buttons_expected) << at_width;
  // Starting at `i + 1` compares each pair once and no button with itself: five buttons make ten
  // pairs.
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(buttons[i].intersects(buttons[j])) << i << j << " at " << at_width;
}

// Together the rows show five buttons: three on the snapshot account, two on the other. The long
// institution, the nickname and the sync time give the narrow layout text that is hard to fit.
std::vector<AccountListRow> rows_with_the_most_buttons() {
  AccountListRow r = row_of("a", std::nullopt);
  r.institution = "Alpha Securities International";
  r.nickname = "Individual ...1234";
  r.last_synced = "2026-06-30 09:15";
  AccountListRow snapshots = row_of("b", std::string("House and pension"));
  snapshots.tracking = true;
  return {r, snapshots};
}

// As narrow as the section gets beside the settings list (a 720 px window), with the row
// that has the most buttons: every text and button whole inside the table, the badge and
// buttons under the names.
TEST_F(SettingsAccountsSection, ANarrowTableKeepsEveryTextWholeAndMovesTheLastSyncUnderTheName) {
  // Filled before the build, so the table's first layout already has the rows.
  ctx.accounts.rows.set(rows_with_the_most_buttons());
  // The pane does not widen for the section: what does not fit runs past its edge.
  window->setFixedSize(400, 900);
  build(true);
  auto* table = named("settings-accounts-table");
  ASSERT_TRUE(table);
  // The point lies one past the table's last pixel, so a table that ends exactly at the pane's
  // edge passes.
  EXPECT_LE(table->mapTo(window, QPoint(table->width(), 0)).x(), window->width())
      << "the table leaves the pane";
  EXPECT_TRUE(shown("Last synced").empty()) << "no column heading without the column";
  EXPECT_EQ(shown("Last synced 2026-06-30 09:15").size(), 1u);
  expect_whole(window, table, 5, "400");
}

// Through every width the pane takes, the snapshot account's three buttons read whole: the
// buttons beside the names while they fit there, under them once they do not. A table just
// wide enough for the old fixed column cut "Display name" to "Display …".
TEST_F(SettingsAccountsSection, AtEveryWidthEveryButtonReadsWhole) {
  // Starts at the narrow end and widens in steps of 20 from 400 to 1300, 46 widths in all, with
  // the same two rows throughout.
  ctx.accounts.rows.set(rows_with_the_most_buttons());
  window->setFixedSize(400, 900);
  build(true);
  auto* table = named("settings-accounts-table");
  ASSERT_TRUE(table);
  bool wide_seen = false;
  for (int width = 400; width <= 1300; width += 20) {
    window->setFixedSize(width, 900);
    settle();
    // Looked up again after each resize, since a change of layout may replace the table.
    table = named("settings-accounts-table");
    ASSERT_TRUE(table);
    // Remembers whether the column heading was seen at any width. Without it the sweep could pass
    // while staying in the narrow layout throughout.
    wide_seen = wide_seen || !shown("Last synced").empty();
    expect_whole(window, table, 5, std::to_string(width));
  }
  EXPECT_TRUE(wide_seen) << "a wide pane shows the last-synced column";
}

TEST_F(SettingsAccountsSection, DisplayNameTypedAndEnterSendsTheTrimmedNameAndCloses) {
  ctx.accounts.rows.set({row_of("a", "Old"), row_of("b", std::nullopt)});
  build(true);
  EXPECT_EQ(shown("Old").size(), 1u);
  // One button per row, in row order, so index 1 is account "b", which has no display name yet.
  const auto buttons = shown("Display name");
  ASSERT_EQ(buttons.size(), 2u);
  click(buttons[1]);
  // Keeps the last visible line edit, which relies on the open editor being the only one on
  // screen.
  QLineEdit* input = nullptr;
  for (auto* e : window->findChildren<QLineEdit*>())
    if (e->isVisibleTo(window)) input = e;
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(shown("Cancel").size(), 1u);
  input->setFocus();
  QTest::keyClicks(input, QStringLiteral("  Kids fund  "));
  QTest::keyClick(input, Qt::Key_Return);
  settle();
  ASSERT_EQ(edits.size(), 1u);
  // Names "b", the row whose button was clicked, and the typed text without its outer spaces.
  EXPECT_EQ(edits[0], (AccountDisplayEdit{"b", "Kids fund", std::nullopt}))
      << "the unknown stored key is dropped";
  EXPECT_TRUE(shown("Cancel").empty()) << "the editor closed";
  EXPECT_EQ(shown("Display name").size(), 2u);
}

// Another program holds the database past the write's wait while a name is saved: the editor
// stays on the typed name, "Saving…", says once the job is refused why nothing was stored, and
// a second click of Save hands the same text on again; only the stored word closes it.
TEST_F(SettingsAccountsSection, ARefusedNameSaveKeepsTheTypedTextAndSaysWhyWhereItWasTyped) {
  // With this signal in place the test decides when a write has ended. The test above leaves
  // `display_draft` unset, and there the editor closes on Enter without any answer.
  const auto draft =
      scope.run([] { return reactive::create_signal(std::optional<state::AccountDisplayDraft>()); });
  ctx.accounts.display_draft = draft;
  ctx.accounts.rows.set({row_of("a", "Old")});
  build(true);
  click(shown("Display name")[0]);
  QLineEdit* input = nullptr;
  for (auto* e : window->findChildren<QLineEdit*>())
    if (e->isVisibleTo(window)) input = e;
  ASSERT_NE(input, nullptr);
  input->setFocus();
  input->selectAll();
  QTest::keyClicks(input, QStringLiteral("Kids fund"));
  click(named("settings-account-save"));
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(shown(QStringLiteral("Saving\u2026")).size(), 1u) << "open and saying so";
  // The first write is still open, so this click must not send a second edit.
  click(named("settings-account-save"));
  EXPECT_EQ(edits.size(), 1u) << "nothing more while it is written";

  const std::string why =
      "Another program held the database (database is locked), so nothing changed; "
      "try again once it lets go.";
  // Takes the draft the editor published, adds the reason and sets it back, which stands in for a
  // failed write. The typed name stays in the draft untouched.
  auto refused = draft.get_untracked();
  ASSERT_TRUE(refused);
  refused->refusal = why;
  draft.set(refused);  // as the drain hands the job's word on
  settle();
  auto* line = named<toolkit::TextLabel>("settings-account-write-refusal");
  ASSERT_NE(line, nullptr) << "the reason shows under the field";
  EXPECT_EQ(line->text().toStdString(), "The name was not saved. " + why);
  // Searched for anew because the refusal may have rebuilt the editor, and `input` could then
  // point to a deleted widget.
  QLineEdit* kept = nullptr;
  for (auto* e : window->findChildren<QLineEdit*>())
    if (e->isVisibleTo(window)) kept = e;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->text(), QStringLiteral("Kids fund"));
  EXPECT_EQ(shown("Save").size(), 1u) << "Save offered again";
  // Nothing is typed in between, so the second edit shows that the kept text is what gets sent.
  click(named("settings-account-save"));
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[1], (AccountDisplayEdit{"a", "Kids fund", std::nullopt}));
  EXPECT_EQ(named("settings-account-write-refusal"), nullptr) << "the try again takes the old reason away";
  // An empty draft is the sign that the name was stored, and it closes the editor.
  draft.set(std::nullopt);  // stored
  settle();
  EXPECT_TRUE(shown("Cancel").empty()) << "stored: the editor closes";

  // Refused, then the person quits: the quit writes the typed name once more.
  click(shown("Display name")[0]);
  // The earlier editor has closed, so the pointers found in it are not used again.
  QLineEdit* retyped = nullptr;
  for (auto* e : window->findChildren<QLineEdit*>())
    if (e->isVisibleTo(window)) retyped = e;
  ASSERT_NE(retyped, nullptr);
  retyped->setFocus();
  retyped->selectAll();
  QTest::keyClicks(retyped, QStringLiteral("Kids fund"));
  click(named("settings-account-save"));
  ASSERT_EQ(edits.size(), 3u);
  auto again = draft.get_untracked();
  ASSERT_TRUE(again);
  again->refusal = why;
  draft.set(again);
  settle();
  // Runs the work registered for a quit without ending the test's application. The refused draft
  // is still open, so its name goes out again: first save, retry, third save and now the fourth.
  toolkit::run_before_quit();
  ASSERT_EQ(edits.size(), 4u);
  EXPECT_EQ(edits[3], (AccountDisplayEdit{"a", "Kids fund", std::nullopt}));
}

TEST_F(SettingsAccountsSection, TheCurrencyPickerTakesTheFirstNarrowedEntryAndEscapeChangesNothing) {
  build(true);
  auto* trigger = named("settings-base-currency-picker");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(shown(QString::fromUtf8("USD \u00b7 US dollar")).size(), 1u);
  click(trigger);
  // The list opens in the window's overlay host, outside the section, so its search field is found
  // through the topmost overlay.
  auto* host = toolkit::OverlayHost::find(window);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->topmost(), nullptr);
  auto* field = host->topmost()->view->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Search currencies..."));
  QTest::keyClicks(field, QStringLiteral("EUR"));
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  // The choice is read from the draft's edits; nothing is saved in this test.
  EXPECT_EQ(logic::edited_value(ctx.draft.edits, logic::kBaseCurrencyKey), core::config::ConfigValue("EUR"));
  EXPECT_EQ(shown(QString::fromUtf8("EUR \u00b7 Euro")).size(), 1u);

  click(trigger);
  ASSERT_NE(host->topmost(), nullptr);
  field = host->topmost()->view->findChild<QLineEdit*>();
  // JPY is typed so that the list is narrowed to another currency when Escape comes. Had Escape
  // taken the match, the draft would no longer hold EUR.
  QTest::keyClicks(field, QStringLiteral("JPY"));
  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_EQ(logic::edited_value(ctx.draft.edits, logic::kBaseCurrencyKey), core::config::ConfigValue("EUR"));
}

// A section change replaces the page while the currency list is open: the list goes with it.
TEST_F(SettingsAccountsSection, TheOpenCurrencyListGoesWithThePage) {
  build(true);
  click(named("settings-base-currency-picker"));
  auto* host = toolkit::OverlayHost::find(window);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->topmost(), nullptr);
  // Item 0 of the layout is the section; item 1 is the stretch. The page is deleted at once, while
  // its list is still open. The host was found through the window and is read again afterwards, so
  // it has to outlive the page.
  delete window->layout()->itemAt(0)->widget();
  settle();
  EXPECT_EQ(host->topmost(), nullptr);
}

// Keys alone walk the list whatever row the pointer rests on: Down from the field reaches
// the first row and goes on down, Up comes back, Enter takes the row walked to; typing
// narrows the list and starts the walk again, so Enter then takes the first match.
TEST_F(SettingsAccountsSection, TheCurrencyPickersArrowsWalkTheRowsAndEnterTakesTheOneReached) {
  build(true);
  auto* trigger = named("settings-base-currency-picker");
  ASSERT_NE(trigger, nullptr);
  // Sends the key to whatever holds the focus at that moment, because the focus may move between
  // the field and the rows as the walk goes on.
  const auto key = [](Qt::Key k) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, k);
    settle();
  };
  click(trigger);
  auto* host = toolkit::OverlayHost::find(window);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->topmost(), nullptr);
  // The currency in use is USD, so the label for the yen can come only from the open list.
  const std::vector<toolkit::TextLabel*> yen = shown(QString::fromUtf8("JPY \u00b7 Japanese yen"));
  ASSERT_EQ(yen.size(), 1u);
  // Rests the pointer on a row the keys do not end on. If hovering moved the walk, the result
  // would differ from EUR.
  test_support::pointer_move(window, test_support::centre_in_window(yen[0]));
  settle();
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) key(k);
  ASSERT_NE(host->topmost(), nullptr) << "the arrows keep the list open";
  key(Qt::Key_Return);
  EXPECT_EQ(logic::edited_value(ctx.draft.edits, logic::kBaseCurrencyKey), core::config::ConfigValue("EUR"))
      << "USD, EUR, GBP, back to EUR; not the yen under the pointer";

  // The second round walks two rows down before typing, so there is a position that the typing has
  // to discard.
  click(trigger);
  ASSERT_NE(host->topmost(), nullptr);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  // Typed into whatever holds the focus after the walk, without going back to the field first; the
  // letters still have to narrow the list.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("CAD"));
  settle();
  key(Qt::Key_Return);
  EXPECT_EQ(logic::edited_value(ctx.draft.edits, logic::kBaseCurrencyKey), core::config::ConfigValue("CAD"));
}

}  // namespace
}  // namespace vek::app::ui::settings
