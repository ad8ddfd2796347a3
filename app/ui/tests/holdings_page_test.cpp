// The Holdings page offscreen over a fresh window state: two accounts that share a label
// keep a row each, a row's right press opens its two entries at the pointer, Flat regroups
// without building a cell again, the keyboard moves through the page's navigation slot, and
// starring a saved view moves its pill without rebuilding the others.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/holdings/holdings_table.h"
#include "app/logic/pages/holdings/saved_views.h"
#include "app/logic/tests/holding_row_fixture.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/holdings/holdings_cells_view.h"
#include "app/ui/pages/holdings/holdings_page_view.h"
#include "app/ui/pages/holdings/saved_views_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::holdings {
namespace {
namespace holdings_page_test {

state::HoldingRow position(std::string security, std::string account, std::string ticker, std::string value) {
  state::HoldingRow r;
  r.security_id = std::move(security);
  r.account_id = std::move(account);
  r.account_label = "Brokerage";
  r.ticker = std::move(ticker);
  r.name = r.ticker + " Fund";
  r.quantity = "10";
  r.price = "$10.00";
  r.market_value = std::move(value);
  r.weight = "10.0%";
  return app::testing::with_figures_from_texts(r);
}

class HoldingsPage : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    theme_signal().set(core::theme::built_in_default());
    s = scope.run([] { return state::AppState::create_empty(); });
    s.nav.current_view.set(state::View::Holdings);
    // Two manual accounts both called "Brokerage" holding the same fund.
    s.portfolio.holding_rows.set({position("VTI", "acct-1", "VTI", "$300.00"),
                                  position("VTI", "acct-2", "VTI", "$200.00"),
                                  position("BND", "acct-1", "BND", "$100.00")});
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  void show_page(bool then_settle = true, int width = 1280) {
    window = new QWidget;
    window->resize(width, 820);
    QWidget* page = scope.run([&] { return holdings_page(s); });
    page->setParent(window);
    page->setGeometry(0, 0, width, 820);
    window->show();
    if (then_settle) settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  std::vector<QWidget*> rows() const {
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("table-row")))
      if (w->isVisible()) out.push_back(w);
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return out;
  }
  size_t labels_with(const QString& text) const {
    size_t n = 0;
    for (auto* l : window->findChildren<ui::toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == text) ++n;
    return n;
  }

  app::testing::TempHome home;
  state::AppState s;
  QWidget* window = nullptr;
};

TEST_F(HoldingsPage, SharedLabelsKeepARowEachAndTheRowMenuOpensAtThePointer) {
  show_page();
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(labels_with(QStringLiteral("$300.00")), 1u);
  EXPECT_EQ(labels_with(QStringLiteral("$200.00")), 1u);
  ASSERT_TRUE(s.holdings.sort_state.get_untracked()) << "the table's sort is published";

  QWidget* row = rows().front();
  const QPoint at(200, row->height() / 2);
  QTest::mousePress(row, Qt::RightButton, {}, at);
  QTest::mouseRelease(row, Qt::RightButton, {}, at);
  settle();
  const auto items = s.overlays.context_menu_items.get_untracked();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Tags\u2026");
  EXPECT_EQ(items[1].label, "Add note");
  const QPoint in_window = row->mapTo(row->window(), at);
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(),
            (state::WindowPoint{double(in_window.x()), double(in_window.y())}));
}

// Figures as large as a big portfolio's, in both signs: every figure column grows to its widest
// text instead of cutting it.
TEST_F(HoldingsPage, TheWidestAmountsShowWholeAndTheColumnsGrowToThem) {
  state::HoldingRow big = position("AAPL", "acct-1", "AAPL", "$123,456,789.01");
  big.quantity = "1,234,567.8901";
  big.price = "$12,345.67";
  big.cost_basis = "$98,765,432.10";
  big.day_change = "-$1,234,567.89";
  big.gain_loss = "-$24,691,356.91";
  big.gain_loss_pct = "-1,234.56%";
  big.weight = "100.0%";
  state::HoldingRow small = position("BND", "acct-1", "BND", "$100.00");
  small.gain_loss = "+$1.00";
  s.portfolio.holding_rows.set({app::testing::with_figures_from_texts(big), small});
  show_page(true, 1600);
  const std::vector<std::string> texts = {big.quantity,   big.market_value, big.cost_basis,
                                          big.day_change, big.gain_loss,    big.gain_loss_pct};
  for (const std::string& text : texts) {
    ui::toolkit::TextLabel* label = nullptr;
    for (auto* l : window->findChildren<ui::toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == QString::fromStdString(text)) label = l;
    ASSERT_NE(label, nullptr) << text;
    EXPECT_FALSE(label->is_cut()) << text << " shown as " << label->shown_text().toStdString();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << text;
  }
}

