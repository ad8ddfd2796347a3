// The review's decisions panel in the window frame, offscreen: the row menu's exclusion
// moving the commit bar, its dialog targets, no menu read-only, sorting by status, amounts
// masked in place, columns by the panel's width, and the Raw file tab's focused line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/pages/import_review/decisions_panel_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/review_page_suite.h"

namespace vek::app::ui {
namespace {
namespace review_decisions_page_tests {

using core::import::ImportDecisions;
using core::import::ImportPlan;
using core::import::RowKind;
using state::View;

// Buys of a stored symbol on the 5th, 3rd and 4th, a sell of a symbol the plan cannot
// place on the 2nd, and a holding; the raw text has a header and twenty lines. `more` buys
// of the stored symbol follow, from the 6th to the 25th and round again.
state::StagedImport decisions_fixture(int more = 0) {
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  st->source_name = "export.csv";
  st->file_sha256 = std::string(64, 'c');
  auto add = [&](const char* symbol, core::TransactionKind kind, int day, const char* amount) {
    core::StatementRow row;
    row.reference = std::to_string(st->rows.size());
    row.account = "X1";
    row.symbol = symbol;
    row.kind = kind;
    row.quantity = core::dec("2.500");
    row.price = core::dec("10");
    row.amount = core::dec(amount);
    row.trade_date = std::chrono::year(2025) / 1 / day;
    st->rows.push_back(row);
  };
  add("AAPL", core::TransactionKind::Buy, 5, "25");
  add("AAPL", core::TransactionKind::Buy, 3, "25");
  add("AAPL", core::TransactionKind::Buy, 4, "25");
  add("ZZZ", core::TransactionKind::Sell, 2, "-30");
  for (int i = 0; i < more; ++i) add("AAPL", core::TransactionKind::Buy, 6 + i % 20, "25");
  st->rows[0].memo = "YOU BOUGHT AT THE OPEN";
  core::StatementHolding h;
  h.account = "X1";
  h.symbol = "AAPL";
  h.quantity = core::dec("7.5");
  h.cost_basis = core::dec("75");
  st->holdings.push_back(h);
  ImportPlan plan;
  plan.statement = st;
  plan.known_accounts = {{core::AccountId("acc-1"), "Brokerage", "Vek", "brokerage", "teal", 0, false}};
  plan.accounts = {
      {"X1", core::import::AccountChoice::existing(core::AccountId("acc-1")), std::nullopt, 4, 1}};
  plan.securities = {{"AAPL", std::nullopt, std::nullopt,
                      core::import::SecurityChoice::existing(core::SecurityId("sec-aapl")), 4}};
  plan.decisions.lookup_online = false;
  std::string raw = "Date,Action,Symbol,Quantity,Price,Amount\n";
  for (int i = 2; i <= 21; ++i) raw += "line " + std::to_string(i) + "\n";
  return state::StagedImport{std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions)),
                             {},
                             std::make_shared<const std::string>(std::move(raw)),
                             2048,
                             View::Performance};
}

class ReviewDecisionsPage : public test_support::ReviewPageSuite {
 protected:
  void SetUp() override {
    ReviewPageSuite::SetUp();
    show_window(QSize(1700, 820));
  }
  // The shown rows of the transactions table, top to bottom, each as its labels' texts.
  std::vector<QWidget*> rows() const {
    std::vector<QWidget*> out;
    QWidget* table = shown(QStringLiteral("review-transactions-table"));
    if (!table) return out;
    for (auto* r : table->findChildren<QWidget*>(QStringLiteral("table-row"))) {
      if (r->isVisible()) out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return out;
  }
  static std::string row_text(QWidget* row) {
    std::string out;
    for (auto* label : row->findChildren<toolkit::TextLabel*>()) {
      if (!out.empty()) out += " ";
      out += label->text().toStdString();
    }
    return out;
  }
  static QString status_of(QWidget* row) {
    auto* pill = row->findChild<toolkit::TextLabel*>(QStringLiteral("review-status"));
    return pill ? pill->text() : QString();
  }
  void right_click(QWidget* row) {
    QTest::mousePress(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
    QTest::mouseRelease(row, Qt::RightButton, {}, QPoint(40, row->height() / 2));
    settle();
  }
  void open_review() { ReviewPageSuite::open_review(decisions_fixture()); }
};

TEST_F(ReviewDecisionsPage, ExcludingARowFromItsMenuDimsItAndMovesTheCommitBar) {
  open_review();
  const QString before = [&] {
    for (auto* l : shown(QStringLiteral("import-review-commit-bar"))->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->text().startsWith("Commit")) return l->text();
    return QString();
  }();
  std::vector<QWidget*> r = rows();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(status_of(r[0]), "new");
  right_click(r[0]);
  ASSERT_TRUE(text("Exclude row"));
  EXPECT_TRUE(text(QString::fromUtf8("Map AAPL…")));
  ASSERT_TRUE(click("Exclude row"));
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked()) << "the menu closed";
  EXPECT_TRUE(s.flows.decisions.get_untracked().excluded_rows.contains({RowKind::Transaction, 0}));
  r = rows();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(status_of(r[0]), "excluded");
  auto* pill = r[0]->findChild<toolkit::TextLabel*>(QStringLiteral("review-status"));
  EXPECT_EQ(pill->effective_style().background, app::theme::color(core::theme::ThemeToken::BgMuted));
  const QString after = [&] {
    for (auto* l : shown(QStringLiteral("import-review-commit-bar"))->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->text().startsWith("Commit")) return l->text();
    return QString();
  }();
  EXPECT_NE(after, before) << after.toStdString();
  EXPECT_TRUE(after.contains("1 excluded")) << after.toStdString();

  right_click(r[0]);
  ASSERT_TRUE(click("Include row"));
  EXPECT_TRUE(s.flows.decisions.get_untracked().excluded_rows.empty());
  EXPECT_EQ(status_of(rows()[0]), "new");

  // The other two items open the dialogs for the row's symbol and its reference.
  right_click(rows()[3]);
  EXPECT_TRUE(click(QString::fromUtf8("Map ZZZ…")));
  EXPECT_EQ(s.flows.map_target.get_untracked(), std::optional<std::string>("ZZZ"));
  right_click(rows()[3]);
  EXPECT_TRUE(click(QString::fromUtf8("Assign account…")));
  EXPECT_EQ(s.flows.assign_target.get_untracked(), std::optional<std::string>("X1"));
}

TEST_F(ReviewDecisionsPage, TheTabCountsFollowTheStagedImportInPlace) {
  open_review();
  EXPECT_TRUE(text("Transactions 4"));
  EXPECT_TRUE(text("Positions 1"));
  QWidget* tabs = shown(QStringLiteral("summary-tabs"));
  ASSERT_NE(tabs, nullptr);
  // A re-read replaces the staged import while the page stays.
  s.flows.staged_import.set(decisions_fixture(2));
  settle();
  EXPECT_EQ(shown(QStringLiteral("summary-tabs")), tabs);
  EXPECT_TRUE(text("Transactions 6"));
  EXPECT_FALSE(text("Transactions 4"));
  EXPECT_EQ(rows().size(), 6u);
}

// A statement too large to plan or list on the window's thread: its plan and its rows come
// from workers, the rows in one step; a re-read of it swaps the rows in place, and the rows on
// screen keep their views unless what they show changed.
TEST_F(ReviewDecisionsPage, ALargeReReadSwapsItsRowsInOneStepAndKeepsTheirViews) {
  std::vector<state::OffThreadWork> work;
  s.shared->callbacks.reads.run_off_thread =
      std::make_shared<const std::function<void(state::OffThreadWork)>>(
          [&](state::OffThreadWork w) { work.push_back(std::move(w)); });
  int asked = 0;
  s.shared->callbacks.import.derive_review_plan = std::make_shared<
      const std::function<void(uint64_t, const state::StagedImport&, const ImportDecisions&)>>(
      [&](uint64_t, const state::StagedImport&, const ImportDecisions&) { ++asked; });
  // The workers answer, as the mailbox hands their results back.
  const auto deliver_plan = [&] {
    s.flows.review_plan.set(app::import_review::derive_review_plan(s.flows.staged_import.get_untracked(),
                                                                   s.flows.decisions.get_untracked()));
    settle();
  };
  const auto answer_rows = [&] {
    for (auto& w : std::exchange(work, {}))
      if (std::function<void()> apply = w()) apply();
    settle();
  };
  const int more = static_cast<int>(app::import_review::kPlanRowsDerivedAtOnce);
  ReviewPageSuite::open_review(decisions_fixture(more));
  ASSERT_EQ(asked, 1);
  deliver_plan();
  EXPECT_TRUE(rows().empty()) << "the rows come from the worker";
  ASSERT_EQ(work.size(), 1u);
  answer_rows();
  // The top rows: while the plan is away the body may grow by a row.
  const auto top = [&] {
    std::vector<QWidget*> r = rows();
    r.resize(std::min<size_t>(r.size(), 8));
    return r;
  };
  const std::vector<QWidget*> before = top();
  ASSERT_EQ(before.size(), 8u);
  EXPECT_NE(row_text(before[0]).find("Jan 5, 2025"), std::string::npos) << row_text(before[0]);

  // The same file read again, its first row now dated the 7th.
  state::StagedImport replacement = decisions_fixture(more);
  auto plan = std::make_shared<ImportPlan>(*replacement.plan);
  auto statement = std::make_shared<core::ParsedStatement>(*plan->statement);
  statement->rows[0].trade_date = std::chrono::year(2025) / 1 / 7;
  plan->statement = statement;
  replacement.plan = plan;
  s.flows.staged_import.set(replacement);
  settle();
  EXPECT_EQ(top(), before) << "while the plan is derived the rows stay";
  deliver_plan();
  EXPECT_EQ(top(), before) << "and while the rows are built";
  answer_rows();
  const std::vector<QWidget*> after = top();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after[0], before[0]) << "the changed row is built again";
  EXPECT_NE(row_text(after[0]).find("Jan 7, 2025"), std::string::npos) << row_text(after[0]);
  EXPECT_TRUE(std::equal(after.begin() + 1, after.end(), before.begin() + 1))
      << "the others keep their views";
  EXPECT_TRUE(text(QStringLiteral("Transactions %1").arg(more + 4)));
}

TEST_F(ReviewDecisionsPage, ACommittedImportsTableOpensNoMenu) {
  state::ImportSummary done;
  done.plan = decisions_fixture().plan;
  s.flows.import_summary.set(done);
  s.flows.show_last_import.set(true);
  s.nav.current_view.set(View::ImportReview);
  settle();
  ASSERT_NE(shown(QStringLiteral("import-review-last-import")), nullptr);
  std::vector<QWidget*> r = rows();
  ASSERT_FALSE(r.empty());
  right_click(r[0]);
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());
  EXPECT_FALSE(text("Exclude row"));
  ASSERT_TRUE(click("Raw file"));
  EXPECT_TRUE(text("Raw text is not kept after a commit."));
}

