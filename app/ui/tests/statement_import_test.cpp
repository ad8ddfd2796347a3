// The import command in the real window on the seeded M portfolio, as a new user meets it:
// a known broker's export whose account and symbol are stored goes straight in when the
// user asked to skip the review, a generic CSV export opens the review page even then, a
// reviewed import is committed and shown again read-only, and a statement's memos show on the
// Transactions page. Checks that need a window's first import each have a start of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/pages/import_review/commit_bar.h"
#include "app/logic/pages/import_review/review_frame.h"
#include "app/tests/vek_harness.h"
#include "app/tests/window_overlays.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/review_row_probe.h"
#include "app/ui/tests/window_doubles.h"
#include "app/ui/window/main_window.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "test_data_dir.h"

namespace vek::app::testing {
namespace {
namespace statement_import_tests {

namespace fs = std::filesystem;

// The data library's statement files (this library's own test data folder does not exist,
// so the path is resolved by its text).
const fs::path kImportFiles =
    (fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" / "data" / "import" / "csv")
        .lexically_normal();

HarnessOptions options(std::shared_ptr<ui::test_support::OneFileChooser> chooser, std::string user_toml) {
  HarnessOptions o;
  o.seed = Seed::M;
  o.user_toml = std::move(user_toml);
  o.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  return o;
}

// The import command, as its shortcut and the palette run it.
void run_import_command(Running& app) {
  const auto& command = app.state().shared->callbacks.statement_file.import_statement;
  ASSERT_TRUE(command) << "the window has a file chooser, so it has the import command";
  (*command)();
}

// What the statement said of its rows shows on the Transactions page: a cash row's Name
// cell reads its memo, and the pointer resting on it shows the whole memo. Imported from
// Holdings, so the commit lands there whether or not it is the window's first.
void memo_of_an_imported_row_shows_on_the_transactions_page(Running& app) {
  ASSERT_EQ(app.state().nav.current_view.get_untracked(), state::View::Holdings);
  run_import_command(app);
  ASSERT_TRUE(app.wait_until([&] { return app.find_text("Cancel") != nullptr; }));
  EXPECT_TRUE(app.find_text("Opening deposit")) << "the cash row reads its own memo under its symbol";
  EXPECT_TRUE(memo_opens_over_symbol(app, QStringLiteral("$20,000.00"), QStringLiteral("CASH"),
                                     QStringLiteral("Opening deposit")))
      << "the review shows the memo over the row's symbol";
  EXPECT_TRUE(app.click_text("Commit"));
  ASSERT_TRUE(
      app.wait_until([&] { return app.state().nav.current_view.get_untracked() == state::View::Holdings; }));

  app.open(state::View::Transactions);
  QWidget* cell = nullptr;
  ASSERT_TRUE(app.wait_until([&] {
    for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("transaction-cell")))
      if (auto* l = qobject_cast<ui::toolkit::TextLabel*>(w);
          l && l->isVisible() && l->text() == QStringLiteral("Transfer to bank"))
        cell = l;
    return cell != nullptr;
  })) << "the Name cell of the cash row reads its memo";
  ui::test_support::pointer_move(app.window().window(), ui::test_support::centre_in_window(cell));
  EXPECT_TRUE(app.wait_until([&] {
    for (auto* l : app.window().window()->findChildren<ui::toolkit::TextLabel*>())
      if (l != cell && l->isVisible() && l->text() == QStringLiteral("Transfer to bank")) return true;
    return false;
  })) << "its tooltip";
  EXPECT_TRUE(app.save_png("statement-import-memo.png"));
}

// Then, in the same window, a generic export with memos through the review.
TEST(StatementImport, AKnownLayoutWithStoredAccountAndSymbolLandsOnHoldingsWithoutReviewThenMemosShow) {
  auto file = std::make_shared<fs::path>(kImportFiles / "schwab-positions-individual.csv");
  auto chooser = std::make_shared<ui::test_support::OneFileChooser>(std::shared_ptr<const fs::path>(file));
  Harness harness(options(chooser, "[import]\nskip_review_for_known_layouts = true\n"));
  // The user's Schwab account and the fund its positions export names.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    core::Account account;
    account.id = core::AccountId("schwab-individual");
    account.institution = "Schwab";
    account.display_name = "Individual";
    account.account_number = "234";
    account.source = "manual";
    account.created_at = std::chrono::sys_days(std::chrono::year(2021) / 1 / 4);
    core::Security fund;
    fund.id = core::SecurityId("SCHB");
    fund.ticker = "SCHB";
    fund.name = "Schwab US Broad Market ETF";
    fund.security_type = core::SecurityType::Etf;
    fund.source = "manual";
    auto written = repo.with_transaction([&](data::sql::Connection& tx) -> data::repo::RepoResult<vek::Unit> {
      VEK_TRY(data::repo::insert_account(repo, tx, account));
      return data::repo::upsert_security_on(repo, tx, fund);
    });
    ASSERT_TRUE(written.ok()) << written.error().fmt();
  }));

  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Transactions);
    run_import_command(app);
    EXPECT_EQ(chooser->titles, std::vector<std::string>{"Import a brokerage statement"});

    // The completion toast, then the new position on Holdings (the window's first commit).
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Import complete") != nullptr; }));
    EXPECT_TRUE(app.find_text("Imported 0 new transactions, 1 holding from schwab-positions-individual.csv"));
    EXPECT_EQ(app.state().nav.current_view.get_untracked(), state::View::Holdings);
    EXPECT_FALSE(app.state().flows.staged_import.get_untracked()) << "no review";
    EXPECT_TRUE(app.wait_until([&] {
      const auto positions = app.state().portfolio.portfolio_snapshot.get_untracked().positions;
      return std::any_of(positions.begin(), positions.end(), [](const state::PositionRow& p) {
        return p.account_id == "schwab-individual" && p.symbol == "SCHB";
      });
    })) << "the snapshot after the commit holds the new position";
    // The Holdings page's table is not built yet: the rows it will show are the window's.
    const auto rows = app.state().portfolio.holding_rows.get_untracked();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const state::HoldingRow& r) {
      return r.account_id == "schwab-individual" && r.ticker == "SCHB";
    })) << "the Holdings rows hold it";
    EXPECT_TRUE(app.save_png("statement-import-holdings.png"));

    SCOPED_TRACE("the memo of an imported row shows on the Transactions page");
    *file = kImportFiles / "memo-cash-rows.csv";
    memo_of_an_imported_row_shows_on_the_transactions_page(app);
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  EXPECT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto stored = data::repo::list_holdings(repo);
    ASSERT_TRUE(stored.ok());
    EXPECT_TRUE(std::any_of(stored->begin(), stored->end(), [](const core::Holding& h) {
      return h.account_id == core::AccountId("schwab-individual") &&
             h.security_id == core::SecurityId("SCHB") && h.quantity == core::dec("500");
    }));
  }));
}