// The page is narrower than its table, as the default window is: the account's cash stands
// under Mkt Value with the market values, not past the view's right edge.
TEST_F(HoldingsPage, AnAccountsCashStandsUnderMktValueInANarrowWindow) {
  s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& snap) {
    state::AccountSummary a;
    a.account_id = "acct-1";
    a.display_name = "Brokerage";
    a.cash_text = "$18,073.98";
    snap.accounts = {a};
  });
  show_page(true, 900);
  auto* amount = window->findChild<ui::toolkit::TextLabel*>(QStringLiteral("table-cash-amount"));
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->text(), QStringLiteral("$18,073.98"));
  QWidget* value = nullptr;
  for (auto* l : window->findChildren<ui::toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == QStringLiteral("$300.00")) value = l;
  ASSERT_NE(value, nullptr);
  auto right_edge = [&](QWidget* w) { return w->mapTo(window, QPoint(w->width(), 0)).x(); };
  EXPECT_EQ(right_edge(amount), right_edge(value)) << "ends where the market values end";
  auto* body = window->findChild<ui::components::table::VirtualRows*>();
  EXPECT_GT(body->horizontalScrollBar()->maximum(), 0) << "the table is wider than its view";
  EXPECT_LE(right_edge(amount), body->viewport()->mapTo(window, QPoint(body->viewport()->width(), 0)).x())
      << "inside the view";
}

TEST_F(HoldingsPage, FlatRegroupsWithoutBuildingACellAgainAndKeysMoveThroughTheSlot) {
  show_page();
  const uint64_t built = holdings_cells_built();
  const size_t headers = labels_with(QStringLiteral("Brokerage"));
  EXPECT_GE(headers, 2u) << "one header per account";
  s.holdings.flat_view.set(true);
  settle();
  EXPECT_EQ(holdings_cells_built(), built) << "the kept rows keep their cells";
  EXPECT_EQ(rows().size(), 3u);
  s.holdings.flat_view.set(true);
  settle();
  EXPECT_EQ(holdings_cells_built(), built) << "Flat clicked twice changes nothing";

  // Flat and sorted by value, descending: $300, $200, $100. A plain open points the drawer.
  const auto nav = s.nav.list_navigator.get_untracked();
  ASSERT_TRUE(nav);
  (*nav->move_by)(1);
  (*nav->open)();
  EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(),
            std::pair(std::string("acct-1"), std::string("VTI")));
  (*nav->move_by)(1);
  (*nav->open)();
  EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(),
            std::pair(std::string("acct-2"), std::string("VTI")));
  (*nav->move_by)(-1);
  (*nav->open)();
  EXPECT_EQ(s.overlays.holdings_drawer_target.get_untracked(),
            std::pair(std::string("acct-1"), std::string("VTI")));
}

// Forty positions fill more than a screen: the first turns of the loop build a few lines,
// the later ones the rest of the screen, and nothing past it.
TEST_F(HoldingsPage, TheFirstScreenIsBuiltOverFramesAndNothingBelowIt) {
  std::vector<state::HoldingRow> many;
  for (int i = 0; i < 40; ++i)
    many.push_back(position("S" + std::to_string(i), "acct-1", "S" + std::to_string(i), "$1.00"));
  s.portfolio.holding_rows.set(many);
  show_page(false);
  QApplication::processEvents();
  const size_t first = rows().size();
  EXPECT_GE(first, 1u);
  EXPECT_FALSE(ui::components::table::windows_built(*window));
  int turns = 1;
  for (; turns < 64 && !ui::components::table::windows_built(*window); ++turns) QApplication::processEvents();
  EXPECT_TRUE(ui::components::table::windows_built(*window));
  EXPECT_GT(turns, 2);
  EXPECT_GT(rows().size(), first + 2 * app::holdings::kHoldingsLinesPerFrame);
  EXPECT_LT(rows().size(), 30u) << "lines below the screen are not built";
}