TEST_F(ReviewDecisionsPage, SortingByStatusKeepsEqualRanksInDateOrder) {
  open_review();
  // A header cell takes its own clicks.
  toolkit::TextLabel* status = text("Status", shown(QStringLiteral("review-transactions-table")));
  ASSERT_NE(status, nullptr);
  QTest::mouseClick(status, Qt::LeftButton, {}, status->rect().center());
  settle();
  std::vector<std::string> order;
  for (QWidget* r : rows()) {
    const std::string t = row_text(r);
    order.push_back(status_of(r).toStdString() + " " + t.substr(t.find("Jan "), 11));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"new Jan 3, 2025", "new Jan 4, 2025", "new Jan 5, 2025",
                                             "needs symbol Jan 2, 2025"}));
}

// What the statement said of a trade reads under its symbol, that row's own and no other's,
// and opens whole as the symbol cell's tooltip while the pointer rests there.
TEST_F(ReviewDecisionsPage, ARowsMemoOpensOverItsSymbolCell) {
  open_review();
  const QString memo = QStringLiteral("YOU BOUGHT AT THE OPEN");
  QWidget* row = rows().at(0);
  ASSERT_NE(row_text(row).find("Jan 5, 2025"), std::string::npos) << row_text(row);
  EXPECT_NE(text(memo, row), nullptr) << "under its own symbol";
  for (QWidget* other : rows()) {
    if (other == row) continue;
    EXPECT_EQ(text(memo, other), nullptr) << "under no other row's";
  }
  // A label reading the memo outside the row: its tooltip.
  const auto tooltip = [&] {
    for (auto* label : window->findChildren<toolkit::TextLabel*>())
      if (label->isVisible() && label->text() == memo && !row->isAncestorOf(label)) return label;
    return static_cast<toolkit::TextLabel*>(nullptr);
  };
  toolkit::TextLabel* ticker = text(QStringLiteral("AAPL"), row);
  ASSERT_NE(ticker, nullptr);
  test_support::pointer_move(window, test_support::centre_in_window(ticker));
  settle();
  ASSERT_FALSE(scheduler->pending.empty()) << "the pointer's rest starts the tooltip's wait";
  // The rest is over: the waits now due fire.
  for (int i = 0; i < 10 && !tooltip() && !scheduler->pending.empty(); ++i) {
    tick(std::chrono::milliseconds(250));
    settle();
  }
  EXPECT_NE(tooltip(), nullptr) << "its tooltip";

  QWidget* other = rows().at(1);
  toolkit::TextLabel* plain = text(QStringLiteral("AAPL"), other);
  ASSERT_NE(plain, nullptr);
  test_support::pointer_move(window, test_support::centre_in_window(plain));
  settle();
  for (int i = 0; i < 10 && !scheduler->pending.empty(); ++i) {
    tick(std::chrono::milliseconds(250));
    settle();
  }
  EXPECT_EQ(tooltip(), nullptr) << "a row without a memo";

  // The account's name reads whole where its column has the room; a column that cuts it
  // ends it in an ellipsis that opens the whole name (the label's own rule, tested with it).
  auto* account = row->findChild<toolkit::TextLabel*>(QStringLiteral("review-account-name"));
  ASSERT_NE(account, nullptr);
  ASSERT_FALSE(account->text().isEmpty());
  EXPECT_FALSE(account->is_cut());
  EXPECT_EQ(account->shown_text(), account->text());
}

