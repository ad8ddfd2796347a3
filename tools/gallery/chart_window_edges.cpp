// The chart page in the real window on the seeded M portfolio at the edges of its room: the
// chart-type menu opened at the row's right end, the drawing rail on short pages (raised,
// then scrolling), focus mode, and stacked panes at a small size.
#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace chart_window_edges_shots {

void settle(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(app.window().width() / 2, 4));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  settle_geometry(app.window());
}

QWidget* shown(testing::Running& app, const QString& name) {
  for (QWidget* w : app.window().findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

void click(testing::Running& app, const QString& name) {
  QWidget* w = shown(app, name);
  if (!w) return;
  QWidget* top = app.window().window();
  const QPoint at = w->mapTo(top, w->rect().center());
  QTest::mouseMove(top->windowHandle(), at);
  QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at);
  settle(app);
}

// The tool rail's layout button of that place (0 one pane … 4 two by two).
void choose_layout(testing::Running& app, int place) {
  QWidget* rail = shown(app, QStringLiteral("tool-rail"));
  if (!rail) return;
  const auto buttons = rail->findChildren<QWidget*>(QStringLiteral("rail-layout"));
  if (place < 0 || place >= static_cast<int>(buttons.size())) return;
  QWidget* top = app.window().window();
  const QPoint at = buttons[place]->mapTo(top, buttons[place]->rect().center());
  QTest::mouseMove(top->windowHandle(), at);
  QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at);
  settle(app);
}

std::vector<Shot> take(testing::Running& app) {
  const app::state::AppState& s = app.state();
  if (!app.wait_until([&] { return shown(app, QStringLiteral("chart-type-button")) != nullptr; })) return {};
  settle(app);
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption) {
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  click(app, QStringLiteral("chart-type-button"));
  shoot("menu-right-edge: the chart-type menu opened at the row's right end, inside the window");
  click(app, QStringLiteral("chart-type-button"));

  app.window().resize(1280, 600);
  shoot("1280x600: the rails raised to fit, the empty pane's call to action whole");
  app.window().resize(1280, 460);
  shoot("1280x460: the rails scroll, every tool in reach; the pane keeps its height and scrolls");
  // The layouts are chosen on the wide page's tool rail (a narrow one floats it).
  for (const auto& [place, caption] :
       {std::pair{3, "1024x700, three panes: the stacked panes keep their least height and scroll"},
        std::pair{4, "1024x700, four panes"}}) {
    app.window().resize(1280, 820);
    settle(app);
    choose_layout(app, place);
    app.window().resize(1024, 700);
    shoot(caption);
  }
  s.chart.focus_mode.set(true);
  shoot("focus mode: rails and tabs hidden, the chart-type button keeps its width");
  s.chart.focus_mode.set(false);
  app.window().resize(1280, 820);
  return shots;
}

}  // namespace chart_window_edges_shots
}  // namespace

QImage chart_window_edges_shot(QSize size, const std::string& theme) {
  return real_window_states(
      app::state::View::Chart, size, theme,
      [&](testing::Running& app) { return chart_window_edges_shots::take(app); }, 6);
}

}  // namespace vek::app::ui::gallery
