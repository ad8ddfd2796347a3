// The import review page in the window frame, offscreen: its modes and header, the body by
// the page's width, the commit button under a double click, the discard dialog's Escape and
// backdrop, a keymap shortcut on and off the page, and the masked cell following the
// hide-amounts flag in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/import_review/commit_bar.h"
#include "app/logic/pages/import_review/file_section.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/pages/import_review/review_cards_view.h"
#include "app/ui/tests/review_page_suite.h"
#include "core/keymap/builtin.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::ui {
namespace {
namespace import_review_page_tests {

using app::components::EventFlow;
using core::import::ImportDecisions;
using core::import::ImportPlan;
using core::import::RowKind;
using state::View;

// Two buys of a stored symbol in a stored account, from a 1.5 KB generic export.
state::StagedImport review_fixture(std::optional<View> return_view = View::Performance) {
  // Each call builds its own statement, so a test may copy and change the plan without touching
  // another test's. The two rows carry references "3" and "4" and fall on 3 and 4 January 2025,
  // with the same account, symbol and amounts.
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  st->source_name = "export.csv";
  // 16 + 44 + 4 characters make the 64 of a SHA-256 in hex. The distinct start and end matter: the
  // header test expects the first eight and last four, "01234567…beef".
  st->file_sha256 = std::string("0123456789abcdef") + std::string(44, '0') + "beef";
  for (int day : {3, 4}) {
    core::StatementRow row;
    row.reference = std::to_string(day);
    row.account = "X1";
    row.symbol = "AAPL";
    row.quantity = core::dec("1");
    row.price = core::dec("10");
    row.amount = core::dec("10");
    row.trade_date = std::chrono::year(2025) / 1 / day;
    row.kind = core::TransactionKind::Buy;
    st->rows.push_back(row);
  }
  ImportPlan plan;
  plan.statement = st;
  // The stored account that the "X1" choice below points at by its id "acc-1"; keep the two ids
  // equal when changing either.
  plan.known_accounts = {{core::AccountId("acc-1"), "Brokerage", "Vek", "brokerage", std::nullopt, 0, false}};
  plan.accounts = {
      {"X1", core::import::AccountChoice::existing(core::AccountId("acc-1")), std::nullopt, 2, 0}};
  plan.securities = {{"AAPL", std::nullopt, std::nullopt,
                      core::import::SecurityChoice::existing(core::SecurityId("sec-aapl")), 2}};
  // The plan goes through build with its own decisions, so what the page reads is derived from the
  // accounts and securities set above. 1536 is the file size in bytes, which the header shows as
  // 1.5 KB (1536 / 1024), and return_view is where the page goes once the import is discarded.
  return state::StagedImport{std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions)),
                             {},
                             std::make_shared<const std::string>("Date\n"),
                             1536,
                             return_view};
}

// What reaches the keymap after the overlays had their turn; Control-Return commits as the
// window's key handler does.
class ReviewKeys final : public toolkit::KeyDispatcher {
 public:
  // Keeps its own copy of the state. The shortcut test changes the view after this is built and
  // expects the dispatcher to see it, so the copy has to share its signals with the original.
  explicit ReviewKeys(state::AppState s) : s_(std::move(s)) {}
  EventFlow dispatch(const keymap::KeyPress& press) override {
    // Recorded before the shortcut is looked at, so seen also holds the presses that are stopped
    // below. An empty seen therefore means an overlay took the key first.
    seen.push_back(press);
    // The alternative is checked before std::get, which throws on a press that holds another kind
    // of key, such as a character.
    if (press.control && std::holds_alternative<keymap::ToolkitKey>(press.key) &&
        std::get<keymap::ToolkitKey>(press.key) == keymap::ToolkitKey::Enter) {
      app::import_review::commit_from_key(s_.nav, s_.flows, *s_.shared);
      return EventFlow::Stop;
    }
    // Everything but Control-Return passes on, so the widgets still get their keys while a test
    // has this dispatcher installed.
    return EventFlow::Continue;
  }
  // The presses in the order they arrived; the Escape test counts them to tell a key the dialog
  // took from one that passed through.
  std::vector<keymap::KeyPress> seen;

 private:
  state::AppState s_;
};

