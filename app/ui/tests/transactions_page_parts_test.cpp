// The transactions page in the window frame, offscreen: the pager's buttons move the offset
// and back, a page size marks its chip, and the row menu opens at the pointer, narrows the
// page to the row's symbol (one load with that search) and copies the row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/pages/transactions/row_menu.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/effects/navigation_effects.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/pages.h"
#include "app/ui/pages/transactions/transactions_page_view.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/window_frame.h"

namespace vek::app::ui {
namespace {
namespace transactions_page_parts_tests {

using app::transactions::TransactionsPageState;
using state::View;

// 250 buys of AAPL and MSFT in one account, of 600 matches.
state::TransactionsPageResult first_page() {
  state::TransactionsPageResult r;
  // The result is a full page of a larger set: 250 rows are held while total says 600, so at a
  // page size of 250 there are three pages, starting at 0, 250 and 500.
  r.sequence = 1;
  r.total = 600;
  r.totals.count = 600;
  for (int i = 0; i < 250; ++i) {
    core::Transaction t;
    // Ids run from t0 to t249, so no two rows share one. Even numbers are AAPL and odd ones MSFT,
    // which gives a search by symbol something to separate.
    t.id = core::TransactionId("t" + std::to_string(i));
    t.account_id = core::AccountId("acct-1");
    t.security_id = core::SecurityId(i % 2 ? "MSFT" : "AAPL");
    t.kind = core::TransactionKind::Buy;
    t.quantity = core::dec("10");
    t.price = core::Money{core::dec("12.50"), core::Currency::USD};
    t.amount = core::Money{core::dec("125.00"), core::Currency::USD};
    t.trade_date = core::Date{std::chrono::year(2024), std::chrono::March, std::chrono::day(15)};
    state::TransactionRow row =
        window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD);
    // The row is built with empty lookups, so the account label and the symbol are filled in by
    // hand. The tests need the symbol for the "Only" entry of the row menu.
    row.account_label = "Brokerage";
    row.symbol = t.security_id.str();
    r.rows.push_back(std::move(row));
  }
  return r;
}

// Builds the whole window frame on an empty state with one canned result, and swaps the page load
// for a recorder. No load is ever answered, so the tests read the page's own signals and the
// recorded queries, while the rows stay those of first_page().
class TransactionsPageParts : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    test_support::WidgetSuite::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    s = scope.run([] { return state::AppState::create_empty(); });
    s.portfolio.portfolio_not_ready.set(false);
    core::Account account;
    account.id = core::AccountId("acct-1");
    account.display_name = "Brokerage";
    s.portfolio.accounts.set({account});
    // The result is in place before the frame is built and the view is opened, so the page has
    // rows to show from its first pass.
    s.loaded.transactions_page.set(first_page());
    // Stands in for the job that loads a page: it keeps a copy of each query and answers nothing.
    // It captures the fixture, so it must not be called once the fixture is gone.
    s.shared->callbacks.jobs.transactions.load_transactions_page = std::make_shared<const std::function<void(
        const data::repo::TransactionQuery&, std::shared_ptr<std::atomic<uint64_t>>, uint64_t)>>(
        [this](const data::repo::TransactionQuery& q, std::shared_ptr<std::atomic<uint64_t>>, uint64_t) {
          loads.push_back(q);
        });
    window = new QWidget;
    window->resize(1280, 820);
    frame::FrameInputs in;
    in.parts = ::vek::app::ui::startup::frame_pages();
    in.pages = views::page_builders(s);
    // The frame and the navigation effect are made inside the fixture's scope, so the reactive
    // work they start belongs to it. TearDown deletes the widgets before the base class takes its
    // turn.
    f = scope.run([&] {
      window::install_nav_history_effect(s.nav);
      return frame::build_window_frame(window, s, std::move(in));
    });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(f.root);
    window->show();
    // A fatal failure here skips the test body, but TearDown still runs, which is why window
    // starts as null: deleting null does nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The page is looked up only after the view has been switched and the events have run.
    // Searching for its object name earlier could come back empty.
    s.nav.current_view.set(View::Transactions);
    settle();
    auto* root = dynamic_cast<transactions::TransactionsPageView*>(
        window->findChild<QWidget*>(QStringLiteral("transactions-page")));
    ASSERT_NE(root, nullptr);
    // This copy shares its signals with the page on screen, so what a click or a key changes there
    // can be read through it.
    page = root->page_state();
    // Pending timers fire before the list is cleared, so a load armed by opening the page is not
    // counted against the test. The other way round, it would turn up later as an extra entry in
    // loads.
    drain_timers();
    loads.clear();
    // As the mailbox would once the start's load answered.
    s.loaded.transactions_loading.set(false);
    settle();
  }
  // The window goes first, taking the layout and the frame's root with it as children, and the
  // events left behind run before the base class tears down what the widgets relied on.
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    test_support::WidgetSuite::TearDown();
  }
  // Handling one event can post others, such as a layout after a change of text, so the queue is
  // run several times. The count is fixed, so widgets that keep posting cannot hang a test.
  static void settle() {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  // Fires every timer the page armed, the debounce among them.
  void drain_timers() {
    // Stops as soon as fire() returns false. The limit of 50 ends the loop even if a timer arms
    // itself again each time it fires.
    for (int i = 0; i < 50 && scheduler->fire(); ++i) {}
    settle();
  }
  // Compares the whole text of a label and skips hidden ones, so "100" does not match "1–100 of
  // 600". Returns null when no visible label has exactly that text.
  toolkit::TextLabel* text(const QString& wanted) const {
    for (auto* label : window->findChildren<toolkit::TextLabel*>()) {
      if (label->isVisible() && label->text() == wanted) return label;
    }
    return nullptr;
  }
  bool click(const QString& wanted) {
    toolkit::TextLabel* label = text(wanted);
    if (!label) return false;
    // The label sits inside the control that takes the press, so the click goes to the centre of
    // its parent. Timers are not fired here: a caller that expects a debounced change must drain
    // them itself.
    auto* target = label->parentWidget();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    settle();
    return true;
  }
  // The order of findChildren follows the widget tree and not the screen, so the topmost row is
  // found by its height in window coordinates.
  QWidget* first_row() const {
    std::vector<QWidget*> rows;
    for (auto* r : window->findChildren<QWidget*>(QStringLiteral("table-row")))
      if (r->isVisible()) rows.push_back(r);
    // With no rows min_element would return the end iterator, which must not be dereferenced.
    if (rows.empty()) return nullptr;
    return *std::min_element(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
  }

  // Declared first and so destroyed last, after the state that was created while the config
  // directory pointed into it.
  app::testing::TempHome home;
  state::AppState s;
  QWidget* window = nullptr;
  frame::Frame f;
  TransactionsPageState page;
  std::vector<data::repo::TransactionQuery> loads;
};

// Typed filters that do not read are said beside their fields and narrow nothing: a
// decimal comma in Amount is no fifteen, a date that does not exist keeps the last range.
TEST_F(TransactionsPageParts, AnAmountOrADateThatDoesNotReadIsSaidAndNarrowsNothing) {
  // Looks only at visible fields, so a null result also tells that the popover or the range fields
  // are not open.
  auto editor = [&](const QString& placeholder) -> QLineEdit* {
    for (auto* e : window->findChildren<QLineEdit*>())
      if (e->isVisible() && e->placeholderText() == placeholder) return e;
    return nullptr;
  };
  // The click gives the field the focus, and draining the timers applies the debounced text, so
  // the query can be checked right after the call.
  auto type_into = [&](QLineEdit* e, const QString& typed) {
    QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
    QTest::keyClicks(e, typed);
    settle();
    drain_timers();
  };
  ASSERT_TRUE(click(QStringLiteral("Amount")));
  QLineEdit* min = editor(QStringLiteral("Min"));
  ASSERT_NE(min, nullptr) << "the Amount popover is open";
  type_into(min, QStringLiteral("1,5"));
  auto* line = window->findChild<toolkit::TextLabel*>(QStringLiteral("range-refusal"));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text().toStdString(),
            "Min: the decimal mark is \u201c.\u201d and \u201c,\u201d only groups thousands (1,500.25)");
  // The refused text stays in the field for the person to correct, while the query keeps no lower
  // bound. Dropping the comma would have made 15 of it.
  EXPECT_EQ(min->text(), QStringLiteral("1,5"));
  EXPECT_FALSE(page.query.get_untracked().min_amount.has_value()) << "no bound of fifteen";
  QTest::keyClick(min, Qt::Key_Escape);
  settle();

  // The custom range is chosen through the state and not by a click. The From and To fields are
  // looked up only after the events that show them.
  page.range_key.set(std::string(app::transactions::kCustomRangeKey));
  settle();
  QLineEdit* from = editor(QString::fromUtf8(app::transactions::kFromPlaceholder.data(),
                                             app::transactions::kFromPlaceholder.size()));
  QLineEdit* to = editor(
      QString::fromUtf8(app::transactions::kToPlaceholder.data(), app::transactions::kToPlaceholder.size()));
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  type_into(from, QStringLiteral("2026-01-05"));
  type_into(to, QStringLiteral("2026-03-31"));
  ASSERT_TRUE(page.query.get_untracked().from.has_value());
  // Copied out now, because the signal's value is compared again after the bad date is typed.
  const core::Date kept_from = *page.query.get_untracked().from;
  auto* date_line = window->findChild<toolkit::TextLabel*>(QStringLiteral("transactions-date-refusal"));
  ASSERT_NE(date_line, nullptr);
  EXPECT_TRUE(date_line->text().isEmpty());
  // Taken while the refusal line is still empty, so the later comparison shows whether its text
  // pushes the fields about.
  const QPoint from_at = from->mapTo(window, QPoint());

  QTest::mouseClick(from, Qt::LeftButton, {}, from->rect().center());
  // Selects the earlier date so that the new one replaces it. Without this the keys would be added
  // to 2026-01-05. The thirtieth of February has the right shape but is no day of the calendar.
  QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(from, QStringLiteral("2026-02-30"));
  settle();
  drain_timers();
  EXPECT_TRUE(date_line->isVisible());
  EXPECT_EQ(date_line->text(), QStringLiteral("From: no such date, type YYYY-MM-DD"));
  EXPECT_EQ(from->mapTo(window, QPoint()), from_at) << "the refusal moves no field";
  EXPECT_EQ(from->text(), QStringLiteral("2026-02-30"));
  EXPECT_EQ(page.query.get_untracked().from, kept_from) << "the last range holds";
}

