// The Overview's header band, its menus and the widget gallery in the real window on the
// seeded M portfolio, each sheet's states from one start: the header with its four tiles
// and the hint, customizing with the "+" and the badges, and with amounts hidden; the menus
// of a performance card at L, of a metric tile and of the background, the add-widget menu
// and the add-metric menu; the gallery open with two kinds added.
#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace overview_header_shots {

using data::config::WidgetPref;

void settle(testing::Running& app) {
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

QWidget* named(testing::Running& app, const char* name) {
  return app.window().findChild<QWidget*>(QString::fromUtf8(name));
}

QImage header_image(testing::Running& app) {
  settle(app);
  QWidget* header = named(app, "overview-header");
  return header ? header->grab().toImage() : QImage();
}

void rest_pointer(testing::Running& app) { QTest::mouseMove(&app.window(), QPoint(1200, 40)); }

// The window with its menu open, from the top-left corner of the page. The pointer rests off
// the menu first, so no row shows a hover that depends on when its move events arrived.
QImage menu_image(testing::Running& app) {
  rest_pointer(app);
  settle(app);
  // A menu card once came out in other colours in one of two renders: its picture is taken
  // once two grabs a moment apart agree, so a colour still on its way is waited out.
  QImage shown = app.grab();
  for (int i = 0; i < 40; ++i) {
    QTest::qWait(25);
    QImage again = app.grab();
    if (again == shown) break;
    shown = std::move(again);
  }
  return shown;
}

void close_menu(testing::Running& app) {
  app.state().overlays.context_menu_position.set(std::nullopt);
  settle(app);
}

}  // namespace overview_header_shots
}  // namespace

QImage overview_header_shot(QSize size, const std::string& theme) {
  using namespace overview_header_shots;
  std::vector<Shot> shots;
  real_window(testing::Seed::M, app::state::View::Overview, size, theme, [&](testing::Running& app) {
    const app::state::AppState& s = app.state();
    rest_pointer(app);
    shots.push_back({QStringLiteral("four tiles, hint shown"), header_image(app)});
    s.layout.customize_overview.set(true);
    shots.push_back({QStringLiteral("customizing: + and badges"), header_image(app)});
    s.layout.customize_overview.set(false);
    s.prefs.hide_amounts.set(true);
    shots.push_back({QStringLiteral("amounts hidden"), header_image(app)});
    s.prefs.hide_amounts.set(false);
    s.layout.customize_hint_seen.set(true);
    shots.push_back({QStringLiteral("hint dismissed"), header_image(app)});
  });
  if (shots.size() != 4 || shots[0].image.isNull()) return {};
  QSize cell;
  for (const Shot& shot : shots) cell = cell.expandedTo(shot.image.size() / shot.image.devicePixelRatio());
  return shot_grid(shots, cell, theme == "Light Vek");
}

QImage overview_menus_shot(QSize size, const std::string& theme) {
  using namespace overview_header_shots;
  std::vector<Shot> shots;
  real_window(testing::Seed::M, app::state::View::Overview, size, theme, [&](testing::Running& app) {
    auto* grid = app.window().findChild<overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
    if (!grid || !app.wait_until([&] { return grid->card("w1") != nullptr; })) return;
    rest_pointer(app);
    // The window was just resized for the sheet: a card pressed before its layout settles
    // opens its menu where the card was, not where the picture shows it.
    settle_geometry(app.window());
    // The performance card (at L in the Default layout).
    QWidget* card = grid->card("w1");
    QTest::mousePress(card, Qt::RightButton, {}, QPoint(60, 60));
    shots.push_back({QStringLiteral("widget menu: performance at L"), menu_image(app)});
    close_menu(app);

    auto* strip = app.window().findChild<sortable::CardStrip*>(QStringLiteral("overview-metric-strip"));
    if (QWidget* tile = strip ? strip->card("unrealized") : nullptr) {
      QTest::mousePress(tile, Qt::RightButton, {}, QPoint(20, 10));
      shots.push_back({QStringLiteral("metric menu"), menu_image(app)});
      close_menu(app);
    }

    QWidget* date = named(app, "overview-date");
    if (!date) return;
    QTest::mousePress(date, Qt::RightButton, {}, QPoint(6, 6));
    shots.push_back({QStringLiteral("background menu"), menu_image(app)});
    if (!app.click_text(QString::fromUtf8("Add widget\u2026")) ||
        !app.wait_until([&] { return app.find_text(QStringLiteral("Browse gallery\u2026")); }))
      return;
    shots.push_back({QStringLiteral("add-widget menu"), menu_image(app)});
    close_menu(app);

    QTest::mousePress(date, Qt::RightButton, {}, QPoint(6, 6));
    settle(app);
    if (!app.click_text(QString::fromUtf8("Choose metrics\u2026")) ||
        !app.wait_until([&] { return app.state().overlays.context_menu_items.get_untracked().size() == 26; }))
      return;
    shots.push_back({QStringLiteral("add-metric menu with its suffixes"), menu_image(app)});
  });
  if (shots.size() != 5) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

QImage widget_gallery_shot(QSize size, const std::string& theme) {
  using namespace overview_header_shots;
  return real_window(testing::Seed::M, app::state::View::Overview, size, theme, [](testing::Running& app) {
    const app::state::AppState& s = app.state();
    // Two single kinds and a metric tile: Performance and Tags show as added.
    std::vector<WidgetPref> layout;
    for (const WidgetPref& w : s.layout.overview_layout.get_untracked())
      if (w.kind == "performance" || w.kind == "tags" || w.kind == "metric") layout.push_back(w);
    s.layout.overview_layout.set(layout);
    s.layout.widget_gallery_open.set(true);
    rest_pointer(app);
    settle(app);
  });
}

}  // namespace vek::app::ui::gallery