// Replaces the commit with a recorder: a press on the button or the shortcut runs the page's real
// path up to the callback, and the tests then read how often it was called and with which
// decisions. Nothing is written, and nothing ends the run either, so a started commit stays
// running until a test clears commit_running.
class ImportReviewPage : public test_support::ReviewPageSuite {
 protected:
  // A static function with this name hides the base's, so the base set-up has to be called by
  // hand, and before the keymap is installed.
  static void SetUpTestSuite() {
    WidgetSuite::SetUpTestSuite();
    // The built-in default keymap, as start-up loads it.
    auto loaded = data::keymap::load(std::filesystem::path(), {"default"});
    // If the load fails the initial bindings stand in, so the tests that read a key cap still have
    // a keymap to read it from.
    install_keymap(std::make_shared<core::keymap::Keymap>(loaded ? std::move(*loaded)
                                                                 : core::keymap::initial_bindings()));
  }
  // The base set-up comes first because the callback is stored in the state it prepares. The
  // window is shown last, at a size wide enough for the side-by-side body.
  void SetUp() override {
    ReviewPageSuite::SetUp();
    s.shared->callbacks.import.commit_import =
        std::make_shared<const app::import_review::CommitCallback::element_type>(
            [this](const state::StagedImport&, const ImportDecisions& d) {
              ++commits;
              // Copied, so the decisions can still be read after the callback has returned and the
              // page has moved on.
              committed_with = d;
            });
    show_window(QSize(1280, 820));
  }
  // Hides the base's function to give it a default fixture. The qualified call is needed: without
  // it this would call itself.
  void open_review(state::StagedImport staged = review_fixture()) {
    ReviewPageSuite::open_review(std::move(staged));
  }
  // The review of a statement with a new account, its type chosen as Custom… by presses.
  void open_with_custom_type(state::StagedImport staged) {
    // An ASSERT that fails here returns from this helper only, not from the test. Callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE so that they stop too and don't go on to look for a field
    // that never opened.
    open_review(std::move(staged));
    QWidget* type = shown("new-account-type");
    ASSERT_NE(type, nullptr);
    QTest::mouseClick(type, Qt::LeftButton, {}, type->rect().center());
    // The menu has to be laid out before its entry can be found and pressed by its text.
    settle();
    ASSERT_TRUE(click(QStringLiteral("Custom\u2026")));
    settle();
  }

  int commits = 0;
  ImportDecisions committed_with;
};

// With nothing staged and no callback the page has only its message; the button depends on the
// import_statement callback being there.
TEST_F(ImportReviewPage, TheEmptyStateOffersTheImportCommandOnlyWhenThereIsOne) {
  s.nav.current_view.set(View::ImportReview);
  settle();
  ASSERT_NE(find("import-review-empty"), nullptr);
  EXPECT_TRUE(text("No import in review"));
  EXPECT_FALSE(text("Import statement"));
  EXPECT_EQ(find("import-review-commit-bar"), nullptr) << "no header, bar or dialog";

  int imports = 0;
  s.shared->callbacks.statement_file.import_statement =
      std::make_shared<const std::function<void()>>([&] { ++imports; });
  // The callback is a plain field, not a signal, so assigning it tells an open page nothing. Going
  // to Holdings and back has the page made anew with the callback in place.
  s.nav.current_view.set(View::Holdings);
  s.nav.current_view.set(View::ImportReview);
  settle();
  EXPECT_TRUE(click("Import statement"));
  EXPECT_EQ(imports, 1);
  // The shortcut's key cap beside the button.
  const std::string cap = app::components::shortcut_key_cap_text(
      core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::ImportCsv));
  EXPECT_FALSE(cap.empty());
  EXPECT_TRUE(text(QString::fromStdString(cap)));

  // The last import is asked for but there is none: still the empty state.
  s.flows.show_last_import.set(true);
  settle();
  EXPECT_NE(find("import-review-empty"), nullptr);
}

