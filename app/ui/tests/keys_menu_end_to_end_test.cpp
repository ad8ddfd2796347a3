// The menu key on a table opens the menu of the row the keys walked to, the one a right
// press on that row opens, placed at that row, with the pointer resting over another row.
// The menu's own keys then work it: Return runs the first item, Escape closes it and the
// table keeps the keys. On an item the keys reached by Tab (a sidebar row, a small table's
// row and cell, a control of an Overview card, a metric tile) and on the tag card the list
// keys chose, it opens that item's menu there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/donut.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "bench/support/portfolio.h"
#include "data/clock.h"

namespace vek::app::testing {
namespace {
namespace keys_menu_tests {

using ui::test_support::centre_in_window;
using ui::test_support::pointer_click;
using ui::test_support::pointer_move;

void key(Running& app, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  ui::test_support::focus_key(app.window(), k, mods);
}

using ui::test_support::shown_rows;

// The open menu's item labels, top to bottom; empty when no menu shows.
std::vector<std::string> menu_labels(QWidget& window) {
  std::vector<QWidget*> rows;
  for (QWidget* r : window.findChildren<QWidget*>(QStringLiteral("context-menu-row")))
    if (r->isVisible()) rows.push_back(r);
  std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) {
    return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
  });
  std::vector<std::string> out;
  for (QWidget* r : rows) {
    // The icon's glyph comes first (when the row has one), the item's label after it.
    const auto labels = r->findChildren<ui::toolkit::TextLabel*>();
    out.push_back(labels.size() > 1 ? labels[1]->text().toStdString()
                  : labels.empty()  ? std::string()
                                    : labels[0]->text().toStdString());
  }
  return out;
}

bool menu_shows(const state::AppState& s) {
  return s.overlays.context_menu_position.get_untracked().has_value();
}

struct TableCase {
  const char* table;
  state::View page;
  Qt::Key menu_key;
  Qt::KeyboardModifiers mods;
  // Whether the menu's first item ran.
  std::function<bool(const state::AppState&)> first_ran;
};

TEST(KeysMenuEndToEnd, TheMenuKeyOpensTheKeysRowsMenuAtThatRow) {
  const auto tags_open = [](const state::AppState& s) {
    return s.nav.tag_picker_target.get_untracked().has_value();
  };
  const auto security_open = [](const state::AppState& s) {
    return s.nav.current_view.get_untracked() == state::View::Security;
  };
  const std::vector<TableCase> cases{
      {"holdings", state::View::Holdings, Qt::Key_Menu, Qt::NoModifier, tags_open},
      {"transactions", state::View::Transactions, Qt::Key_Menu, Qt::NoModifier, security_open},
      {"transactions by Shift+F10", state::View::Transactions, Qt::Key_F10, Qt::ShiftModifier, security_open},
  };
  Harness harness(Seed::M);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    for (const TableCase& c : cases) {
      SCOPED_TRACE(c.table);
      app.open(state::View::Overview);
      app.open(c.page);
      ASSERT_TRUE(app.wait_until([&] { return shown_rows(*window).size() > 3; }));

      // The pointer's menu of the second row, for comparison.
      pointer_click(window, centre_in_window(shown_rows(*window)[1]), Qt::RightButton);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); }));
      const std::vector<std::string> pointers = menu_labels(*window);
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
      app.open(state::View::Overview);
      app.open(c.page);
      ASSERT_TRUE(app.wait_until([&] { return shown_rows(*window).size() > 3; }));

      // No row chosen (a page keeps its selection across visits): the key opens nothing.
      components::table::dispatch_list_action(s.nav.list_navigator,
                                              core::keymap::KeymapAction::Kind::ListClearFocus);
      pointer_move(window, centre_in_window(shown_rows(*window)[3]));
      key(app, c.menu_key, c.mods);
      QTest::qWait(50);
      EXPECT_FALSE(menu_shows(s)) << "a menu with no row chosen";

      // The keys walk to the second row, the pointer resting on the fourth.
      key(app, Qt::Key_Down);
      key(app, Qt::Key_Down);
      QWidget* row = shown_rows(*window)[1];
      key(app, c.menu_key, c.mods);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); })) << "the key opened no menu";
      EXPECT_EQ(menu_labels(*window), pointers);
      const auto at = s.overlays.context_menu_position.get_untracked();
      ASSERT_TRUE(at);
      const QPoint corner = row->mapTo(window, QPoint(0, row->height()));
      EXPECT_NEAR(at->x, corner.x(), 1.0);
      EXPECT_NEAR(at->y, corner.y(), 1.0);

      // Escape closes it and the table keeps the keys.
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
      key(app, Qt::Key_Up);
      key(app, c.menu_key, c.mods);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); }));
      ASSERT_FALSE(pointers.empty());

      // Return runs the first item.
      const std::string first = menu_labels(*window).front();
      key(app, Qt::Key_Return);
      EXPECT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
      EXPECT_TRUE(app.wait_until([&] { return c.first_ran(s); })) << first << " did not run";
      s.nav.tag_picker_target.set(std::nullopt);
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// Tab from where the focus is until `item` holds it; false when `most` presses do not reach it.
bool tab_to(Running& app, const QWidget* item, int most = 400) {
  for (int i = 0; i < most && QApplication::focusWidget() != item; ++i) key(app, Qt::Key_Tab);
  return QApplication::focusWidget() == item;
}

