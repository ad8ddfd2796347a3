// The review rail in the real window on the seeded M portfolio, as a new user meets it: a
// statement account that matches nothing opens its card with the form, which names the
// account the commit creates; a matched one shows how it was matched; and the row menu's
// dialogs map an unknown symbol to a held security and send a reference's rows to a stored
// account.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/review_row_probe.h"
#include "app/ui/tests/window_doubles.h"
#include "app/ui/window/main_window.h"
#include "core/money_fmt.h"
#include "data/net/environment.h"
#include "data/repo/accounts.h"
#include "data/tests/fake_http_server.h"
#include "test_data_dir.h"

namespace vek::app::testing {
namespace {
namespace review_rail_import_tests {

namespace fs = std::filesystem;

// The ".." steps are folded as text, without looking at the disk. The path has to end in the
// folder name with no separator after it, because the last test takes parent_path() of it to reach
// the "ofx" folder beside "csv".
const fs::path kImportFiles =
    (fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" / "data" / "import" / "csv")
        .lexically_normal();

// The path travels as a shared pointer because three of the tests fill it in while the app is
// running, when its data folder is known. They build the harness with an empty path and must set
// it before calling stage().
HarnessOptions options(std::shared_ptr<fs::path> file) {
  HarnessOptions o;
  o.seed = Seed::M;
  o.user_toml = "[notifications]\nimport = false\n";
  // The outer closure holds the market object, so it lives as long as this callback does. The
  // inner one copies just the port number and does not extend that life.
  o.platform = [file, market = ui::test_support::answering_market()](startup::Platform& p) {
    p.file_chooser = std::make_shared<ui::test_support::OneFileChooser>(file);
    p.run_background = false;
    p.net_environment = [port = market->port()] { return loopback_services(port); };
  };
  return o;
}

// One pass handles the events waiting now, and handling them can post more, such as a layout
// followed by a paint, hence several passes. It returns at once when the queue is empty, so a
// result that arrives later needs wait_until instead.
void settle() {
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

// findChildren also returns hidden widgets, so a replaced widget that still carries the name is
// passed over. The result is null when nothing of that name is visible, and callers have to test
// for it.
QWidget* shown(Running& app, const QString& name) {
  for (auto* w : app.window().findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

void click(QWidget* w) {
  // A failed ASSERT returns from this helper alone: the failure is recorded, but the calling test
  // goes on with its next line.
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  settle();
}

// Runs the import command and waits for the review of what it staged: a staged import
// other than the one shown before.
void stage(Running& app) {
  const auto& command = app.state().shared->callbacks.statement_file.import_statement;
  ASSERT_TRUE(command);
  // This copy keeps the earlier plan alive during the wait. Since the new import is told from the
  // old one by the plan's address, the old address must not become free for a new plan to reuse.
  const auto before = app.state().flows.staged_import.get_untracked();
  // With nothing staged before, this is null, and the first staged plan counts as new.
  const auto* shown_before = before ? before->plan.get() : nullptr;
  // Wide enough for the rail beside the rows.
  app.window().resize(1280, 820);
  (*command)();
  // Three things have to be true together: a different plan is staged, the review plan exists, and
  // the page has drawn its heading. When a second file is staged, the last two may already hold
  // for the first one, so the address comparison is what tells them apart.
  ASSERT_TRUE(app.wait_until([&] {
    const auto now = app.state().flows.staged_import.get_untracked();
    return now && now->plan.get() != shown_before &&
           app.state().flows.review_plan.get_untracked() != nullptr && app.find_text("ACCOUNTS") != nullptr;
  })) << "the file is read, planned and staged";
  settle();
}

// The account card whose reference reads `key`.
QWidget* card_of(Running& app, const std::string& key) {
  // A card is recognised by a label whose whole text equals the key, so a label that merely
  // contains the key, such as a title built around it, does not count.
  for (auto* card : app.window().findChildren<QWidget*>(QStringLiteral("account-card"))) {
    if (!card->isVisible()) continue;
    for (auto* l : card->findChildren<ui::toolkit::TextLabel*>())
      if (l->text() == QString::fromStdString(key)) return card;
  }
  return nullptr;
}

// The stored account is written before the app runs, so that planning finds it and matches one of
// the file's two references. The other reference is then named, typed and coloured through its
// form, and the database is read back after the run.
TEST(ReviewRailImport, AnUnmatchedReferenceIsNamedInItsFormAndCreatedByTheCommit) {
  auto file = std::make_shared<fs::path>(kImportFiles / "schwab-history-two-accounts.csv");
  Harness harness(options(file));
  // The user's account whose number the file's first account ends in.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    core::Account account;
    account.id = core::AccountId("schwab-individual");
    account.institution = "Schwab";
    account.display_name = "Individual";
    account.account_number = "234";
    account.source = "manual";
    account.created_at = std::chrono::sys_days(std::chrono::year(2021) / 1 / 4);
    auto written = repo.with_transaction(
        [&](data::sql::Connection& tx) { return data::repo::insert_account(repo, tx, account); });
    ASSERT_TRUE(written.ok()) << written.error().fmt();
  }));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    stage(app);
    const auto plan = app.state().flows.review_plan.get_untracked();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->accounts.size(), 2U);
    std::optional<std::string> matched;
    std::optional<std::string> fresh;
    // The conditional picks which optional receives the key: an account with a match reason goes
    // to `matched`, one without to `fresh`. If both accounts were of the same kind, the second
    // would overwrite the first and leave the other optional empty, so the next check needs
    // exactly one of each.
    for (const core::import::PlannedAccount& a : plan->accounts) (a.match_reason ? matched : fresh) = a.key;
    ASSERT_TRUE(matched && fresh) << "one reference is matched, the other is new";

    QWidget* known = card_of(app, *matched);
    ASSERT_NE(known, nullptr);
    // Just the opening words are compared, so the test does not depend on which kind of match the
    // planner reports.
    bool says_how = false;
    for (auto* l : known->findChildren<ui::toolkit::TextLabel*>())
      says_how = says_how || l->text().contains(QStringLiteral("(matched by "));
    EXPECT_TRUE(says_how);
    // Visibility is not considered here: a matched card must not have the form at all, not even a
    // hidden one.
    EXPECT_EQ(known->findChild<QWidget*>(QStringLiteral("new-account-form")), nullptr);

    QWidget* card = card_of(app, *fresh);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->findChild<QWidget*>(QStringLiteral("new-account-form")), nullptr);
    auto* name = card->findChild<ui::components::TextInput*>(QStringLiteral("new-account-name"));
    ASSERT_NE(name, nullptr);
    // The field may already hold a name. With all of it selected, the first key typed replaces it
    // instead of adding to it.
    name->editor()->setFocus();
    name->editor()->selectAll();
    QTest::keyClicks(name->editor(), QStringLiteral("Joint brokerage"));
    settle();
    click(card->findChild<QWidget*>(QStringLiteral("new-account-type")));
    ASSERT_TRUE(app.click_text("Roth IRA"));
    settle();
    click(card->findChild<QWidget*>(QStringLiteral("new-account-swatch-purple")));