// Goes through one import's whole life: under review with a notice, then committed, shown again
// read-only from its summary, and closed. The same file is used for both halves, so differences in
// the text come from the mode and the summary.
TEST_F(ImportReviewPage, TheReviewHeaderNamesTheFileAndTheLastImportIsReadOnly) {
  open_review();
  ASSERT_NE(find("import-review-page"), nullptr);
  EXPECT_TRUE(text("export.csv · 1.5 KB · Generic CSV"));
  EXPECT_TRUE(text("sha256 01234567…beef"));
  EXPECT_TRUE(text("Cancel"));
  EXPECT_TRUE(text("Commit"));
  // Both rows buy AAPL in the same account, so two transactions make one holding.
  EXPECT_TRUE(text("Commit 2 transactions, 1 holding"));
  s.flows.review_message.set(std::string("The database changed while this import was open"));
  settle();
  EXPECT_TRUE(text("The database changed while this import was open"));
  EXPECT_TRUE(click("Dismiss"));
  EXPECT_FALSE(s.flows.review_message.get_untracked());

  // Committed: the toast's "Open review" shows it read-only.
  state::ImportSummary done;
  // The plan has to be taken before staged_import is cleared below, as it is read from there.
  done.plan = s.flows.staged_import.get_untracked()->plan;
  // Row 1 is the second of the two rows. Leaving it out is the only decision made, which gives "1
  // excluded" and "1 override" further down, while inserted = 1 gives "1 transaction".
  done.decisions.excluded_rows.insert({RowKind::Transaction, 1});
  done.summary.inserted = 1;
  done.file_size = 2048;
  // 5 March 2026 at midnight plus 14 hours and 5 minutes, in local time, so "Committed 14:05"
  // doesn't depend on the time zone of the machine.
  done.committed_at =
      core::LocalDateTime(std::chrono::local_days(std::chrono::year(2026) / 3 / 5).time_since_epoch() +
                          std::chrono::hours(14) + std::chrono::minutes(5));
  s.flows.import_summary.set(done);
  s.flows.staged_import.set(std::nullopt);
  // Set before the review is opened, since the view in force at that moment is the one Close
  // returns to.
  s.nav.current_view.set(View::Holdings);
  window::open_about_or_review(s.nav, s.flows.show_last_import, true);
  s.flows.review_message.set(std::string("a notice"));
  settle();
  ASSERT_NE(find("import-review-last-import"), nullptr);
  EXPECT_TRUE(text("Close"));
  EXPECT_FALSE(text("Commit"));
  EXPECT_FALSE(text("a notice")) << "read-only shows no notice";
  EXPECT_TRUE(text("export.csv · 2.0 KB · Generic CSV"));
  EXPECT_FALSE(text("Commit 1 transaction · 1 excluded")) << "nothing offers to commit it again";
  EXPECT_TRUE(text("1 excluded"));
  EXPECT_TRUE(text("Committed 14:05 · 1 transaction · 1 override"));
  EXPECT_TRUE(click("Close"));
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings) << "back where it was opened";
  // Close also clears the request; left set, it would still ask for the last import the next time
  // the page is opened.
  EXPECT_FALSE(s.flows.show_last_import.get_untracked());
}

// A committed generic file shown again: its column mapping and look-up read as what the
// import ran with. Presses where the live review had its selects and switches open nothing
// and change nothing.
TEST_F(ImportReviewPage, TheLastImportShowsItsMappingAsValuesAndNothingThereIsLive) {
  state::StagedImport staged = review_fixture();
  // The plan holds its statement as const and shared, so a changed header needs a copy of the
  // statement and then a copy of the plan around it.
  auto statement = std::make_shared<core::ParsedStatement>(*staged.plan->statement);
  // Targets pair with the columns by position. "Simbolo" has none, so it is the column that reads
  // "Ignore" in the list checked below.
  statement->header = core::StatementHeader{{"Date", "Action", "Simbolo", "Amount"},
                                            {"date", "action", std::nullopt, "amount"}};
  ImportPlan plan = *staged.plan;
  plan.statement = statement;
  staged.plan = std::make_shared<const ImportPlan>(std::move(plan));
  open_review(staged);
  // Live, the mapping panel offers its selects and switches.
  ASSERT_NE(shown("column-mapping"), nullptr);
  EXPECT_NE(shown("look-up-switch"), nullptr);
  EXPECT_NE(shown("remember-switch"), nullptr);

  state::ImportSummary done;
  done.plan = staged.plan;
  done.summary.inserted = 2;
  done.committed_at =
      core::LocalDateTime(std::chrono::local_days(std::chrono::year(2026) / 3 / 5).time_since_epoch());
  s.flows.import_summary.set(done);
  s.flows.staged_import.set(std::nullopt);
  s.nav.current_view.set(View::Holdings);
  window::open_about_or_review(s.nav, s.flows.show_last_import, true);
  settle();
  ASSERT_NE(find("import-review-last-import"), nullptr);
  QWidget* mapping = shown("column-mapping");
  ASSERT_NE(mapping, nullptr) << "the mapping the import ran with";
  // These controls belong to the live review; the read-only page must not even show them, which is
  // stronger than showing them disabled.
  for (const char* live : {"look-up-switch", "remember-switch", "apply-mapping", "date-format"})
    EXPECT_EQ(shown(live), nullptr) << live;
  EXPECT_TRUE(text(
      QString::fromUtf8(app::import_review::look_up_fact_text(done.plan->decisions.lookup_online).data())));

  std::vector<QWidget*> values;
  // findChildren also returns hidden widgets, so only the visible ones are kept.
  for (auto* w : window->findChildren<QWidget*>("column-target-value"))
    if (w->isVisible()) values.push_back(w);
  // findChildren follows the object tree, not the screen. Sorting by global position puts the
  // values in the order a reader sees, whatever parent each one has.
  std::sort(values.begin(), values.end(), [](QWidget* a, QWidget* b) {
    return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
  });
  std::vector<std::string> read;
  // The cast is unchecked, so the object name "column-target-value" has to stay on text labels
  // only.
  for (QWidget* w : values) read.push_back(static_cast<toolkit::TextLabel*>(w)->text().toStdString());
  // The labels for "date", "action", no target and "amount", in that order; "action" reads as
  // "Kind".
  EXPECT_EQ(read, (std::vector<std::string>{"Date", "Kind", "Ignore", "Amount"}));

  // What is shown outside the page (a select's menu opens there) before and after each press.
  QWidget* page = shown("import-review-last-import");
  ASSERT_NE(page, nullptr);
  // Compares the texts of labels, not widgets, so a menu that opened anywhere else in this window
  // would change the list and fail the check after the press that caused it.
  const auto outside = [&] {
    std::vector<QString> out;
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && !page->isAncestorOf(l)) out.push_back(l->text());
    return out;
  };
  const std::vector<QString> before = outside();
  std::vector<QWidget*> pressed = values;
  pressed.push_back(shown("import-options"));
  for (QWidget* w : pressed) {
    click_widget(w);
    EXPECT_EQ(outside(), before) << "nothing opens";
  }
  // Compares the whole summary, so a press that altered the plan or a decision without showing it
  // would be caught too.
  EXPECT_EQ(s.flows.import_summary.get_untracked(), done) << "the committed import is as it was";
  EXPECT_FALSE(s.flows.staged_import.get_untracked());
  EXPECT_EQ(commits, 0);
  EXPECT_NE(find("import-review-last-import"), nullptr);
}

