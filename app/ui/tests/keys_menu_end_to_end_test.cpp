// The menu key on a table opens the menu of the row the keys walked to, the one a right
// press on that row opens, placed at that row, with the pointer resting over another row.
// The menu's own keys then work it: Return runs the first item, Escape closes it and the
// table keeps the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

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

}  // namespace keys_menu_tests
}  // namespace
}  // namespace vek::app::testing