// The page scrolled so that `w` shows: a press goes where the pointer is.
void scroll_to(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w, 8, 40);
  QApplication::processEvents();
}

// The secondary press's menu at `at` (a point in the window), closed again.
std::vector<std::string> pointers_menu(Running& app, QWidget* window, QPoint at) {
  pointer_click(window, at, Qt::RightButton);
  if (!app.wait_until([&] { return !menu_labels(*window).empty(); })) return {};
  std::vector<std::string> labels = menu_labels(*window);
  key(app, Qt::Key_Escape);
  app.wait_until([&] { return !menu_shows(app.state()); });
  return labels;
}

// The menu key on the item the keys are on: its menu, as a right press on it opens it, at
// the item's lower left corner, never at the pointer resting in the middle of the window.
void expect_keys_menu_at(Running& app, QWidget* window, const QWidget* item,
                         const std::vector<std::string>& pointers) {
  const state::AppState& s = app.state();
  ASSERT_FALSE(pointers.empty()) << "a right press opened no menu";
  pointer_move(window, window->rect().center());
  ASSERT_TRUE(tab_to(app, item)) << "Tab does not reach it";
  key(app, Qt::Key_Menu);
  ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); })) << "the key opened no menu";
  EXPECT_EQ(menu_labels(*window), pointers);
  const auto at = s.overlays.context_menu_position.get_untracked();
  ASSERT_TRUE(at);
  // The lower left corner of what shows of it (a wide table's row runs under its card's edge).
  const QRect shown = item->visibleRegion().boundingRect();
  const QPoint corner = item->mapTo(window, QPoint(shown.left(), shown.bottom()));
  EXPECT_NEAR(at->x, corner.x(), 1.0);
  EXPECT_NEAR(at->y, corner.y(), 1.0);
  key(app, Qt::Key_Escape);
  ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
  EXPECT_EQ(QApplication::focusWidget(), item) << "the focus goes back to the item";
}

