// The overview's holdings and allocation cards in an offscreen window: the grouping pill
// flips between one ranked list and account sections, and every allocation row, bar and
// "+N more" line leads to the Allocation page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/pages/overview_grid/holdings_widget_view.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/keymap/builtin.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::ui {
namespace {

using data::config::WidgetPref;
using data::config::WidgetSize;

// Options may be left out, and the widget then has an empty map, meaning that nothing was chosen
// for it.
WidgetPref holdings_allocation_widget(std::string id, std::string kind, WidgetSize size,
                                      std::map<std::string, core::json::Value> options = {}) {
  WidgetPref w;
  w.id = std::move(id);
  w.kind = std::move(kind);
  w.size = size;
  w.options = std::move(options);
  return w;
}

// Eight accounts of one holding each, the first two holding AAPL.
state::PortfolioSnapshot eight_accounts() {
  state::PortfolioSnapshot p;
  // Values fall by 100 from one account to the next, from 1000 for "Account 0" to 300 for "Account
  // 7", so ranked order and account order agree and no two are equal.
  for (int i = 0; i < 8; ++i) {
    const std::string id = "a" + std::to_string(i);
    // Gives AAPL twice and then S2 to S7. The column test finds its rows by these names, so a new
    // symbol here must fit its filter.
    const std::string symbol = i < 2 ? "AAPL" : "S" + std::to_string(i);
    state::PositionRow row;
    row.account_id = id;
    row.account_name = "Account " + std::to_string(i);
    row.symbol = symbol;
    row.name = symbol + " Inc";
    row.value_text = "$" + std::to_string(1000 - i * 100) + ".00";
    row.gain_pct_text = "+1.00%";
    p.positions.push_back(row);
    // The same holding goes in three times: as a row for the holdings card, as an input for the
    // allocation card and, below, as its account. The shared account id ties them together.
    state::AllocationInput in;
    in.id = symbol;
    in.symbol = symbol;
    in.account_id = id;
    in.value = core::dec(std::to_string(1000 - i * 100));
    in.asset_class_code = 1;
    p.allocation.push_back(in);
    state::AccountSummary a;
    a.account_id = id;
    a.display_name = row.account_name;
    p.accounts.push_back(a);
  }
  return p;
}

// Three cards over the eight accounts: "h" lists holdings, while "d" and "b" draw the same
// allocation by account as a legend and as bars. Tests call show() first, then look the parts up
// again after each change, since a rebuild can replace them.
class OverviewHoldingsAllocation : public test_support::WidgetSuite {
 protected:
  // The keymap is installed once for the suite, after the base set-up. The shortcut hint on the
  // holdings card needs it, and the initial bindings stand in if loading fails.
  static void SetUpTestSuite() {
    WidgetSuite::SetUpTestSuite();
    // The built-in default keymap, as start-up loads it.
    auto loaded = data::keymap::load(std::filesystem::path(), {"default"});
    install_keymap(std::make_shared<core::keymap::Keymap>(loaded ? std::move(*loaded)
                                                                 : core::keymap::initial_bindings()));
  }
  void SetUp() override {
    WidgetSuite::SetUp();
    set_prefs([](app::animation::MotionPrefs& m) { m.enabled = false; });
    s = scope.run([] { return state::AppState::create_empty(); });
    s.nav.current_view.set(state::View::Overview);
    using app::overview_grid::ops::text_value;
    // The modes are written out so the tests don't depend on defaults. Ranked is the starting
    // arrangement that the pill tests flip from.
    s.layout.overview_layout.set(
        {holdings_allocation_widget("h", "holdings", WidgetSize::M, {{"mode", text_value("largest")}}),
         holdings_allocation_widget("d", "allocation", WidgetSize::M, {{"dim", text_value("account")}}),
         holdings_allocation_widget("b", "allocation", WidgetSize::M,
                                    {{"dim", text_value("account")}, {"chart", text_value("bars")}})});
    s.portfolio.snapshot_row_count.set(8);
    s.portfolio.total_value_text.set("$6,800.00");
    s.portfolio.portfolio_snapshot.set(eight_accounts());
  }
  // The window is deleted before the base class tears down what its views use; it may be null when
  // a test never showed the page.
  void TearDown() override {
    delete window_;
    QApplication::processEvents();
    WidgetSuite::TearDown();
  }
  void show() {
    window_ = new QWidget;
    QWidget* page = scope.run([&] { return overview_grid::overview_page(s, {}, &parts); });
    page->setParent(window_);
    page->setGeometry(0, 0, 1300, 900);
    window_->resize(1300, 900);
    window_->show();
    settle();
  }
  // Four rounds, so that work posted by one round is handled in the next. Deferred deletes are
  // sent explicitly, as processEvents() alone would leave replaced widgets in the tree and spoil
  // the counts.
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // The card must exist, so show() has to come first and the id has to be in the layout. Parts
  // that are hidden are counted too.
  template <class W = QWidget>
  QList<W*> all_in_card(const std::string& id, const char* name) {
    return parts.grid->card(id)->findChildren<W*>(QString::fromLatin1(name));
  }
  static void click(QWidget* w) {
    const QPoint mid(w->width() / 2, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, mid);
    QTest::mouseRelease(w, Qt::LeftButton, {}, mid);
  }
  // The texts of all labels below the widget, visible or not. Tests index into the result, so the
  // order in which a view creates its labels matters to them.
  static std::vector<std::string> texts_of(QWidget* w) {
    std::vector<std::string> out;
    for (auto* l : w->findChildren<toolkit::TextLabel*>()) out.push_back(l->text().toStdString());
    return out;
  }