TEST_F(ImportReviewPage, ADoubleClickOnCommitStartsOneRun) {
  open_review();
  auto* commit = find<toolkit::View>("import-review-commit");
  ASSERT_NE(commit, nullptr);
  // The double click and the further click are sent with no settle between them. The later presses
  // must be turned away by state the first one set at once, not by the button having been redrawn
  // as disabled.
  QTest::mouseDClick(commit, Qt::LeftButton, {}, commit->rect().center());
  QTest::mouseClick(commit, Qt::LeftButton, {}, commit->rect().center());
  settle();
  EXPECT_EQ(commits, 1);
  EXPECT_TRUE(text("Committing…")) << "the button";
  EXPECT_TRUE(commit->states().disabled);

  // A failed run ends the commit; the review stays and can commit again.
  s.flows.commit_running.set(false);
  settle();
  EXPECT_FALSE(commit->states().disabled);
  EXPECT_TRUE(text("Commit"));
}

// The fixture's rows going to a new account the commit creates, as for a reference no stored
// account matches.
state::StagedImport new_account_fixture() {
  state::StagedImport staged = review_fixture();
  // The staged plan is const, so it is copied, changed and built again; building anew lets
  // everything derived from the accounts follow the new choice.
  ImportPlan plan = *staged.plan;
  // With no stored accounts left, the reference X1 can only go to the account created below.
  plan.known_accounts.clear();
  plan.accounts = {
      {"X1", core::import::AccountChoice::create(core::Account::new_imported("X1", core::Currency::USD)),
       std::nullopt, 2, 0}};
  staged.plan = std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions));
  return staged;
}