TEST(KeysMenuEndToEnd, TheMenuKeyOpensTheFocusedItemsMenuAtTheItem) {
  const std::string facts = ::vek::bench::generate(::vek::bench::Size::S).research.facts_symbol;
  ASSERT_FALSE(facts.empty());
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->resize(1440, 900);

    {
      SCOPED_TRACE("a sidebar row");
      app.open(state::View::Holdings);
      QWidget* workspace = nullptr;
      ASSERT_TRUE(app.wait_until([&] {
        workspace = window->findChild<QWidget*>(QStringLiteral("sidebar-workspace-row"));
        return workspace && workspace->isVisible();
      }));
      const auto pointers = pointers_menu(app, window, centre_in_window(workspace));
      ASSERT_NO_FATAL_FAILURE(expect_keys_menu_at(app, window, workspace, pointers));
      // Shift+F10 is the same key, and the list's selected row keeps its own menu.
      key(app, Qt::Key_F10, Qt::ShiftModifier);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); }));
      EXPECT_EQ(menu_labels(*window), pointers);
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
    }

    {
      SCOPED_TRACE("a small table's row and cell");
      const palette::PaletteState pal = palette::make_palette_state();
      palette::dispatch(palette::DispatchContext{s, pal, std::nullopt, data::SystemClock::shared(), nullptr},
                        palette::command::OpenSecurity{facts, facts, facts});
      std::vector<QWidget*> rows;
      ASSERT_TRUE(app.wait_until([&] {
        rows.clear();
        for (QWidget* r : window->findChildren<QWidget*>(QStringLiteral("mini-table-row")))
          if (r->isVisible() && r->focusPolicy() != Qt::NoFocus &&
              r->findChildren<ui::toolkit::TextLabel*>().size() >= 3)
            rows.push_back(r);
        return rows.size() >= 2 && rows[0]->parentWidget() == rows[1]->parentWidget();
      })) << "no small table with a copy menu shows";
      QWidget* first = rows[0];
      QWidget* second = rows[1];
      scroll_to(second);
      // The row's label cell, then its value cells.
      const auto parts_of = [](QWidget* row) {
        std::vector<QWidget*> parts;
        for (QObject* o : row->children())
          if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) parts.push_back(w);
        return parts;
      };
      ASSERT_GE(parts_of(first).size(), 2U);
      const auto row_menu = pointers_menu(app, window, centre_in_window(parts_of(first)[0]));
      ASSERT_NO_FATAL_FAILURE(expect_keys_menu_at(app, window, first, row_menu));
      EXPECT_EQ(row_menu, (std::vector<std::string>{"Copy row", "Copy table"}));

      // Down walks to the next row, Right to its first value: the menu then copies that value.
      key(app, Qt::Key_Down);
      ASSERT_EQ(QApplication::focusWidget(), second);
      // The table's rows are one stop for Tab: from a row Tab goes on past the row's own links
      // to what follows, never to another row, and Shift+Tab comes back to the row it left.
      const auto in_second = [&] {
        const QWidget* f = QApplication::focusWidget();
        return f && (f == second || second->isAncestorOf(f));
      };
      for (int i = 0; i < 8 && in_second(); ++i) key(app, Qt::Key_Tab);
      ASSERT_FALSE(in_second());
      EXPECT_NE(QApplication::focusWidget()->parentWidget(), second->parentWidget())
          << "Tab stopped at another row of the same table";
      for (int i = 0; i < 8 && QApplication::focusWidget() != second; ++i)
        key(app, Qt::Key_Backtab, Qt::ShiftModifier);
      ASSERT_EQ(QApplication::focusWidget(), second);
      const std::vector<QWidget*> parts = parts_of(second);
      ASSERT_GE(parts.size(), 2U);
      QWidget* cell = parts[1];
      const auto cell_menu = pointers_menu(app, window, centre_in_window(cell));
      EXPECT_EQ(cell_menu.front(), "Copy value");
      pointer_move(window, window->rect().center());
      ASSERT_TRUE(tab_to(app, second));
      key(app, Qt::Key_Right);
      key(app, Qt::Key_Menu);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); }));
      EXPECT_EQ(menu_labels(*window), cell_menu) << "the keys' cell is the one a right press took";
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
    }

    {
      SCOPED_TRACE("a control of an Overview card");
      app.open(state::View::Overview);
      QWidget* control = nullptr;
      ASSERT_TRUE(app.wait_until([&] {
        for (QWidget* card : window->findChildren<QWidget*>(QStringLiteral("overview-card"))) {
          if (!card->isVisible()) continue;
          for (QWidget* w : card->findChildren<QWidget*>())
            if (w->isVisible() && !w->visibleRegion().isEmpty() && ui::toolkit::reached_by_tab(w)) {
              control = w;
              return true;
            }
        }
        return false;
      })) << "no card holds a control";
      const auto pointers = pointers_menu(app, window, centre_in_window(control));
      ASSERT_NO_FATAL_FAILURE(expect_keys_menu_at(app, window, control, pointers));

      // A metric tile of the header, which holds no control of its own.
      QWidget* tile = nullptr;
      for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->objectName().startsWith(QStringLiteral("overview-metric-")) &&
            ui::toolkit::reached_by_tab(w)) {
          tile = w;
          break;
        }
      ASSERT_NE(tile, nullptr);
      const auto tiles = pointers_menu(app, window, centre_in_window(tile));
      ASSERT_NO_FATAL_FAILURE(expect_keys_menu_at(app, window, tile, tiles));
    }

    {
      SCOPED_TRACE("the tag card the list keys chose");
      app.open(state::View::Tags);
      std::vector<QWidget*> cards;
      ASSERT_TRUE(app.wait_until([&] {
        cards.clear();
        for (QWidget* c : window->findChildren<QWidget*>(QStringLiteral("tag-card")))
          if (c->isVisible()) cards.push_back(c);
        return cards.size() >= 2;
      }));
      // The first card in reading order, which the first Down chooses.
      std::sort(cards.begin(), cards.end(), [&](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->mapTo(window, QPoint());
        const QPoint pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
      });
      QWidget* first = cards.front();
      const auto pointers = pointers_menu(app, window, centre_in_window(first));
      ASSERT_FALSE(pointers.empty());
      pointer_move(window, centre_in_window(cards[1]));
      key(app, Qt::Key_Down);
      key(app, Qt::Key_Menu);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); })) << "the key opened no menu";
      EXPECT_EQ(menu_labels(*window), pointers);
      const auto at = s.overlays.context_menu_position.get_untracked();
      ASSERT_TRUE(at);
      const QPoint corner = ui::toolkit::key_menu_corner(*first);
      EXPECT_NEAR(at->x, corner.x(), 1.0) << "not at the chosen card";
      EXPECT_NEAR(at->y, corner.y(), 1.0) << "not at the chosen card";
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