    const auto& overrides = app.state().flows.decisions.get_untracked().account_overrides;
    // The entry is there because the form was edited. The rail page test checks the other half,
    // that building a card writes no override.
    ASSERT_TRUE(overrides.contains(*fresh));
    const auto* draft = overrides.at(*fresh).as<core::import::AccountChoice::New>();
    // An override can also point to a stored account. as<New>() then yields null, which has to be
    // ruled out before the draft is read.
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->account.name, "Joint brokerage");
    EXPECT_EQ(draft->account.account_type, core::AccountType(core::AccountType::RothIra));
    EXPECT_EQ(draft->account.color, std::optional<std::string>("purple"));

    // Rows the plan cannot place are left out, so the commit can run.
    const auto now = app.state().flows.review_plan.get_untracked();
    // The rows are walked in a plan taken beforehand and excluded in a single update, so the loop
    // does not depend on a plan that is worked out again from the decisions. A row is identified
    // by its kind together with its index.
    app.state().flows.decisions.update([&](core::import::ImportDecisions& d) {
      for (const core::import::PlanRow& r : now->rows)
        if (r.status.kind == core::import::RowStatus::NeedsSymbol ||
            r.status.kind == core::import::RowStatus::NeedsAccount)
          d.excluded_rows.insert({r.kind, r.index});
    });
    settle();
    ASSERT_TRUE(app.click_text("Commit"));
    // Leaving the review page is taken as the sign that the commit went through, so the run must
    // not end before it.
    ASSERT_TRUE(app.wait_until(
        [&] { return app.state().nav.current_view.get_untracked() != state::View::ImportReview; }));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  // This runs after the app has ended, so it checks what was stored and not what the window's
  // state still held.
  EXPECT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto accounts = data::repo::list_accounts(repo);
    ASSERT_TRUE(accounts.ok());
    // The account is found by type and colour together, the two values chosen in the form. The
    // name is left out of the search so that a wrong name fails in its own check below.
    const auto it = std::find_if(accounts->begin(), accounts->end(), [](const core::Account& a) {
      return a.account_type == core::AccountType(core::AccountType::RothIra) &&
             a.color == std::optional<std::string>("purple");
    });
    ASSERT_NE(it, accounts->end());
    // The typed name may be stored in either field; the test accepts both.
    EXPECT_TRUE(it->display_name == std::optional<std::string>("Joint brokerage") ||
                it->nickname == std::optional<std::string>("Joint brokerage"));
  }));
}