// A statement account no stored account matches goes to a new one named in its card. A
// name the commit would refuse is said under the field as it is typed, kept as typed, and
// blocks the commit with its reason: the commit used to start and fail whole in a toast.
TEST_F(ImportReviewPage, ANewAccountsNameTheCommitWouldRefuseIsSaidAndBlocksTheCommit) {
  open_review(new_account_fixture());
  auto* name = qobject_cast<components::TextInput*>(shown("new-account-name"));
  ASSERT_NE(name, nullptr);
  auto* commit = find<toolkit::View>("import-review-commit");
  ASSERT_NE(commit, nullptr);
  EXPECT_FALSE(commit->states().disabled) << "the name the card starts with";
  // The line is looked up on each call because it comes and goes with the reason. A missing line
  // gives a null QString, which compares equal to an empty one; that is why the test later checks
  // separately that the line itself is gone.
  const auto refusal = [&]() -> QString {
    auto* line = qobject_cast<toolkit::TextLabel*>(shown("new-account-name-refusal"));
    return line ? line->text() : QString();
  };
  const auto blockers = [&] {
    auto* line = qobject_cast<toolkit::TextLabel*>(shown("commit-blockers"));
    return line ? line->text() : QString();
  };
  EXPECT_EQ(refusal(), QString());

  // Cleared key by key: the name's last letter goes as a person deletes it.
  QTest::mouseClick(name->editor(), Qt::LeftButton, {}, name->editor()->rect().center());
  // End puts the cursor after the text wherever the click landed, so the two Backspaces remove the
  // two characters of "X1".
  QTest::keyClick(name->editor(), Qt::Key_End);
  QTest::keyClick(name->editor(), Qt::Key_Backspace);
  QTest::keyClick(name->editor(), Qt::Key_Backspace);
  // Spaces alone leave the field filled but the name still blank, which must be refused like an
  // empty one.
  QTest::keyClicks(name->editor(), QStringLiteral("   "));
  settle();
  EXPECT_EQ(name->editor()->text(), QStringLiteral("   ")) << "the typed text stays";
  EXPECT_EQ(refusal(), QStringLiteral("Give the account a name to commit it"));
  // The reason names the account by its reference in the statement, as the new account has no
  // usable name to show.
  EXPECT_EQ(blockers(), QStringLiteral("The new account for X1 needs a name"));
  EXPECT_TRUE(commit->states().disabled);
  QTest::mouseClick(commit, Qt::LeftButton, {}, commit->rect().center());
  settle();
  EXPECT_EQ(commits, 0) << "nothing committed for an account the commit would refuse";
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::ImportReview);

  // Typed after the three spaces, so the field holds "   Joint". The commit gets "Joint", which
  // shows that the outer spaces are dropped from the decision and not from the field.
  QTest::keyClicks(name->editor(), QStringLiteral("Joint"));
  settle();
  EXPECT_EQ(refusal(), QString());
  EXPECT_FALSE(shown("new-account-name-refusal")) << "no room kept for a reason that is gone";
  EXPECT_FALSE(commit->states().disabled);
  QTest::mouseClick(commit, Qt::LeftButton, {}, commit->rect().center());
  settle();
  ASSERT_EQ(commits, 1);
  // The draft is a pointer into committed_with, null if the choice is not a new account, hence the
  // check before it is read.
  const auto* draft = committed_with.account_overrides.at("X1").as<core::import::AccountChoice::New>();
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->account.name, "Joint");
}

// "Custom…" with no type name typed creates an account of type Other, as the accounts page's
// form does (the review made it Brokerage): the card says so under the field until a name
// is typed.
TEST_F(ImportReviewPage, ACustomTypeWithoutANameSaysTheAccountsTypeIsOther) {
  ASSERT_NO_FATAL_FAILURE(open_with_custom_type(new_account_fixture()));
  const auto note = [&]() -> QString {
    auto* line = qobject_cast<toolkit::TextLabel*>(shown("new-account-custom-type-note"));
    return line ? line->text() : QString();
  };
  EXPECT_EQ(note(), QStringLiteral("Without a type name the account's type is Other"));
  {
    // Kept in a named local because draft points into it. The type is already Other in the
    // decisions before anything is typed, so the note describes what a commit would create.
    const ImportDecisions decided = s.flows.decisions.get_untracked();
    const auto* draft = decided.account_overrides.at("X1").as<core::import::AccountChoice::New>();
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->account.account_type, core::AccountType::custom("Other"));
  }
  auto* custom = qobject_cast<components::TextInput*>(shown("new-account-custom-type"));
  ASSERT_NE(custom, nullptr);
  QTest::mouseClick(custom->editor(), Qt::LeftButton, {}, custom->editor()->rect().center());
  // The spaces around the word are left out of the stored type, which is compared with plain
  // "Trust" below.
  QTest::keyClicks(custom->editor(), QStringLiteral(" Trust "));
  settle();
  EXPECT_EQ(note(), QString());
  const ImportDecisions decided = s.flows.decisions.get_untracked();
  const auto* draft = decided.account_overrides.at("X1").as<core::import::AccountChoice::New>();
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->account.account_type, core::AccountType::custom("Trust"));
}