  // The names of the account headers built, top to bottom.
  std::string header_names() {
    // Sorted by height in the window, because the order in which the rows were created need not
    // match their order on screen once lines are built and dropped by scrolling.
    auto headers = all_in_card("h", "overview-holdings-group-header");
    std::sort(headers.begin(), headers.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    std::string out;
    // The first label of a header is the account's name. Each name is followed by a space,
    // including the last, and the expected strings carry that space as well.
    for (QWidget* h : headers) out += texts_of(h).at(0) + " ";
    return out;
  }

  state::AppState s;
  overview_grid::LayoutParts parts;
  QWidget* window_ = nullptr;
};

// The menu's row of that text, outside the card; null while no menu shows it.
QWidget* menu_row(QWidget* window, QWidget* pill, const QString& text) {
  // Skipping labels inside the pill matters because the pill can show the same words as one of the
  // rows.
  for (auto* l : window->findChildren<toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text && !pill->isAncestorOf(l)) return l->parentWidget();
  return nullptr;
}

// The pill opens a menu of the two arrangements, the shown one checked; a row chooses it,
// Escape leaves it, and the pill opens the menu again each time.
TEST_F(OverviewHoldingsAllocation, ThePillsMenuChoosesRankedOrByAccount) {
  show();
  const auto pills = all_in_card("h", "overview-holdings-grouping");
  ASSERT_EQ(pills.size(), 1);
  QWidget* pill = pills[0];
  // The pill names the arrangement not on show, with an arrow pointing down while the list is
  // ranked.
  EXPECT_EQ(texts_of(pill), (std::vector<std::string>{"By account", "\u25BE"}));
  EXPECT_EQ(all_in_card("h", "overview-holdings-list").size(), 1);
  EXPECT_TRUE(all_in_card("h", "overview-holdings-group-header").empty());
  EXPECT_EQ(menu_row(window_, pill, QStringLiteral("Ranked")), nullptr);

  click(pill);
  settle();
  QWidget* ranked = menu_row(window_, pill, QStringLiteral("Ranked"));
  QWidget* grouped = menu_row(window_, pill, QStringLiteral("By account"));
  ASSERT_NE(ranked, nullptr);
  ASSERT_NE(grouped, nullptr);
  EXPECT_LT(ranked->mapTo(window_, QPoint()).y(), grouped->mapTo(window_, QPoint()).y());
  EXPECT_GT(ranked->mapTo(window_, QPoint()).y(), pill->mapTo(window_, QPoint()).y()) << "under the pill";
  // The check mark is the first label of the chosen row, before its text.
  EXPECT_EQ(texts_of(ranked).front(), "\u2713") << "the ranked list is the one shown";
  EXPECT_TRUE(all_in_card("h", "overview-holdings-list").size() == 1) << "opening changes nothing";
  // Escape goes to the widget holding the focus, as a real key press would, or to the window when
  // nothing has it.
  QTest::keyClick(window_->focusWidget() ? window_->focusWidget() : window_, Qt::Key_Escape);
  settle();
  EXPECT_EQ(menu_row(window_, pill, QStringLiteral("Ranked")), nullptr);
  EXPECT_EQ(all_in_card("h", "overview-holdings-list").size(), 1);

  click(pill);
  settle();
  // The rows found earlier went away with the first menu, so the pointer is set anew.
  grouped = menu_row(window_, pill, QStringLiteral("By account"));
  ASSERT_NE(grouped, nullptr) << "the menu opens again after Escape";
  click(grouped);
  settle();
  EXPECT_EQ(menu_row(window_, pill, QStringLiteral("Ranked")), nullptr) << "a choice closes the menu";
  // Now the ranked list is the other choice, so both the word and the arrow have turned.
  EXPECT_EQ(texts_of(pill), (std::vector<std::string>{"Ranked", "\u25B4"}));
  EXPECT_TRUE(all_in_card("h", "overview-holdings-list").empty());
  // Eight sections of a header and a row each: only the lines in view are built, and
  // scrolling to the end brings the last account's section.
  auto* lines = all_in_card<components::table::VirtualRows>("h", "overview-holdings-account-lines").value(0);
  ASSERT_NE(lines, nullptr);
  EXPECT_GT(lines->line_views(), 0u);
  // Eight headers and eight rows make 16 lines. Fewer than that shows that lines out of view
  // aren't built.
  EXPECT_LT(lines->line_views(), 16u);
  // Only the first two headers are in view at this card size, so a change to the card's or the
  // lines' height changes this text.
  EXPECT_EQ(header_names(), "Account 0 Account 1 ");
  lines->verticalScrollBar()->setValue(lines->verticalScrollBar()->maximum());
  settle();
  // "Account 7 " is 10 characters with its space, so this takes the last header built.
  EXPECT_EQ(header_names().substr(header_names().size() - 10), "Account 7 ");
  EXPECT_EQ(header_names().find("Account 0"), std::string::npos) << "the lines scrolled off are dropped";

  click(pill);
  settle();
  ranked = menu_row(window_, pill, QStringLiteral("Ranked"));
  ASSERT_NE(ranked, nullptr);
  // Looked up in the third menu to see that the check mark has moved to the grouped row.
  grouped = menu_row(window_, pill, QStringLiteral("By account"));
  ASSERT_NE(grouped, nullptr);
  EXPECT_EQ(texts_of(grouped).front(), "\u2713");
  click(ranked);
  settle();
  EXPECT_EQ(texts_of(pill)[0], "By account");
  EXPECT_EQ(all_in_card("h", "overview-holdings-list").size(), 1);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Overview) << "the pill opens nothing";