// Both dialogs are used on the same two rows, one after the other, so the test also shows that
// assigning an account leaves the earlier symbol mapping in place.
TEST(ReviewRailImport, TheRowMenusDialogsMapASymbolAndAssignAnAccount) {
  auto file = std::make_shared<fs::path>();
  Harness harness(options(file));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const auto held = app.state().portfolio.holding_rows.get_untracked();
    // The first holding supplies the ticker to search for and the id to expect, so an empty list
    // has to stop the test here.
    ASSERT_FALSE(held.empty());
    *file = *app.context().data_dir / "unknown-symbol.csv";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // whole file is on disk before the import reads it. The amounts agree with the rows, 10 at
    // 4.00 being 40.00 paid out and 5 at 4.00 being 20.00.
    std::ofstream(*file, std::ios::binary) << "Date,Account,Action,Symbol,Quantity,Price,Amount\n"
                                              "2025-02-03,Z-900,Buy,XYZ,10,4.00,-40.00\n"
                                              "2025-02-04,Z-900,Buy,XYZ,5,4.00,-20.00\n";
    stage(app);

    // "Map XYZ…" from a row's menu, a held ticker typed, then its row.
    QWidget* row = nullptr;
    // The last visible row wins. Either one serves, since both carry XYZ and Z-900.
    for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("table-row")))
      if (w->isVisible()) row = w;
    ASSERT_NE(row, nullptr);
    // QTest sends plain mouse events to the widget and no context menu event, so the menu has to
    // open from the press or the release.
    QTest::mousePress(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
    QTest::mouseRelease(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
    settle();
    ASSERT_TRUE(app.click_text(QString::fromUtf8("Map XYZ\u2026")));
    ASSERT_TRUE(
        app.wait_until([&] { return shown(app, QStringLiteral("stored-security-dialog")) != nullptr; }));
    const std::string ticker = held.front().ticker;
    auto* search =
        qobject_cast<ui::components::TextInput*>(shown(app, QStringLiteral("stored-security-search")));
    // The cast gives null both when no such widget is visible and when it is of another type, so
    // this one check covers both.
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search->editor(), QString::fromStdString(ticker));
    settle();
    ASSERT_TRUE(app.click_text(QString::fromStdString(ticker)));
    settle();
    // An empty target means that the pick also closed the dialog.
    EXPECT_FALSE(app.state().flows.map_target.get_untracked());
    const auto& securities = app.state().flows.decisions.get_untracked().security_overrides;
    // The override is filed under the symbol as the statement writes it, and its value is the id
    // of the security, not its ticker.
    ASSERT_TRUE(securities.contains("XYZ"));
    EXPECT_EQ(securities.at("XYZ"),
              core::import::SecurityChoice::existing(core::SecurityId(held.front().security_id)));

    // "Assign account…" → a stored account: every row of the reference resolves to it.
    QTest::mousePress(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
    QTest::mouseRelease(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
    settle();
    ASSERT_TRUE(app.click_text(QString::fromUtf8("Assign account\u2026")));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Where does Z-900 belong?") != nullptr; }));
    const auto plan = app.state().flows.review_plan.get_untracked();
    ASSERT_FALSE(plan->known_accounts.empty());
    // The target is clicked by its label, which is what the dialog shows, and compared by its id,
    // which is what the choice holds.
    const core::import::KnownAccount target = plan->known_accounts.front();
    ASSERT_TRUE(app.click_text(QString::fromStdString(target.label)));
    settle();
    EXPECT_FALSE(app.state().flows.assign_target.get_untracked());
    // The wait is on the plan and not on the decision: the assignment must have gone through
    // planning before the row statuses below mean anything.
    ASSERT_TRUE(app.wait_until([&] {
      const auto p = app.state().flows.review_plan.get_untracked();
      return p && p->account_choice("Z-900") == core::import::AccountChoice::existing(target.id);
    }));
    const auto after = app.state().flows.review_plan.get_untracked();
    // The assignment clears NeedsAccount. NeedsSymbol stays away only while the mapping of XYZ
    // made earlier still counts.
    for (const core::import::PlanRow& r : after->rows) {
      EXPECT_NE(r.status.kind, core::import::RowStatus::NeedsAccount);
      EXPECT_NE(r.status.kind, core::import::RowStatus::NeedsSymbol);
    }
    QWidget* card = card_of(app, "Z-900");
    ASSERT_NE(card, nullptr);
    const auto forms = card->findChildren<QWidget*>(QStringLiteral("new-account-form"));
    // A replaced form can linger hidden until it is deleted, so visibility is what counts. With no
    // form left at all, none_of is true as well.
    EXPECT_TRUE(std::none_of(forms.begin(), forms.end(), [](QWidget* w) { return w->isVisible(); }))
        << "the card follows the assignment";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// The shown row whose symbol cell reads `symbol`.
QWidget* row_reading(Running& app, const QString& symbol) {
  // The symbol cell must match in full. Once a row is mapped its cell reads differently, so
  // looking for the bare ticker no longer finds it.
  for (auto* row : app.window().findChildren<QWidget*>(QStringLiteral("table-row"))) {
    if (!row->isVisible()) continue;
    for (auto* l : row->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("review-symbol")))
      if (l->text() == symbol) return row;
  }
  return nullptr;
}

void right_click(QWidget* row) {
  ASSERT_NE(row, nullptr);
  QTest::mousePress(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
  QTest::mouseRelease(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
  settle();
}

// A matched row mapped to another held security says so before the commit, in its row and in
// the rail; a deposit, which holds no security, offers nothing to map; the rows show their date.
TEST(ReviewRailImport, AMappedRowShowsItsNewSecurityAndACashRowOffersNoMapping) {
  auto file = std::make_shared<fs::path>();
  Harness harness(options(file));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const auto held = app.state().portfolio.holding_rows.get_untracked();
    // Two held securities: the rows hold one per account, so the next one of another ticker.
    const auto other = std::find_if(held.begin(), held.end(), [&](const state::HoldingRow& r) {
      // The first row can never match itself, so rows with tickers A, A, B yield the third. With
      // no holdings the predicate is not called and the search returns end(), which the next check
      // catches before front() is used.
      return r.ticker != held.front().ticker;
    });
    ASSERT_NE(other, held.end());
    const QString from = QString::fromStdString(held.front().ticker);
    const QString to = QString::fromStdString(other->ticker);
    // The dialog lists securities by ticker, but the row and the rail name the mapped one by its
    // id, so both are needed.
    const QString to_id = QString::fromStdString(other->security_id);
    *file = *app.context().data_dir / "held-symbol.csv";
    // The pieces are joined into one string before anything is written. The deposit leaves symbol,
    // quantity and price empty, and the table shows it as CASH, which the end of the test looks
    // for.
    std::ofstream(*file, std::ios::binary) << "Date,Account,Action,Symbol,Quantity,Price,Amount\n"
                                              "2025-02-03,Z-900,Buy," +
                                                  held.front().ticker +
                                                  ",10,4.00,-40.00\n"
                                                  "2025-02-04,Z-900,Deposit,,,,1000.00\n";
    stage(app);
    QWidget* table = shown(app, QStringLiteral("review-transactions-table"));
    ASSERT_NE(table, nullptr);
    bool dated = false;
    for (auto* l : table->findChildren<ui::toolkit::TextLabel*>())
      dated = dated || (l->isVisible() &&
                        (l->text() == QStringLiteral("Date") || l->text() == QStringLiteral("Feb 3, 2025")));
    EXPECT_TRUE(dated) << "the rows show their dates";

    right_click(row_reading(app, from));
    ASSERT_TRUE(app.click_text(QStringLiteral("Map ") + from + QString::fromUtf8("\u2026")));
    ASSERT_TRUE(
        app.wait_until([&] { return shown(app, QStringLiteral("stored-security-dialog")) != nullptr; }));
    auto* search =
        qobject_cast<ui::components::TextInput*>(shown(app, QStringLiteral("stored-security-search")));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search->editor(), to);
    settle();
    // The label is looked up inside the dialog, so that the same ticker elsewhere in the window is
    // not clicked by mistake. If none is found, click() reports the null.
    ui::toolkit::TextLabel* pick = nullptr;
    for (auto* l :
         shown(app, QStringLiteral("stored-security-dialog"))->findChildren<ui::toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == to) pick = l;
    click(pick);
    // For a ticker ABC mapped to the id sec-1, the cell reads "ABC → sec-1".
    const QString mapped = from + QString::fromUtf8(" \u2192 ") + to_id;
    EXPECT_TRUE(app.wait_until([&] { return row_reading(app, mapped) != nullptr; }))
        << "the row says where it goes";
    bool rail_says = false;
    for (auto* card : app.window().findChildren<QWidget*>(QStringLiteral("security-row"))) {
      if (!card->isVisible()) continue;
      auto* status = card->findChild<ui::toolkit::TextLabel*>(QStringLiteral("security-status"));
      rail_says = rail_says ||
                  (status && status->isVisible() && status->text() == QStringLiteral("Mapped to ") + to_id);
    }
    EXPECT_TRUE(rail_says) << "the rail names the security too";

    // Finding "Assign account…" proves that the menu is open. Without that, the missing "Map
    // CASH…" would prove nothing.
    right_click(row_reading(app, QStringLiteral("CASH")));
    EXPECT_TRUE(app.find_text(QString::fromUtf8("Assign account\u2026")));
    EXPECT_FALSE(app.find_text(QString::fromUtf8("Map CASH\u2026")));
    QTest::keyClick(&app.window(), Qt::Key_Escape);
    settle();
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A visible label of that text outside the page: an open select's option.
QWidget* popup_option(Running& app, const QString& text) {
  // The page has to be left out because words are shared: "Date" and "Amount" are headers of the
  // test's file as well as options of the select. With no page shown, a label anywhere in the
  // window is accepted.
  QWidget* page = shown(app, QStringLiteral("import-review-page"));
  for (auto* l : app.window().findChildren<ui::toolkit::TextLabel*>()) {
    if (!l->isVisible() || l->text() != text) continue;
    if (page && page->isAncestorOf(l)) continue;
    return l;
  }
  return nullptr;
}

// The option exists only after the trigger has been clicked. The second click lands on the
// option's label and is passed up to the widget that handles it.
void choose(Running& app, QWidget* trigger, const QString& option) {
  click(trigger);
  QWidget* row = popup_option(app, option);
  ASSERT_NE(row, nullptr) << option.toStdString();
  click(row);
}

// No import and no plan both count as not read, so this can be polled while a new reading is on
// its way.
bool reads_xyz(const std::optional<state::StagedImport>& staged) {
  if (!staged || !staged->plan) return false;
  const auto& rows = staged->plan->statement->rows;
  return std::any_of(rows.begin(), rows.end(), [](const core::StatementRow& r) { return r.symbol == "XYZ"; });
}

// The file is read three times: with unknown headers, again with the columns mapped in the panel,
// and once more as a new import that must find the remembered map. XYZ among the rows tells
// whether the mapping was used.
TEST(ReviewRailImport, AMappedHeaderIsReReadRememberedAndItsSkippedLineShown) {
  auto file = std::make_shared<fs::path>();
  Harness harness(options(file));
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    // Only the date, the action and the amount have a name the reader knows: the deposit is
    // read, the buy (no symbol, no share count) and the broken line are skipped.
    *file = *app.context().data_dir / "unknown-headers.csv";
    // The last line opens a quote that is never closed. It has to stay last, because an open quote
    // can swallow the lines that follow it.
    std::ofstream(*file, std::ios::binary) << "Date,Action,Simbolo,Cantidad,Precio,Amount,Nota\n"
                                              "2025-02-01,Deposit,,,,1000.00,Opening deposit\n"
                                              "2025-02-03,Buy,XYZ,10,4.00,-40.00,\n"
                                              "2025-02-04,\"Buy,XYZ,5,4.00,-20.00\n";
    stage(app);
    const auto first = app.state().flows.staged_import.get_untracked();
    ASSERT_TRUE(first);
    // This is the starting point: without it, finding XYZ later would not show that the mapping
    // made the difference.
    EXPECT_FALSE(reads_xyz(first));
    ASSERT_NE(shown(app, QStringLiteral("column-mapping")), nullptr) << "a generic layout opens the panel";

    std::vector<QWidget*> rows;
    for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("column-target")))
      if (w->isVisible()) rows.push_back(w);
    // There is one row for each of the seven headers, from Date to Nota.
    ASSERT_EQ(rows.size(), 7U);
    // The order in which children are found need not be the order on screen. Sorting by global
    // height puts the rows in the order of the file's columns, so that index i in `targets`
    // belongs to column i: Simbolo becomes Ticker, Nota becomes Memo.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) {
      return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    const char* targets[] = {"Date", "Kind", "Ticker", "Quantity", "Price", "Amount", "Memo"};
    for (size_t i = 0; i < rows.size(); ++i) {
      // The last descendant can lie deep inside the select. Climbing until the parent is the row
      // itself gives the row's last direct child, which is the one to click.
      QWidget* trigger = rows[i]->findChildren<QWidget*>().back();
      while (trigger && trigger->parentWidget() != rows[i]) trigger = trigger->parentWidget();
      choose(app, trigger, QString::fromUtf8(targets[i]));
    }
    // The switch is set before the mapping is applied, since the last part of the test depends on
    // the map having been kept.
    click(shown(app, QStringLiteral("remember-switch")));
    click(shown(app, QStringLiteral("apply-mapping")));
    ASSERT_TRUE(app.wait_until([&] {
      const auto now = app.state().flows.staged_import.get_untracked();
      return now && now->plan != first->plan && reads_xyz(now);
    })) << "the re-read arrives with the rows";
    settle();
    // The deposit and the first buy make two; the broken line is still skipped under the new
    // mapping.
    EXPECT_EQ(app.state().flows.staged_import.get_untracked()->plan->statement->rows.size(), 2U);
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Transactions 2") != nullptr; }))
        << "the rows appear";
    EXPECT_EQ(app.state().flows.staged_import.get_untracked()->plan->statement->rows.at(0).memo,
              "Opening deposit");
    EXPECT_TRUE(memo_opens_over_symbol(app, QStringLiteral("$1,000.00"), QStringLiteral("CASH"),
                                       QStringLiteral("Opening deposit")))
        << "the deposit's memo, read from the Memo column";

    // The malformed line: its link shows it in Raw file.
    ASSERT_TRUE(app.wait_until([&] { return shown(app, QStringLiteral("skipped-link")) != nullptr; }));
    click(shown(app, QStringLiteral("skipped-link")));
    EXPECT_TRUE(
        app.wait_until([&] { return app.find_text("2025-02-04,\"Buy,XYZ,5,4.00,-20.00") != nullptr; }));

    // The same file again: the remembered map applies while reading.
    stage(app);
    // No columns were chosen for this import, and stage() has waited for a new plan, so XYZ can
    // come only from the remembered map.
    EXPECT_TRUE(reads_xyz(app.state().flows.staged_import.get_untracked()));
    EXPECT_EQ(app.state().flows.staged_import.get_untracked()->plan->statement->rows.size(), 2U);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A new user's statement with its cash balance and its positions' prices, imported while
// no quote can be had: the new account is worth the statement's total in the snapshot the
// pages read, and its Holdings rows and cash line add up to it.
TEST(ReviewRailImport, AStatementsCashAndPricesMakeTheAccountWorthItsTotal) {
  auto file = std::make_shared<fs::path>(kImportFiles.parent_path() / "ofx" / "sgml-cash-prices-names.ofx");
  HarnessOptions o = options(file);
  // The smaller change goes into the options before the harness is built from them.
  o.seed = Seed::S;
  Harness harness(o);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    stage(app);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Commit") != nullptr; }));
    ASSERT_TRUE(app.click_text("Commit"));
    std::optional<state::AccountSummary> account;
    // The predicate also does the lookup: the new account's id is not known, so the account is
    // recognised by its exact cash amount and kept for the checks below.
    ASSERT_TRUE(app.wait_until([&] {
      for (const state::AccountSummary& a : app.state().portfolio.portfolio_snapshot.get_untracked().accounts)
        if (a.cash == core::dec("18073.98")) account = a;
      return account.has_value();
    })) << "the snapshot holds the statement's account with its cash";
    // Of the 32,993.79, 18,073.98 is cash, which leaves 14,919.81 for the three positions.
    EXPECT_EQ(account->value.round_dp(2).to_string(), "32993.79");
    EXPECT_EQ(account->value_text, "$32,993.79");
    EXPECT_EQ(account->cash_text, std::optional<std::string>("$18,073.98"));

    // The sum starts from the cash and adds each position's market value, read back from the text
    // that the Holdings rows show. It therefore checks the displayed figures against the account's
    // total.
    core::Decimal listed = account->cash;
    int positions = 0;
    for (const state::HoldingRow& r : app.state().portfolio.holding_rows.get_untracked()) {
      // The seeded accounts have holdings too, and they must not enter the sum.
      if (r.account_id != account->account_id) continue;
      ++positions;
      listed = *listed.checked_add(core::money_fmt::parse_number_text(r.market_value));
    }
    EXPECT_EQ(positions, 3);
    EXPECT_EQ(listed.round_dp(2).to_string(), "32993.79") << "the Holdings rows and the cash line";
    app.open(state::View::Holdings);
    EXPECT_TRUE(app.save_png("statement-cash-prices-holdings.png"));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace review_rail_import_tests
}  // namespace
}  // namespace vek::app::testing