// A snapshot in a new base currency lands as new rows under the same keys: every row on
// screen then reads in the new base, the groups and the order stay, and a row scrolled into
// view afterwards is built from the new rows too.
TEST_F(HoldingsPage, ANewBaseReachesEveryRowShownAndEveryRowScrolledTo) {
  auto rows_in = [](const std::string& sign) {
    std::vector<state::HoldingRow> out;
    for (int i = 0; i < 40; ++i) {
      const std::string id = "S" + std::to_string(100 + i);
      out.push_back(position(id, i % 2 ? "acct-2" : "acct-1", id, sign + std::to_string(900 - i) + ".00"));
      out.back().price = sign + "10.00";
    }
    return out;
  };
  s.portfolio.holding_rows.set(rows_in("$"));
  show_page();
  auto built = [&] {
    for (int turns = 0; turns < 64 && !ui::components::table::windows_built(*window); ++turns) settle();
    return ui::components::table::windows_built(*window);
  };
  ASSERT_TRUE(built());
  // The amounts each shown row reads, top to bottom, and the group headers.
  auto shown = [&] {
    std::vector<QString> out;
    for (QWidget* row : rows()) {
      QString line;
      for (auto* l : row->findChildren<ui::toolkit::TextLabel*>())
        if (l->isVisible() && (l->text().startsWith('$') || l->text().startsWith(QChar(0x20AC))))
          line += l->text() + ' ';
      out.push_back(line);
    }
    return out;
  };
  auto headers = [&] {
    std::vector<std::string> out;
    for (auto* l : window->findChildren<ui::toolkit::TextLabel*>())
      if (l->isVisible() && l->text().endsWith(QStringLiteral(" rows")))
        out.push_back(l->text().toStdString());
    return out;
  };
  const std::vector<QString> before = shown();
  const std::vector<std::string> groups = headers();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(groups, std::vector<std::string>{"20 rows"}) << "the first account's header on screen";

  s.portfolio.holding_rows.set(rows_in("\u20ac"));
  ASSERT_TRUE(built());
  const std::vector<QString> after = shown();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_FALSE(before[i].isEmpty());
    EXPECT_EQ(after[i], QString(before[i]).replace('$', QChar(0x20AC)))
        << "row " << i << " keeps its place in the new base";
  }
  EXPECT_EQ(headers(), groups);

  // A wheel turn down the body brings rows built after the switch into view.
  auto* body = window->findChild<ui::components::table::VirtualRows*>(QStringLiteral("table-body"));
  ASSERT_NE(body, nullptr);
  const QPoint at = body->viewport()->rect().center();
  for (int turn = 0; turn < 12; ++turn) {
    QWheelEvent wheel(at, body->viewport()->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(body->viewport(), &wheel);
    settle();
  }
  ASSERT_TRUE(built());
  ASSERT_GT(body->verticalScrollBar()->value(), 0);
  const std::vector<QString> scrolled = shown();
  ASSERT_FALSE(scrolled.empty());
  EXPECT_NE(scrolled.front(), after.front());
  for (const QString& line : scrolled) {
    EXPECT_FALSE(line.isEmpty());
    EXPECT_FALSE(line.contains('$')) << line.toStdString();
  }
}