// As a new user meets the review: a generic export opens it even when known layouts skip it,
// and nothing is written before it. The export names no account, so the plan would make one,
// and one decision assigns a stored one instead; Cancel asks before dropping that, "Keep
// reviewing" keeps it, and Commit lands on Holdings; the toast's "Open review" shows the
// committed import read-only, and so does the import's entry in the Activity Log.
TEST(StatementImport, AGenericExportIsReviewedCommittedAndOpensAgainReadOnly) {
  auto chooser = std::make_shared<ui::test_support::OneFileChooser>(kImportFiles / "cr-line-ends.csv");
  Harness harness(options(chooser, "[import]\nskip_review_for_known_layouts = true\n"));
  std::string account_id;
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    app.open(state::View::Performance);
    run_import_command(app);
    {
      SCOPED_TRACE("a generic export opens the review on its staged import");
      ASSERT_TRUE(
          app.wait_until([&] { return app.state().flows.staged_import.get_untracked().has_value(); }));
      EXPECT_EQ(app.state().nav.current_view.get_untracked(), state::View::ImportReview);
      const auto staged = app.state().flows.staged_import.get_untracked();
      ASSERT_TRUE(staged && staged->plan);
      EXPECT_EQ(staged->plan->statement->source_name, "cr-line-ends.csv");
      EXPECT_EQ(staged->plan->rows.size(), 2u);
      EXPECT_EQ(staged->return_view, state::View::Performance);
      EXPECT_TRUE(staged->raw_text);
      const auto activity = app.state().status.activity.get_untracked();
      EXPECT_TRUE(std::any_of(activity.begin(), activity.end(), [](const activity::ActivityEntry& e) {
        return e.message == "Read cr-line-ends.csv; waiting for review";
      }));
      EXPECT_TRUE(app.save_png("statement-import-review.png"));
      auto accounts = data::repo::list_accounts(app.repository());
      ASSERT_TRUE(accounts.ok());
      EXPECT_EQ(accounts->size(), 10u) << "nothing was written before the review";
    }
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Cancel") != nullptr; }));
    const auto staged = app.state().flows.staged_import.get_untracked();
    ASSERT_TRUE(staged && staged->plan);
    EXPECT_TRUE(app.find_text("cr-line-ends.csv · " +
                              QString::fromStdString(import_review::file_size_text(staged->file_size)) +
                              " · Generic CSV"));
    EXPECT_TRUE(app.find_text("Commit 2 transactions, 1 holding"));

    // The look-up switched off with a click; offline it shows off already and stays so.
    QWidget* look_up = nullptr;
    for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("look-up-switch")))
      if (w->isVisible()) look_up = w;
    ASSERT_NE(look_up, nullptr);
    if (app.state().flows.decisions.get_untracked().lookup_online &&
        app.state().status.network_state.get_untracked() != 2) {
      ui::test_support::pointer_click(app.window().window(), ui::test_support::centre_in_window(look_up));
      // Going offline meanwhile turns the switch off under the click, and the click then
      // changes nothing: either way the look-up is off.
      EXPECT_TRUE(app.wait_until([&] {
        return !app.state().flows.decisions.get_untracked().lookup_online ||
               app.state().status.network_state.get_untracked() == 2;
      }));
    }

    // One decision: the statement's account, which the plan would create, is one the user
    // already has.
    ASSERT_EQ(staged->plan->accounts.size(), 1u);
    ASSERT_FALSE(staged->plan->known_accounts.empty());
    const std::string key = staged->plan->accounts.front().key;
    const core::AccountId existing = staged->plan->known_accounts.front().id;
    account_id = existing.str();
    app.state().flows.decisions.update([&](core::import::ImportDecisions& d) {
      d.account_overrides.insert_or_assign(key, core::import::AccountChoice::existing(existing));
    });

    EXPECT_TRUE(app.click_text("Cancel"));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Discard this import?") != nullptr; }));
    EXPECT_TRUE(app.click_text("Keep reviewing"));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Discard this import?") == nullptr; }));
    EXPECT_EQ(app.state().flows.decisions.get_untracked().account_overrides.size(), 1u) << "the edit stays";
    EXPECT_TRUE(app.save_png("statement-import-reviewing.png"));

    // The start's toasts closed, so the commit's own toast is the only one and stays where
    // it opens while the pointer goes to its button.
    close_toasts(app);
    EXPECT_TRUE(app.click_text("Commit"));
    EXPECT_TRUE(app.wait_until([&] {
      return app.state().nav.current_view.get_untracked() == state::View::Holdings;
    })) << "the window's first commit lands on Holdings";
    EXPECT_FALSE(app.state().flows.staged_import.get_untracked());
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Open review") != nullptr; }));
    EXPECT_TRUE(app.click_text("Open review"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Close") != nullptr; }));
    EXPECT_EQ(app.state().nav.current_view.get_untracked(), state::View::ImportReview);
    const auto committed = app.state().flows.import_summary.get_untracked();
    ASSERT_TRUE(committed);
    const std::string line = import_review::committed_line_text(committed);
    EXPECT_TRUE(line.starts_with("Committed ")) << line;
    // The account follows its ledger: the positions the two rows moved are counted too.
    EXPECT_NE(line.find(" · 2 transactions · " + std::to_string(committed->summary.holdings) + " holding"),
              std::string::npos)
        << line;
    EXPECT_TRUE(line.ends_with(" · 1 override")) << line;
    EXPECT_TRUE(app.find_text(QString::fromStdString(line)));
    EXPECT_FALSE(app.find_text("Commit")) << "read-only";
    // What the import did and ran with: its rows were imported, with no look-up.
    QStringList badges;
    for (auto* l : app.window().findChildren<ui::toolkit::TextLabel*>(QStringLiteral("review-status")))
      if (l->isVisible()) badges << l->text();
    EXPECT_EQ(badges, (QStringList{"imported", "imported"}));
    EXPECT_TRUE(app.find_text("Off")) << "the look-up was off";
    EXPECT_FALSE(app.find_text("On"));
    EXPECT_TRUE(app.save_png("statement-import-last-import.png"));

    SCOPED_TRACE("the import's entry in the Activity Log shows it again after the toast");
    EXPECT_TRUE(app.click_text("Close"));
    ASSERT_TRUE(app.wait_until(
        [&] { return app.state().nav.current_view.get_untracked() != state::View::ImportReview; }));
    const auto shown = [&](const QString& name) -> QWidget* {
      for (QWidget* w : app.window().findChildren<QWidget*>(name))
        if (w->isVisible()) return w;
      return nullptr;
    };
    ASSERT_TRUE(app.wait_until([&] { return shown(QStringLiteral("status-log-toggle")) != nullptr; }));
    ui::test_support::pointer_click(app.window().window(), ui::test_support::centre_in_window(
                                                               shown(QStringLiteral("status-log-toggle"))));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Activity Log") != nullptr; }));
    QWidget* link = nullptr;
    ASSERT_TRUE(
        app.wait_until([&] { return (link = shown(QStringLiteral("status-entry-review"))) != nullptr; }));
    // Rows of an earlier build of the log may wait for their deletion: count what shows.
    const auto links = app.window().findChildren<QWidget*>(QStringLiteral("status-entry-review"));
    EXPECT_EQ(std::count_if(links.begin(), links.end(), [](QWidget* w) { return w->isVisible(); }), 1)
        << "only the last committed import's entry";
    QStringList beside;
    for (auto* l : link->parentWidget()->findChildren<ui::toolkit::TextLabel*>()) beside << l->text();
    EXPECT_TRUE(beside.contains(QString::fromStdString(committed->message)))
        << beside.join(" | ").toStdString();
    EXPECT_TRUE(app.save_png("statement-import-activity-log.png"));
    ui::test_support::pointer_click(app.window().window(), ui::test_support::centre_in_window(link));
    EXPECT_TRUE(app.wait_until([&] {
      return app.state().nav.current_view.get_untracked() == state::View::ImportReview &&
             app.find_text(QString::fromStdString(line)) != nullptr;
    })) << "the committed import, read-only";
    EXPECT_FALSE(app.find_text("Commit"));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  EXPECT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    auto stored = data::repo::list_transactions_for_account(repo, core::AccountId(account_id));
    ASSERT_TRUE(stored.ok());
    EXPECT_TRUE(std::any_of(stored->begin(), stored->end(), [](const core::Transaction& t) {
      return t.trade_date == std::chrono::year(2024) / 1 / 5 && t.kind == core::TransactionKind::Buy;
    }));
  }));
}