// The Performance page's metric cards and the Allocation page's ring take the keys as the
// pointer does: Tab stops once at the cards, the arrows walk them and the menu key opens the
// card's menu, the one a right press opens; on the ring the arrows walk the slices with the
// pointer's hover, the menu key opens the slice's menu and Return drills into the slice.
TEST(KeysMenuEndToEnd, TheKeysReachTheMetricCardsAndTheRingsSlices) {
  Harness harness(Seed::S);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    window->resize(1440, 900);

    {
      SCOPED_TRACE("the metric cards");
      app.open(state::View::Performance);
      std::vector<QWidget*> cards;
      ASSERT_TRUE(app.wait_until([&] {
        cards.clear();
        for (QWidget* w : window->findChildren<QWidget*>())
          if (w->isVisible() && w->objectName().startsWith(QStringLiteral("performance-metric-")))
            cards.push_back(w);
        return cards.size() >= 2;
      })) << "no metric cards show";
      std::sort(cards.begin(), cards.end(), [&](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->mapTo(window, QPoint());
        const QPoint pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
      });
      const auto second = pointers_menu(app, window, centre_in_window(cards[1]));
      const auto first = pointers_menu(app, window, centre_in_window(cards[0]));
      ASSERT_NO_FATAL_FAILURE(expect_keys_menu_at(app, window, cards[0], first));
      key(app, Qt::Key_Right);
      ASSERT_EQ(QApplication::focusWidget(), cards[1]) << "the arrow walks to the next card";
      key(app, Qt::Key_Menu);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); }));
      EXPECT_EQ(menu_labels(*window), second);
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
      // One stop: Tab goes on past the other cards.
      key(app, Qt::Key_Tab);
      const QWidget* after = QApplication::focusWidget();
      ASSERT_NE(after, nullptr);
      EXPECT_FALSE(after->objectName().startsWith(QStringLiteral("performance-metric-")))
          << "Tab stopped at another card";
    }

    {
      SCOPED_TRACE("the ring's slices");
      app.open(state::View::Allocation);
      ui::charts::DonutChartView* donut = nullptr;
      ASSERT_TRUE(app.wait_until([&] {
        for (auto* d : window->findChildren<ui::charts::DonutChartView*>(QStringLiteral("allocation-donut")))
          if (d->isVisible() && !d->visibleRegion().isEmpty() && d->state().slices.size() >= 2) donut = d;
        return donut != nullptr;
      })) << "no ring shows";
      scroll_to(donut);
      const std::vector<app::charts::Point> points = app::charts::donut_key_points(donut->state());
      ASSERT_GE(points.size(), 2U);
      const QPoint slice =
          donut->mapTo(window, QPoint(static_cast<int>(points[0].x), static_cast<int>(points[0].y)));
      const auto pointers = pointers_menu(app, window, slice);
      ASSERT_FALSE(pointers.empty());
      pointer_move(window, QPoint(4, window->height() - 4));
      ASSERT_TRUE(tab_to(app, donut)) << "Tab does not reach the ring";
      key(app, Qt::Key_Right);
      EXPECT_EQ(donut->state().hovered_slice, 0U);
      key(app, Qt::Key_Menu);
      ASSERT_TRUE(app.wait_until([&] { return !menu_labels(*window).empty(); }));
      EXPECT_EQ(menu_labels(*window), pointers);
      const auto at = s.overlays.context_menu_position.get_untracked();
      ASSERT_TRUE(at);
      EXPECT_NEAR(at->x, slice.x(), 1.5) << "at the slice";
      EXPECT_NEAR(at->y, slice.y(), 1.5) << "at the slice";
      key(app, Qt::Key_Escape);
      ASSERT_TRUE(app.wait_until([&] { return !menu_shows(s); }));
      const std::string label = donut->state().slices[0].label;
      const QPointer<QWidget> before(donut);
      key(app, Qt::Key_Return);
      // The drill's trail: "All", then the slice.
      ASSERT_TRUE(app.wait_until([&] {
        for (QWidget* all : window->findChildren<QWidget*>(QStringLiteral("allocation-trail-all")))
          if (all->isVisible()) return true;
        return false;
      })) << "Return drilled into no slice";
      EXPECT_NE(app.find_text(QString::fromStdString(label)), nullptr);
      // The ring drilled into is built anew and the keys stay on it, on its first holding,
      // the pointer resting elsewhere all along.
      ui::charts::DonutChartView* drilled = nullptr;
      ASSERT_TRUE(app.wait_until([&] {
        drilled = qobject_cast<ui::charts::DonutChartView*>(QApplication::focusWidget());
        return drilled && drilled != before.data() &&
               drilled->objectName() == QStringLiteral("allocation-donut");
      })) << "the keys lost the ring";
      EXPECT_EQ(drilled->state().hovered_slice, 0U);
      if (drilled->state().slices.size() >= 2) {
        key(app, Qt::Key_Right);
        EXPECT_EQ(drilled->state().hovered_slice, 1U);
      }
      // Tab goes on from the ring, not from the window's start.
      const std::vector<QWidget*> order = ui::toolkit::controls_in_reading_order(window);
      const auto place = [&](const QWidget* w) {
        return std::find(order.begin(), order.end(), w) - order.begin();
      };
      ASSERT_LT(place(drilled), static_cast<std::ptrdiff_t>(order.size()));
      key(app, Qt::Key_Tab);
      const QWidget* after = QApplication::focusWidget();
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(place(after), place(drilled) + 1) << after->objectName().toStdString();
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace keys_menu_tests
}  // namespace
}  // namespace vek::app::testing
