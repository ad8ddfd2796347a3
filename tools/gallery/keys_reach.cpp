// What the keys reach in the real window as the pointer does, each with its focus ring: the
// Performance page's metric cards walked by the arrows, a slice of the Allocation ring under
// the keys' cursor with the pointer's hover, a small table's link under its row's cell cursor
// on a security page, and a row of an Overview card's list.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/pages/palette/dispatch.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/main_window.h"
#include "bench/support/portfolio.h"
#include "data/clock.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace keys_reach_shots {

using app::state::View;

void key(testing::Running& app, Qt::Key k) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &app.window(), k);
}

bool tab_to(testing::Running& app, const QWidget* item) {
  // The page stands still first, so each Tab finds the same controls in the same places.
  settle_pointer_in_top_bar(app);
  for (int i = 0; i < 400 && QApplication::focusWidget() != item; ++i) key(app, Qt::Key_Tab);
  return QApplication::focusWidget() == item;
}

// The shown widgets `pick` takes (scrolled into sight or not), top to bottom and then left to
// right.
std::vector<QWidget*> shown(QWidget& window, const std::function<bool(QWidget&)>& pick) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (w->isVisible() && pick(*w)) out.push_back(w);
  std::sort(out.begin(), out.end(), [&](const QWidget* a, const QWidget* b) {
    const QPoint pa = a->mapTo(&window, QPoint());
    const QPoint pb = b->mapTo(&window, QPoint());
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return out;
}

// The place of the first value cell of `row` that holds a link, counted from 1; 0 for none.
int link_cell(QWidget& row) {
  int place = 0;
  for (QObject* o : row.children()) {
    auto* cell = qobject_cast<QWidget*>(o);
    if (!cell || !cell->isVisible()) continue;
    if (place > 0)
      for (auto* v : cell->findChildren<toolkit::View*>())
        if (v->effective_style().cursor == app::theme::Cursor::Pointer) return place;
    ++place;
  }
  return 0;
}

std::vector<Shot> take(testing::Running& app) {
  const app::state::AppState& s = app.state();
  QWidget& window = app.window();
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption) {
    settle_pointer_in_top_bar(app);
    // What the keys are on in sight, as the page laid out after the focus came. Each area is
    // scrolled from its top: where the Tab walk left it depends on how much of the page had
    // come in by each step, and two renders would stand at two places.
    if (QWidget* focused = QApplication::focusWidget()) {
      std::vector<QScrollArea*> areas;
      for (QWidget* up = focused->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) areas.push_back(area);
      for (QScrollArea* area : areas) area->verticalScrollBar()->setValue(0);
      for (QScrollArea* area : areas) area->ensureWidgetVisible(focused, 8, 40);
      settle_pointer_in_top_bar(app);
    }
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };

  s.nav.current_view.set(View::Performance);
  app.wait_until([&] {
    return shown(window, [](QWidget& w) {
             return w.objectName().startsWith(QStringLiteral("performance-metric-"));
           }).size() >= 2;
  });
  const auto cards = shown(
      window, [](QWidget& w) { return w.objectName().startsWith(QStringLiteral("performance-metric-")); });
  if (cards.size() >= 2 && tab_to(app, cards[0])) key(app, Qt::Key_Right);
  shoot("metric cards: Tab to the strip, Right to the second card");

  s.nav.current_view.set(View::Allocation);
  const auto ring = [&] {
    const auto rings = shown(window, [](QWidget& w) {
      return w.objectName() == QStringLiteral("allocation-donut") &&
             qobject_cast<charts::DonutChartView*>(&w);
    });
    return rings.empty() ? nullptr : rings.front();
  };
  app.wait_until([&] { return ring() != nullptr; });
  if (QWidget* donut = ring(); donut && tab_to(app, donut)) {
    key(app, Qt::Key_Right);
    key(app, Qt::Key_Right);
  }
  shoot("the ring: Tab to it, Right twice to the second slice");

  const std::string facts = ::vek::bench::generate(::vek::bench::Size::M).research.facts_symbol;
  const app::palette::PaletteState pal = app::palette::make_palette_state();
  app::palette::dispatch(
      app::palette::DispatchContext{s, pal, std::nullopt, data::SystemClock::shared(), nullptr},
      app::palette::command::OpenSecurity{facts, facts, facts});
  const auto linked_rows = [&] {
    return shown(window, [](QWidget& w) {
      return w.objectName() == QStringLiteral("mini-table-row") && w.focusPolicy() != Qt::NoFocus &&
             link_cell(w) > 0;
    });
  };
  app.wait_until([&] { return !linked_rows().empty(); });
  if (const auto rows = linked_rows(); !rows.empty() && tab_to(app, rows.front())) {
    for (int i = link_cell(*rows.front()); i > 0; --i) key(app, Qt::Key_Right);
  }
  shoot("a small table: Tab to a row, Right to its link (Return follows it)");

  s.nav.current_view.set(View::Overview);
  const auto list_rows = [&] {
    return shown(window, [](QWidget& w) {
      for (QWidget* up = w.parentWidget(); up; up = up->parentWidget())
        if (up->objectName() == QStringLiteral("overview-paged-list")) return toolkit::reached_by_tab(&w);
      return false;
    });
  };
  app.wait_until([&] { return list_rows().size() >= 2; });
  if (const auto rows = list_rows(); rows.size() >= 2 && tab_to(app, rows.front())) key(app, Qt::Key_Down);
  shoot("an overview card's list: Tab to it, Down to its second row");

  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  return shots;
}

}  // namespace keys_reach_shots
}  // namespace

QImage keys_reach_shot(QSize size, const std::string& theme) {
  return real_window_states(app::state::View::Overview, size, theme, keys_reach_shots::take, 4);
}

}  // namespace vek::app::ui::gallery