  auto* hint = all_in_card<toolkit::TextLabel>("h", "overview-holdings-shortcut").value(0);
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->text().isEmpty()) << "the keymap's shortcut to Holdings";
  EXPECT_TRUE(hint->isVisible());
  // This click leaves the Overview, so it comes after the check that the pill itself led nowhere.
  click(hint);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
}

TEST_F(OverviewHoldingsAllocation, RowsBarsAndTheMoreLineOpenAllocation) {
  show();
  const auto legend = all_in_card("d", "overview-allocation-legend-row");
  const auto legend_more = all_in_card("d", "overview-allocation-more");
  const auto bars = all_in_card("b", "overview-allocation-bar-row");
  const auto bars_more = all_in_card("b", "overview-allocation-more");
  ASSERT_FALSE(legend.empty());
  ASSERT_EQ(legend_more.size(), 1);
  ASSERT_FALSE(bars.empty());
  ASSERT_EQ(bars_more.size(), 1);
  // The number depends on how many bars fit: with five bars drawn, the line must read "+3 more".
  EXPECT_EQ(static_cast<toolkit::TextLabel*>(bars_more[0])->text().toStdString(),
            "+" + std::to_string(8 - bars.size()) + " more");
  // The view is set back before each click, so a target that does nothing can't pass on the
  // navigation of the one before. The widgets were looked up once, so the cards must keep them
  // while the view changes.
  for (QWidget* target : {legend[0], legend_more[0], bars[0], bars_more[0]}) {
    s.nav.current_view.set(state::View::Overview);
    settle();
    click(target);
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Allocation)
        << target->objectName().toStdString();
  }
}