// A custom type name the new account form would refuse is refused here too, under its field
// as it is typed, and blocks the commit with its reason; the typed text stays.
TEST_F(ImportReviewPage, ACustomTypeNameTheRuleRefusesIsSaidAndBlocksTheCommit) {
  ASSERT_NO_FATAL_FAILURE(open_with_custom_type(new_account_fixture()));
  auto* custom = qobject_cast<components::TextInput*>(shown("new-account-custom-type"));
  ASSERT_NE(custom, nullptr);
  auto* commit = find<toolkit::View>("import-review-commit");
  ASSERT_NE(commit, nullptr);
  const auto line = [&](const char* name) -> QString {
    auto* l = qobject_cast<toolkit::TextLabel*>(shown(name));
    return l ? l->text() : QString();
  };
  // One more than the 120 characters allowed, so the single Backspace later lands exactly on the
  // limit.
  const QString long_name(121, QLatin1Char('t'));
  QTest::mouseClick(custom->editor(), Qt::LeftButton, {}, custom->editor()->rect().center());
  QTest::keyClicks(custom->editor(), long_name);
  settle();
  EXPECT_EQ(custom->editor()->text(), long_name) << "the typed text stays";
  EXPECT_EQ(line("new-account-custom-type-refusal"),
            QStringLiteral("Type name is longer than 120 characters"));
  EXPECT_EQ(line("commit-blockers"),
            QStringLiteral("The new account for X1: type name is longer than 120 characters"));
  EXPECT_TRUE(commit->states().disabled);
  QTest::mouseClick(commit, Qt::LeftButton, {}, commit->rect().center());
  settle();
  EXPECT_EQ(commits, 0) << "nothing committed for an account the commit would refuse";

  // Leaves 120 characters, the longest name accepted. The refusal goes, the button is live again,
  // and the commit must carry all 120 uncut.
  QTest::keyClick(custom->editor(), Qt::Key_Backspace);
  settle();
  EXPECT_FALSE(shown("new-account-custom-type-refusal")) << "no room kept for a reason that is gone";
  EXPECT_FALSE(commit->states().disabled);
  QTest::mouseClick(commit, Qt::LeftButton, {}, commit->rect().center());
  settle();
  ASSERT_EQ(commits, 1);
  const auto* draft = committed_with.account_overrides.at("X1").as<core::import::AccountChoice::New>();
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->account.account_type, core::AccountType::custom(std::string(120, 't')));
}