// The cash a positions export states is what the commit stores as the account's cash; the
// review says so before the commit, beside the positions it counts.
TEST(StatementImport, TheReviewShowsTheCashAPositionsExportStatesBeforeItIsCommitted) {
  auto chooser =
      std::make_shared<ui::test_support::OneFileChooser>(kImportFiles / "schwab-positions-individual.csv");
  HarnessOptions o;
  o.seed = Seed::Empty;
  o.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  o.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(o);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    run_import_command(app);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Cancel") != nullptr; }));
    EXPECT_TRUE(app.find_text("0 transactions \u00b7 1 position"));
    EXPECT_TRUE(app.find_text("Cash $650.37 on the statement"));
    EXPECT_TRUE(app.click_text("Commit"));
    EXPECT_TRUE(app.wait_until([&] { return !app.state().flows.staged_import.get_untracked().has_value(); }));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  EXPECT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto accounts = data::repo::list_accounts(repo);
    ASSERT_TRUE(accounts.ok());
    ASSERT_EQ(accounts->size(), 1u);
    EXPECT_EQ(accounts->front().cash_balance, core::dec("650.37")) << "the cash the review named";
  }));
}

// A file whose first line is wider than the review (a positions export's header pads it with
// empty cells): its Raw file tab shows the line cut, and the window keeps its width.
TEST(StatementImport, TheRawFileOfAWideFileKeepsTheWindowsWidth) {
  auto chooser =
      std::make_shared<ui::test_support::OneFileChooser>(kImportFiles / "schwab-positions-individual.csv");
  HarnessOptions o;
  o.seed = Seed::Empty;
  o.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  o.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(o);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget* top = app.window().window();
    run_import_command(app);
    QWidget* tab = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      tab = app.find_text("Raw file");
      QWidget* under = tab ? top->childAt(ui::test_support::centre_in_window(tab)) : nullptr;
      return under && (under == tab || under->isAncestorOf(tab));
    }));
    const int width = top->width();
    ui::test_support::pointer_click(top, ui::test_support::centre_in_window(tab));
    QWidget* raw = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      raw = ui::test_support::visible_named(*top, QStringLiteral("raw-file"));
      return raw != nullptr;
    }));
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(top->width(), width) << "the window widened for the file's first line";
    EXPECT_LE(raw->mapTo(top, QPoint(raw->width(), 0)).x(), width) << "the raw view ends inside the window";
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// A statement whose header Vek cannot read fails with a reason that names each of its
// columns; the error's toast says all of it, however long, and nothing of it is cut, once
// the pointer rests on it (until then it keeps the bar's height, so the page stays put).
TEST(StatementImport, AFailedImportsToastSaysItsWholeReason) {
  auto file = std::make_shared<fs::path>();
  auto chooser = std::make_shared<ui::test_support::OneFileChooser>(std::shared_ptr<const fs::path>(file));
  HarnessOptions o;
  o.seed = Seed::Empty;
  o.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  o.platform = [chooser](startup::Platform& p) { p.file_chooser = chooser; };
  Harness harness(o);
  const std::vector<std::string> columns = {"Statement Date Range",      "Account Holder of Record",
                                            "Statement Period Covered",  "Registered Representative",
                                            "Branch Office Location",    "Customer Service Telephone",
                                            "Document Reference Number", "Page Number of Statement"};
  *file = harness.sandbox().root() / "Brokerage_Account_Statement_2026-06-30_joint-individual.csv";
  {
    std::string header;
    for (const std::string& c : columns) header += (header.empty() ? "" : ",") + c;
    std::ofstream(*file) << header << "\n2026-06-30,Joint,June,R. Rep,Main St,555-0100,A-1,1\n"
                         << "2026-06-30,Joint,June,R. Rep,Main St,555-0100,A-1,2\n";
  }
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    window.resize(1280, 800);
    run_import_command(app);
    QPointer<ui::toolkit::TextLabel> body;
    QPointer<QWidget> card;
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* title = app.find_text(QStringLiteral("Import failed"));
      card = title ? title->parentWidget() : nullptr;
      while (card && !card->findChild<ui::toolkit::TextLabel*>(QStringLiteral("toast-body")))
        card = card->parentWidget();
      body = card ? card->findChild<ui::toolkit::TextLabel*>(QStringLiteral("toast-body")) : nullptr;
      return body != nullptr && body->isVisible();
    }));
    // The pointer comes to the card where it is laid out now, a pixel further each time, as a
    // person's does: a card placed after it showed may have moved from under it.
    int nudge = 0;
    const auto point_at_card = [&] {
      if (card)
        ui::test_support::pointer_move(&window,
                                       ui::test_support::centre_in_window(card) + QPoint(nudge++ % 2, 0));
    };
    // The card's text, and every character of it on the lines drawn (a file name longer than
    // a line wraps inside itself).
    const std::string text = body->text().toStdString();
    const auto letters = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
    // Once the card is laid out; a loaded machine lays it out after it shows.
    ASSERT_TRUE(app.wait_until([&] {
      point_at_card();
      return body && letters(body->shown_text()) == letters(body->text());
    })) << (body ? body->shown_text().toStdString() : std::string("the card went"));
    EXPECT_FALSE(body->is_cut()) << text;
    EXPECT_GT(text.size(), 480U) << "longer than a reason was once cut at";
    EXPECT_EQ(text.find("\u2026"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with(file->filename().string())) << text;
    for (const std::string& c : columns) EXPECT_NE(text.find("\"" + c + "\""), std::string::npos) << c;
    EXPECT_TRUE(text.ends_with("the Activity Log lists why.")) << text;
    const QRect at(body->mapTo(&window, QPoint()), body->size());
    EXPECT_TRUE(window.rect().contains(at)) << "the whole text inside the window";
    EXPECT_TRUE(app.save_png("statement-import-failed-toast.png"));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace statement_import_tests
}  // namespace
}  // namespace vek::app::testing