// The two percent columns say what they are: a heading over each, its right edge on its
// column's, in the ranked list and in the account sections.
TEST_F(OverviewHoldingsAllocation, ThePercentColumnsAreHeaded) {
  show();
  // Right edges are compared in window coordinates, since headings and cells have different
  // parents.
  const auto right_of = [&](QWidget* w) { return w->mapTo(window_, QPoint(w->width(), 0)).x(); };
  // The same checks for both arrangements, with the name passed in to label failures. Headings and
  // cells are looked up on each call, as switching rebuilds the list.
  const auto check = [&](const char* arrangement) {
    const auto day = all_in_card<toolkit::TextLabel>("h", "overview-holdings-heading-day");
    const auto total = all_in_card<toolkit::TextLabel>("h", "overview-holdings-heading-total");
    ASSERT_EQ(day.size(), 1) << arrangement;
    ASSERT_EQ(total.size(), 1) << arrangement;
    EXPECT_TRUE(day[0]->isVisible() && total[0]->isVisible()) << arrangement;
    EXPECT_EQ(day[0]->text().toStdString(), "Today") << arrangement;
    EXPECT_EQ(total[0]->text().toStdString(), "Total") << arrangement;
    int rows = 0;
    for (auto* symbol : parts.grid->card("h")->findChildren<toolkit::TextLabel*>()) {
      const QString text = symbol->text();
      // AAPL must match in full, while the other symbols are known by their first letter. Labels
      // that aren't visible are passed over, as their geometry may be stale.
      if (!symbol->isVisible() || !(text == QStringLiteral("AAPL") || text.startsWith(QLatin1Char('S'))))
        continue;
      // The row's own cells, left to right: the last two are the day's change and the return.
      auto cells =
          symbol->parentWidget()->findChildren<toolkit::TextLabel*>(QString(), Qt::FindDirectChildrenOnly);
      // Sorted by right edge, so the last two cells are the percent columns whatever order the row
      // created them in.
      std::sort(cells.begin(), cells.end(),
                [&](QWidget* a, QWidget* b) { return right_of(a) < right_of(b); });
      ASSERT_GE(cells.size(), 4) << arrangement;
      ++rows;
      EXPECT_EQ(right_of(cells[cells.size() - 1]), right_of(total[0]))
          << arrangement << " " << text.toStdString();
      EXPECT_EQ(right_of(cells[cells.size() - 2]), right_of(day[0]))
          << arrangement << " " << text.toStdString();
    }
    // Without a matched row the loop would check nothing and still pass.
    EXPECT_GT(rows, 0) << arrangement;
  };
  check("ranked");
  QWidget* pill = all_in_card("h", "overview-holdings-grouping").value(0);
  ASSERT_NE(pill, nullptr);
  click(pill);
  settle();
  QWidget* grouped = menu_row(window_, pill, QStringLiteral("By account"));
  ASSERT_NE(grouped, nullptr);
  click(grouped);
  settle();
  check("by account");
}

TEST_F(OverviewHoldingsAllocation, AnAccountHeaderMasksItsTotalAndKeepsItsCount) {
  // Built on its own, with no page or snapshot, so the count and the total are just the values
  // passed in.
  toolkit::View* header = scope.run([] {
    return overview_grid::account_group_header("Brokerage", {10, 20, 30, 255}, 0, core::dec("1234.999"),
                                               core::Currency::USD);
  });
  // The total is rounded to cents and grouped, so 1234.999 reads $1,235.00. A count of zero is
  // still written out.
  EXPECT_EQ(texts_of(header), (std::vector<std::string>{"Brokerage", "0", "$1,235.00"}));
  // The same header object is read again after the flag changes, which shows that its text follows
  // the flag without a rebuild.
  hidden.set(true);
  EXPECT_EQ(texts_of(header), (std::vector<std::string>{"Brokerage", "0", "\u2022\u2022\u2022\u2022\u2022"}))
      << "the total masked in place, the count still shown";
  hidden.set(false);
  // It was never given a parent, so nothing else would delete it.
  delete header;
}

}  // namespace
}  // namespace vek::app::ui