// A date format typed that reads no date is said under the field as it is typed, and Apply
// waits for one that does: the reader passed such a format over for its fixed month-first
// ones, so a day-first file was read with its days and months swapped.
TEST_F(ImportReviewPage, ADateFormatThatReadsNoDateIsSaidAndApplyWaits) {
  std::vector<state::ColumnMapRequest> sent;
  // Collects the requests instead of reading the file again, so the test can tell a press that was
  // held back from one that went through.
  s.shared->callbacks.import.apply_column_map =
      std::make_shared<const std::function<void(const state::ColumnMapRequest&)>>(
          [&](const state::ColumnMapRequest& r) { sent.push_back(r); });
  state::StagedImport staged = review_fixture();
  auto statement = std::make_shared<core::ParsedStatement>(*staged.plan->statement);
  // The review needs a header for the mapping panel to show its date format field and Apply
  // button; the plain fixture has none.
  statement->header =
      core::StatementHeader{{"Date", "Action", "Symbol", "Amount"}, {"date", "action", "symbol", "amount"}};
  ImportPlan plan = *staged.plan;
  plan.statement = statement;
  staged.plan = std::make_shared<const ImportPlan>(std::move(plan));
  open_review(std::move(staged));
  auto* format = qobject_cast<components::TextInput*>(shown("date-format"));
  ASSERT_NE(format, nullptr);
  QWidget* apply = shown("apply-mapping");
  ASSERT_NE(apply, nullptr);
  const auto refusal = [&]() -> QString {
    auto* line = qobject_cast<toolkit::TextLabel*>(shown("date-format-refusal"));
    return line ? line->text() : QString();
  };
  // Selects everything and deletes it before typing, so the new format replaces the old one. Real
  // key events are used so that the field's own handling of typed text runs.
  const auto retype = [&](const QString& text) {
    QTest::mouseClick(format->editor(), Qt::LeftButton, {}, format->editor()->rect().center());
    QTest::keyClick(format->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(format->editor(), Qt::Key_Backspace);
    QTest::keyClicks(format->editor(), text);
    settle();
  };
  // Without percent signs none of this is a date field, so year, month and day are all missing.
  retype(QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(format->editor()->text(), QStringLiteral("dd/mm/yyyy")) << "the typed text stays";
  EXPECT_EQ(refusal(), QStringLiteral("A date format needs a year (%Y or %y), a month (%m, %b or %B) and a "
                                      "day (%d), as in %d/%m/%Y"));
  QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
  settle();
  EXPECT_TRUE(sent.empty()) << "nothing re-read with a format that reads no date";

  retype(QStringLiteral("%d/%m/%Y"));
  EXPECT_EQ(refusal(), QString());
  QTest::mouseClick(apply, Qt::LeftButton, {}, apply->rect().center());
  settle();
  // Exactly one request also shows that the refused press wasn't held and sent later. The ASSERTs
  // come before the reads of the first element and its optional map.
  ASSERT_EQ(sent.size(), 1U);
  ASSERT_TRUE(sent[0].column_map);
  EXPECT_EQ(sent[0].column_map->date_format, "%d/%m/%Y");
}

TEST_F(ImportReviewPage, TheCommitShortcutWorksOnTheReviewPageOnly) {
  auto keys = std::make_shared<ReviewKeys>(s);
  toolkit::EventRouter router(keys);
  // The import is staged directly rather than through open_review, which would go to the review
  // page. That leaves an import ready to commit while Holdings is shown, so the view is the only
  // difference between the two halves.
  s.flows.staged_import.set(review_fixture());
  s.nav.current_view.set(View::Holdings);
  settle();
  window->setFocus();
  QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(commits, 0);
  s.nav.current_view.set(View::ImportReview);
  settle();
  // Two presses without a settle between them: like the double click, the second must find the
  // commit already running.
  QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(commits, 1);
}

TEST_F(ImportReviewPage, EscapeClosesTheDiscardDialogOnlyAndABackdropClickClosesIt) {
  auto keys = std::make_shared<ReviewKeys>(s);
  toolkit::EventRouter router(keys);
  open_review();
  // One excluded row stands for the user's edits. Its count is read again after keeping the review
  // and after leaving the page, to show that neither loses it.
  s.flows.decisions.set([] {
    ImportDecisions d;
    d.excluded_rows.insert({RowKind::Transaction, 0});
    return d;
  }());
  EXPECT_TRUE(click("Cancel"));
  ASSERT_NE(find("discard-dialog"), nullptr);
  EXPECT_TRUE(text("Discard this import?"));

  window->setFocus();
  QTest::keyClick(window, Qt::Key_Escape);
  settle();
  EXPECT_TRUE(keys->seen.empty()) << "the dialog took the first Escape";
  EXPECT_FALSE(text("Discard this import?"));
  QTest::keyClick(window, Qt::Key_Escape);
  settle();
  EXPECT_EQ(keys->seen.size(), 1u) << "with the dialog closed Escape passes on";
  // The Escape that passed on reached the recorder, and the import is still staged: Escape closes
  // the dialog but doesn't cancel the review.
  EXPECT_TRUE(s.flows.staged_import.get_untracked());

  EXPECT_TRUE(click("Cancel"));
  auto* backdrop = find("discard-dialog-backdrop");
  ASSERT_NE(backdrop, nullptr);
  // Near the backdrop's corner, to land outside the dialog itself.
  QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(10, 10));
  settle();
  EXPECT_FALSE(text("Discard this import?"));

  // Keep reviewing keeps every edit; leaving and coming back shows the dialog closed.
  EXPECT_TRUE(click("Cancel"));
  EXPECT_TRUE(click("Keep reviewing"));
  EXPECT_FALSE(text("Discard this import?"));
  EXPECT_EQ(s.flows.decisions.get_untracked().excluded_rows.size(), 1u);
  EXPECT_TRUE(click("Cancel"));
  // Leaves the page with the dialog still open, so the check after coming back shows that its open
  // state isn't carried over.
  s.nav.current_view.set(View::Holdings);
  s.nav.current_view.set(View::ImportReview);
  settle();
  EXPECT_FALSE(text("Discard this import?"));
  EXPECT_EQ(s.flows.decisions.get_untracked().excluded_rows.size(), 1u);

  EXPECT_TRUE(click("Cancel"));
  EXPECT_TRUE(click("Discard import"));
  EXPECT_FALSE(s.flows.staged_import.get_untracked());
  // The return view the fixture staged by default, not Holdings, which the test visited last.
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Performance);
}