// At a large portfolio's widths a snapshot in a new base lands through the builder's rows and
// the wants it guessed for them: every row on screen and every row scrolled to reads the new
// base, whole, the widest figure (far down the list, in a sign the dollar rows never showed)
// included.
TEST_F(HoldingsPage, ANewBaseGuessedAheadShowsEveryFigureWhole) {
  constexpr int kHeld = 240;
  auto held = [](const std::string& sign, uint64_t digest) {
    state::PortfolioSnapshot snap;
    snap.base_currency = sign == "$" ? core::Currency::USD : core::Currency::EUR;
    for (int i = 0; i < kHeld; ++i) {
      state::PositionRow p;
      p.security_id = "S" + std::to_string(1000 + i);
      p.account_id = i % 2 ? "acct-2" : "acct-1";
      p.account_name = "Brokerage";
      p.symbol = p.security_id;
      p.name = p.symbol + " Fund";
      p.value = kHeld - i;
      p.quantity = 10;
      p.quantity_text = "10";
      p.price_text = sign + "1" + std::to_string(i) + ".00";
      p.value_text = sign + std::to_string(kHeld - i) + ".00";
      snap.positions.push_back(std::move(p));
    }
    // The last row by value holds the widest figure.
    snap.positions.back().value_text = sign + "987,654,321.00";
    snap.digests.positions = digest;
    return snap;
  };
  auto land = [&](state::PortfolioSnapshot snap) {
    window::make_holding_rows_ahead(snap);
    window::apply_portfolio_snapshot(s, std::move(snap));
  };
  land(held("$", 9101));
  show_page(true, 1600);
  auto built = [&] {
    for (int turns = 0; turns < 64 && !ui::components::table::windows_built(*window); ++turns) settle();
    return ui::components::table::windows_built(*window);
  };
  ASSERT_TRUE(built());
  settle();  // the table hands its advances out in a turn of its own

  land(held("\u20ac", 9102));
  ASSERT_NE(window::holding_wants_made_ahead(s.portfolio.holding_rows.get_untracked().list()), nullptr)
      << "the builder guessed the new rows' wants";
  ASSERT_TRUE(built());
  // Every figure on screen in the new base and not cut; how many were seen.
  auto whole_in_euros = [&] {
    size_t seen = 0;
    for (QWidget* row : rows())
      for (auto* l : row->findChildren<ui::toolkit::TextLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty()) continue;
        EXPECT_FALSE(l->text().contains('$')) << l->text().toStdString();
        EXPECT_GE(l->width(), QFontMetricsF(l->font()).horizontalAdvance(l->text()))
            << l->text().toStdString() << " is cut";
        if (l->text().startsWith(QChar(0x20AC))) ++seen;
      }
    return seen;
  };
  EXPECT_GT(whole_in_euros(), 20u);

  auto* body = window->findChild<ui::components::table::VirtualRows*>(QStringLiteral("table-body"));
  ASSERT_NE(body, nullptr);
  const QPoint at = body->viewport()->rect().center();
  for (int turn = 0; turn < 400 && body->verticalScrollBar()->value() < body->verticalScrollBar()->maximum();
       ++turn) {
    QWheelEvent wheel(at, body->viewport()->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(body->viewport(), &wheel);
    settle();
  }
  ASSERT_TRUE(built());
  ASSERT_EQ(body->verticalScrollBar()->value(), body->verticalScrollBar()->maximum());
  EXPECT_EQ(labels_with(QStringLiteral("\u20ac987,654,321.00")), 1u) << "the widest figure scrolled to";
  EXPECT_GT(whole_in_euros(), 20u);
}

// The ages' tick runs only while the page shows: a page built ahead or left behind wakes
// the window no more, not even through a refresh, and shown again it ticks at once.
TEST_F(HoldingsPage, TheAgesTickOnlyWhileThePageShows) {
  show_page();
  QWidget* root = window->findChild<QWidget*>(QStringLiteral("holdings-page"));
  ASSERT_NE(root, nullptr);
  auto* tick = root->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(tick, nullptr);
  EXPECT_TRUE(tick->isActive());
  EXPECT_EQ(tick->interval(), 1000);
  s.nav.current_view.set(state::View::Tags);
  EXPECT_FALSE(tick->isActive());
  s.status.prices_refreshing.set(true);
  EXPECT_FALSE(tick->isActive()) << "a refresh wakes no hidden page";
  s.nav.current_view.set(state::View::Holdings);
  EXPECT_TRUE(tick->isActive());
  EXPECT_EQ(tick->interval(), 100) << "the spinner's pace while the refresh runs";
}