// The Amount bounds are compared with each row's amount in the row's own currency (the
// Amount column's figure), so the field names no currency: a base currency's "€" before
// Min would read as if ¥1,001 were more than €950. Its note says which currency it reads.
TEST_F(TransactionsPageParts, TheAmountFilterNamesNoCurrencyAndSaysWhichItReads) {
  // The base currency is the euro while the rows are in dollars, so a field that named either
  // currency would be caught by the loop over both signs below.
  s.portfolio.base_currency.set(core::Currency::EUR);
  settle();
  ASSERT_TRUE(click(QStringLiteral("Amount")));
  QLineEdit* min = nullptr;
  for (auto* e : window->findChildren<QLineEdit*>())
    if (e->isVisible() && e->placeholderText() == QStringLiteral("Min")) min = e;
  ASSERT_NE(min, nullptr) << "the Amount popover is open";
  // text() matches whole labels, so an amount such as $125.00 in the table does not count as a
  // lone "$".
  for (const char* symbol : {"\u20ac", "$"})
    EXPECT_EQ(text(QString::fromUtf8(symbol)), nullptr) << symbol << " stands beside the bounds";
  auto* note = window->findChild<toolkit::TextLabel*>(QStringLiteral("range-note"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text().toStdString(), app::transactions::kAmountFilterNote);

  QTest::mouseClick(min, Qt::LeftButton, {}, min->rect().center());
  QTest::keyClicks(min, QStringLiteral("1000"));
  settle();
  drain_timers();
  QTest::keyClick(min, Qt::Key_Escape);
  settle();
  EXPECT_NE(text(QStringLiteral("Amount: \u2265 1000")), nullptr) << "the chip names no currency either";
  EXPECT_EQ(page.query.get_untracked().min_amount, std::optional<core::Decimal>(core::dec("1000")));
}

// A range chip opened by a press, or by Space on the chip, takes what is typed next in its
// Min field, where the popover's layer had the focus and dropped the digits; Escape still
// closes it and gives the keys back to the chip.
TEST_F(TransactionsPageParts, WhatIsTypedAsTheAmountPopoverOpensLandsInMin) {
  auto min_editor = [&]() -> QLineEdit* {
    for (auto* e : window->findChildren<QLineEdit*>())
      if (e->isVisible() && e->placeholderText() == QStringLiteral("Min")) return e;
    return nullptr;
  };
  ASSERT_TRUE(click(QStringLiteral("Amount")));
  QLineEdit* min = min_editor();
  ASSERT_NE(min, nullptr) << "the Amount popover is open";
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // The keys go to whichever widget holds the focus and not to min. Sending them to min directly
  // would pass even if the popover had left the focus elsewhere.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
  settle();
  drain_timers();
  EXPECT_EQ(min->text(), QStringLiteral("12"));
  EXPECT_EQ(page.query.get_untracked().min_amount, std::optional<core::Decimal>(core::dec("12")));
  EXPECT_TRUE(page.search_text.get_untracked().empty()) << "nothing behind the popover took the keys";

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(min_editor(), nullptr) << "Escape closes the popover";
  QWidget* chip = QApplication::focusWidget();
  ASSERT_NE(chip, nullptr) << "the keys go back to the chip";
  QTest::keyClick(chip, Qt::Key_Space);
  settle();
  // The field is looked up again after reopening, since the pointer from the first opening need
  // not be the one now on screen.
  min = min_editor();
  ASSERT_NE(min, nullptr) << "Space on the chip opens it again";
  // End drops any selection and puts the caret behind "12", so the 5 is appended to make 125 and
  // does not replace what was there.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
  settle();
  EXPECT_EQ(min->text(), QStringLiteral("125"));
}

TEST_F(TransactionsPageParts, PagerButtonsMoveTheOffsetAndAPageSizeMarksItsChip) {
  ASSERT_TRUE(text(QString::fromUtf8("1\u2013250 of 600")));
  // With 600 matches and 250 to a page, the last page starts at 500 and is the third of three. The
  // offset moves at once, although the load it asks for is never answered.
  ASSERT_TRUE(click(QString::fromUtf8("\u00bb")));
  EXPECT_EQ(page.page_offset.get_untracked(), 500u) << "the last page starts at 500";
  EXPECT_TRUE(text(QStringLiteral("Page 3 of 3")));
  ASSERT_TRUE(click(QString::fromUtf8("\u00ab")));
  EXPECT_EQ(page.page_offset.get_untracked(), 0u);

  // The offset is back at 0, so 100 to a page gives page 1 of 6. The chips are then told apart by
  // background: the chosen one has the hover colour and the 250 chip no longer does.
  ASSERT_TRUE(click(QStringLiteral("100")));
  EXPECT_EQ(page.page_size.get_untracked(), 100u);
  auto* chosen = qobject_cast<toolkit::View*>(text(QStringLiteral("100"))->parentWidget());
  auto* other = qobject_cast<toolkit::View*>(text(QStringLiteral("250"))->parentWidget());
  ASSERT_TRUE(chosen && other);
  const auto selected_background = app::theme::color(core::theme::ThemeToken::BgHover);
  EXPECT_EQ(chosen->effective_style().background, selected_background);
  EXPECT_NE(other->effective_style().background, selected_background);
  EXPECT_TRUE(text(QStringLiteral("Page 1 of 6")));
}

TEST_F(TransactionsPageParts, RowMenuOpensAtThePointerNarrowsToTheSymbolAndCopies) {
  QWidget* row = first_row();
  ASSERT_NE(row, nullptr);
  const QPoint at(300, row->height() / 2);
  QTest::mousePress(row, Qt::RightButton, {}, at);
  QTest::mouseRelease(row, Qt::RightButton, {}, at);
  settle();
  // The menu's position is kept in window coordinates, so the point inside the row is mapped
  // first: a row whose corner is at (x, y) must give x + 300 and y plus half its height.
  const QPoint in_window = row->mapTo(row->window(), at);
  EXPECT_EQ(
      s.overlays.context_menu_position.get_untracked(),
      (std::optional<state::WindowPoint>(state::WindowPoint{double(in_window.x()), double(in_window.y())})));
  const std::string symbol = page.rows.get_untracked()->front().symbol;
  ASSERT_TRUE(click(QString::fromStdString("Only " + symbol)));
  EXPECT_EQ(page.search_text.get_untracked(), symbol);
  // The click sets the search text at once, but the load waits for the debounce, so the timers
  // have to fire before loads is read.
  drain_timers();
  ASSERT_EQ(loads.size(), 1u) << "one load after the debounce";
  EXPECT_EQ(loads[0].filter.search, std::optional<std::string>(symbol));

  // Fetched again, because narrowing may have rebuilt the rows and left the old pointer dangling.
  row = first_row();
  ASSERT_NE(row, nullptr);
  QTest::mousePress(row, Qt::RightButton, {}, at);
  QTest::mouseRelease(row, Qt::RightButton, {}, at);
  settle();
  ASSERT_TRUE(click(QStringLiteral("Copy row")));
  // Expects the topmost row on screen to be the front of page.rows, as the copied text is compared
  // with that entry.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            app::transactions::copy_row_text(page.rows.get_untracked()->front()));
}

}  // namespace transactions_page_parts_tests
}  // namespace
}  // namespace vek::app::ui