TEST_F(ImportReviewPage, TheBodyIsOneColumnUnder860AndItsPaneWidensFrom1240) {
  open_review();
  auto* host = find("import-review");
  ASSERT_NE(host, nullptr);
  // The body goes by the page's width, not the window's. Adding this difference back in each step
  // gives the page the wanted width: for 860 the window is made 860 + beside wide.
  const int beside = window->width() - host->width();  // what the sidebar takes
  struct Step {
    int page_width;
    const char* body;
    int pane;
  };
  // Each threshold is tested at its edge: 859 is the last single column, 860 the first side by
  // side with a pane of 280, and 1240 the first with 320. A pane of 0 means there is none to
  // measure.
  for (const Step& step : std::vector<Step>{
           {859, "single-column", 0}, {860, "side-by-side", 280}, {1240, "side-by-side", 320}}) {
    window->resize(step.page_width + beside, 820);
    settle();
    // Stops the test if the window didn't take the size, as the checks after it would then be
    // about another width.
    ASSERT_EQ(host->width(), step.page_width);
    EXPECT_NE(shown(step.body), nullptr) << step.page_width;
    if (step.pane != 0) {
      EXPECT_EQ(shown("left-pane")->width(), step.pane) << step.page_width;
    }
  }
}

TEST_F(ImportReviewPage, TheMaskedCellFollowsHideAmountsWithoutARebuild) {
  auto* holder = new QWidget(window);
  // The cell is made inside the scope, as one that follows a signal. QPointer turns null when the
  // widget is deleted, so the same pointer still being set after the flag changes shows that the
  // cell was updated and not replaced.
  QPointer<toolkit::TextLabel> cell = scope.run([&] {
    return import_review::masked_cell("-1,234.56", {false, 90, true, false},
                                      app::theme::color(core::theme::ThemeToken::TextPrimary));
  });
  cell->setParent(holder);
  EXPECT_EQ(cell->text(), "-1,234.56");
  hidden.set(true);
  ASSERT_TRUE(cell);
  // Five bullets for a nine-character amount: the mask gives away neither its length nor its sign.
  // There is no settle before the check, so the text has to change as the flag is set.
  EXPECT_EQ(cell->text(), QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022"));
  hidden.set(false);
  EXPECT_EQ(cell->text(), "-1,234.56");
}

TEST_F(ImportReviewPage, AFieldLineWrapsALongValueAndKeepsItsLabelColumn) {
  // A holder 200 pixels wide stands in for the narrow pane, leaving a value little room beside its
  // label.
  auto* holder = new toolkit::View(toolkit::Axis::Column, window);
  holder->set_layer(0, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(200);
    return st;
  }());
  toolkit::View* line = nullptr;
  toolkit::View* currency = nullptr;
  toolkit::View* empty_card = nullptr;
  const QString fact = QStringLiteral("USD (base currency; the file names none)");
  scope.run([&] {
    line = import_review::field_row("Rows", std::string(120, 'x'));
    holder->add(line);
    currency = import_review::field_row("Currency", fact.toStdString());
    holder->add(currency);
    holder->add(import_review::field_row("Currency", ""));
    empty_card = import_review::review_card(new toolkit::View);
    holder->add(empty_card);
  });
  holder->setGeometry(0, 0, 200, 400);
  holder->show();
  settle();
  // Direct children only, so the two labels found are the row's own, the field's label first and
  // its value second.
  const auto labels = line->findChildren<toolkit::TextLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels[0]->width(), 76);
  EXPECT_LE(labels[1]->geometry().right(), line->width()) << "the value gives way, not the label";
  // 120 letters with no space have nowhere to wrap between words, so the value must accept less
  // than the width it asks for while the label keeps its 76.
  EXPECT_LT(labels[1]->width(), labels[1]->sizeHint().width());
  // A fact wider than the rail is read whole on more lines, never with an ellipsis.
  const auto facts = currency->findChildren<toolkit::TextLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(facts.size(), 2);
  EXPECT_FALSE(facts[1]->is_cut());
  // simplified() turns the line breaks back into single spaces, so the text can be compared with
  // the whole fact. The next check makes sure there was a break at all.
  EXPECT_EQ(facts[1]->shown_text().simplified(), fact);
  EXPECT_TRUE(facts[1]->shown_text().contains(QLatin1Char('\n')));
  EXPECT_GE(currency->height(), 2 * facts[0]->height()) << "the row grows with its lines";
  EXPECT_EQ(facts[0]->y(), facts[1]->y()) << "the label stands at the first line";
  // A card around nothing still shows its border and its 12 inside.
  EXPECT_GE(empty_card->height(), 24);
  EXPECT_EQ(empty_card->effective_style().border_top.width, 1.0);
  EXPECT_EQ(empty_card->effective_style().radius, 8.0);
}

}  // namespace import_review_page_tests
}  // namespace
}  // namespace vek::app::ui