// A weight typed as letters is said at the field and filters nothing away; the text stays
// as typed until the person mends it.
TEST_F(HoldingsPage, AWeightThatDoesNotReadIsSaidAtItsFieldAndFiltersNothing) {
  show_page();
  auto visible_label = [&](const QString& text) -> ui::toolkit::TextLabel* {
    for (auto* l : window->findChildren<ui::toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == text) return l;
    return nullptr;
  };
  ui::toolkit::TextLabel* chip = visible_label(QStringLiteral("Weight"));
  ASSERT_NE(chip, nullptr);
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
  settle();
  QLineEdit* min = nullptr;
  for (auto* e : window->findChildren<QLineEdit*>())
    if (e->isVisible() && e->placeholderText() == QStringLiteral("Min")) min = e;
  ASSERT_NE(min, nullptr) << "the Weight popover is open";
  QTest::mouseClick(min, Qt::LeftButton, {}, min->rect().center());
  QTest::keyClicks(min, QStringLiteral("abc"));
  settle();
  auto* line = window->findChild<ui::toolkit::TextLabel*>(QStringLiteral("range-refusal"));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text(), QStringLiteral("Min: it is not a number; type a percent such as 5 or 12.5"));
  EXPECT_EQ(min->text(), QStringLiteral("abc")) << "the typed text stays";
  EXPECT_EQ(rows().size(), 3u) << "nothing filtered away on a bound that does not read";
  EXPECT_NE(visible_label(QStringLiteral("Weight")), nullptr) << "the chip names no bound";

  QTest::keyClick(min, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(min, QStringLiteral("11"));
  settle();
  EXPECT_FALSE(line->isVisible());
  EXPECT_TRUE(rows().empty()) << "every row weighs 10 %";
}

TEST_F(HoldingsPage, TheDividerAfterTheViewsShowsOnlyWithTheSection) {
  show_page();
  // The bar's dividers in the order of its items: the first follows the views.
  auto divider_shown = [&] {
    const auto* toolbar = window->findChild<QWidget*>(QStringLiteral("holdings-toolbar"));
    if (!toolbar) return false;
    const auto rules = toolbar->findChildren<QWidget*>(QStringLiteral("filter-divider"));
    return !rules.isEmpty() && rules.front()->isVisible();
  };
  EXPECT_FALSE(divider_shown()) << "no views, nothing to save";
  state::SavedViewRow v;
  v.id = "a";
  v.scope = "holdings";
  v.name = "Alpha";
  s.holdings.saved_views.set({v});
  settle();
  EXPECT_TRUE(divider_shown());
}

TEST_F(HoldingsPage, StarringMovesOnePillToTheFrontWithoutRebuildingTheOthers) {
  auto named = [](const char* id, const char* name) {
    state::SavedViewRow r;
    r.id = id;
    r.scope = "holdings";
    r.name = name;
    return r;
  };
  s.holdings.saved_views.set({named("a", "Alpha"), named("b", "Beta"), named("c", "Gamma")});
  show_page();
  auto order = [&] {
    std::vector<std::pair<int, std::string>> at;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("saved-view-pill")))
      if (w->isVisible())
        at.push_back({w->mapTo(window, QPoint()).x(), w->property("view_id").toString().toStdString()});
    std::sort(at.begin(), at.end());
    std::vector<std::string> ids;
    for (auto& [_, id] : at) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(labels_with(QStringLiteral("Views")), 1u);
  const uint64_t built = saved_view_pills_built();
  s.holdings.saved_views.update([](std::vector<state::SavedViewRow>& rows) {
    for (auto& r : rows) r.scope = "transactions";
  });
  settle();
  EXPECT_EQ(labels_with(QStringLiteral("Views")), 0u) << "no caption without a holdings view";
  s.holdings.saved_views.update([](std::vector<state::SavedViewRow>& rows) {
    for (auto& r : rows) r.scope = "holdings";
  });
  settle();
  const uint64_t rebuilt = saved_view_pills_built();
  app::holdings::set_default_saved_view(s.holdings, s.shared, "c");
  settle();
  EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(saved_view_pills_built(), rebuilt) << "no pill was built again";
  EXPECT_EQ(rebuilt, built + 3) << "pills that left the list come back new";

  // A click on a pill selects it; the Save view button shows only once the page differs.
  EXPECT_EQ(labels_with(QStringLiteral("Save view")), 0u);
  s.holdings.search_text.set("vti");
  s.holdings.filters_active.set(true);
  settle();
  EXPECT_EQ(labels_with(QStringLiteral("Save view")), 1u);
}

}  // namespace holdings_page_test
}  // namespace
}  // namespace vek::app::ui::holdings