TEST_F(ReviewDecisionsPage, HidingAmountsMasksQtyAndAmountInPlace) {
  open_review();
  QPointer<QWidget> first = rows().at(0);
  const std::string shown_text = row_text(first);
  EXPECT_NE(shown_text.find("2.5"), std::string::npos) << shown_text;
  EXPECT_NE(shown_text.find("-$25.00"), std::string::npos) << shown_text;
  hidden.set(true);
  settle();
  ASSERT_TRUE(first) << "the row was not rebuilt";
  const std::string masked = row_text(first);
  EXPECT_EQ(masked.find("-$25.00"), std::string::npos) << masked;
  EXPECT_NE(masked.find("$10.00"), std::string::npos) << "Price stays: " << masked;
  EXPECT_NE(masked.find("Jan 5, 2025"), std::string::npos) << "Date stays: " << masked;
  const QString mask = QString::fromUtf8("\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(first->findChildren<toolkit::TextLabel*>(QStringLiteral("masked-cell")).size(), 2);
  for (auto* cell : first->findChildren<toolkit::TextLabel*>(QStringLiteral("masked-cell"))) {
    EXPECT_EQ(cell->text(), mask);
  }
}

TEST_F(ReviewDecisionsPage, ThePanelsWidthChoosesTheColumnsAndKeepsTheTab) {
  open_review();
  auto titles = [&] {
    QWidget* table = shown(QStringLiteral("review-transactions-table"));
    if (!table) table = shown(QStringLiteral("review-holdings-table"));
    std::vector<std::string> out;
    if (!table) return out;
    for (const char* t :
         {"Status", "Date", "As of", "Account", "Type", "Symbol", "Qty", "Price", "Amount", "Cost basis"}) {
      if (text(QString::fromUtf8(t), table)) out.push_back(t);
    }
    return out;
  };
  EXPECT_EQ(titles().size(), 8u) << "wide";
  ASSERT_TRUE(click("Positions 1"));
  // The dropped transactions table still waits for deletion: a picture lays it out once
  // more, which must not reach its disposed signals.
  window->grab();
  window->resize(1100, 820);
  settle();
  EXPECT_NE(shown(QStringLiteral("review-holdings-table")), nullptr) << "Holdings stays selected";
  EXPECT_EQ(titles(), (std::vector<std::string>{"Status", "As of", "Account", "Symbol", "Qty", "Cost basis"}))
      << "the holdings' own columns, narrow";
}

// A date reads whole in both tables at the window's first width, at the narrow layout's and
// at the narrowest window, the widest month and day of the year among them.
TEST_F(ReviewDecisionsPage, EveryDateReadsWholeAtEachWidth) {
  state::StagedImport staged = decisions_fixture();
  {
    auto plan = std::make_shared<ImportPlan>(*staged.plan);
    auto st = std::make_shared<core::ParsedStatement>(*plan->statement);
    for (core::StatementRow& r : st->rows) r.trade_date = std::chrono::year(2024) / 11 / 28;
    st->holdings[0].as_of = *core::start_of_day(std::chrono::year(2024) / 11 / 28);
    plan->statement = st;
    staged.plan = plan;
  }
  ReviewPageSuite::open_review(std::move(staged));
  const auto cut_dates = [&](const QString& table_name) {
    std::vector<std::string> out;
    QWidget* table = shown(table_name);
    if (!table) return std::vector<std::string>{"no " + table_name.toStdString()};
    for (auto* label : table->findChildren<toolkit::TextLabel*>(QStringLiteral("table-cell")))
      if (label->isVisible() && label->text() == QStringLiteral("Nov 28, 2024") && label->is_cut())
        out.push_back(label->shown_text().toStdString());
    return out;
  };
  // The narrowest the window lets itself be made.
  const int narrowest = std::max(window->minimumSizeHint().width(), window->minimumWidth());
  for (const int width : {1280, 1100, narrowest}) {
    SCOPED_TRACE(width);
    window->resize(width, 820);
    settle();
    if (!shown(QStringLiteral("review-transactions-table"))) {
      ASSERT_TRUE(click("Transactions 4"));
    }
    settle();
    EXPECT_EQ(cut_dates(QStringLiteral("review-transactions-table")), std::vector<std::string>{});
    ASSERT_TRUE(click("Positions 1"));
    settle();
    EXPECT_EQ(cut_dates(QStringLiteral("review-holdings-table")), std::vector<std::string>{});
  }
}

TEST_F(ReviewDecisionsPage, AFocusedLineIsHighlightedAndScrolledTo) {
  // The page's own signals, as the skipped lines' links reach them.
  const app::import_review::ImportReviewState review = scope.run([&] {
    return app::import_review::review_state(s, app::import_review::make_page_host_signals(s.flows, 1440));
  });
  s.flows.staged_import.set(decisions_fixture());
  auto* holder = new toolkit::View(toolkit::Axis::Column, window);
  holder->set_layer(0, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(600);
    st.height = app::theme::Length::px(200);
    return st;
  }());
  holder->setGeometry(0, 0, 600, 200);
  scope.run([&] { holder->add(import_review::raw_file_view(review, false)); });
  holder->show();
  holder->raise();
  settle();
  EXPECT_TRUE(text("Date,Action,Symbol,Quantity,Price,Amount", holder)) << "the header line in the strip";
  auto* lines = holder->findChild<components::table::VirtualRows*>(QStringLiteral("raw-file-lines"));
  ASSERT_NE(lines, nullptr);
  auto warm_rows = [&] {
    std::vector<std::string> out;
    for (auto* row : lines->findChildren<toolkit::View*>(QStringLiteral("raw-line"))) {
      if (row->isVisible() &&
          row->effective_style().background == app::theme::color(core::theme::ThemeToken::BgWarning)) {
        for (auto* l : row->findChildren<toolkit::TextLabel*>()) out.push_back(l->text().toStdString());
      }
    }
    return out;
  };
  EXPECT_TRUE(warm_rows().empty()) << "nothing focused, nothing highlighted";
  review.focused_line.set(12);
  settle();
  EXPECT_EQ(lines->verticalScrollBar()->value(), (12 - 4) * 18);
  EXPECT_EQ(warm_rows(), (std::vector<std::string>{"12", "line 12"}));
  review.focused_line.set(3);
  settle();
  EXPECT_EQ(lines->verticalScrollBar()->value(), 0);
}

}  // namespace review_decisions_page_tests
}  // namespace
}  // namespace vek::app::ui
