// The widget options popover in the real window on the seeded M portfolio: the popover of
// each of the nine kinds (allocation with the portfolio's accounts, risk with its constants
// heading), the metric chooser's list open and filtered by "sh", the market widget's symbols
// with hits, with suggestions and with no match, and the panel held inside the page near its
// bottom and left edges. Each picture is the part of the window around the panel.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace widget_options_shots {

using data::config::WidgetPref;
namespace ops = app::overview_grid::ops;

constexpr QSize kCell(640, 720);

void settle(testing::Running& app) {
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

QWidget* panel_of(testing::Running& app) {
  auto* panel = app.window().findChild<QWidget*>(QStringLiteral("overview-options-panel"));
  return panel && panel->isVisible() ? panel : nullptr;
}

// The cell of the window around the panel: its right edge 40 px past the panel's, its
// top 40 px above it, kept inside the window.
QImage around_panel(testing::Running& app) {
  const QImage whole = app.grab();
  QWidget* panel = panel_of(app);
  if (!panel) return whole.copy(QRect(QPoint(0, 0), kCell));
  const QPoint at = panel->mapTo(&app.window(), QPoint(0, 0));
  const double ratio = whole.devicePixelRatio();
  const int w = int(whole.width() / ratio), h = int(whole.height() / ratio);
  const int x = std::clamp(at.x() + panel->width() + 40 - kCell.width(), 0, std::max(w - kCell.width(), 0));
  const int y = std::clamp(at.y() - 40, 0, std::max(h - kCell.height(), 0));
  return whole.copy(
      QRect(int(x * ratio), int(y * ratio), int(kCell.width() * ratio), int(kCell.height() * ratio)));
}

QLineEdit* visible_field(testing::Running& app, const QString& placeholder) {
  for (auto* e : app.window().findChildren<QLineEdit*>())
    if (e->isVisible() && e->placeholderText() == placeholder) return e;
  return nullptr;
}

std::vector<Shot> take_shots(testing::Running& app) {
  std::vector<Shot> shots;
  const state::AppState& s = app.state();
  std::vector<WidgetPref> layout;
  for (const catalog::CardSpec& card : catalog::cards()) {
    WidgetPref w;
    w.id = "o-" + std::string(card.id);
    w.kind = std::string(card.id);
    w.size = card.sizes.front();
    w.options = catalog::default_card_options(card.id);
    layout.push_back(std::move(w));
  }
  // A market widget with chosen symbols, one of them held.
  std::string held;
  s.portfolio.portfolio_snapshot.with_untracked([&](const state::PortfolioSnapshot& snapshot) {
    for (const state::PositionRow& p : snapshot.positions) {
      held = p.symbol;
      if (!held.empty()) break;
    }
  });
  for (WidgetPref& w : layout)
    if (w.kind == "market") w.options["symbols"] = ops::list_value({"SPY", "^VIX", held});
  s.layout.overview_layout.set(layout);
  settle(app);

  const QWidget* page = app.window().findChild<QWidget*>(QStringLiteral("overview-dashboard"));
  const QPoint origin = page ? page->mapTo(&app.window(), QPoint(0, 0)) : QPoint(0, 0);
  const QSize size = page ? page->size() : app.window().size();
  const state::WindowPoint beside{double(origin.x() + size.width() - 200), double(origin.y() + 90)};

  const auto open = [&](const std::string& id, state::WindowPoint at) {
    s.layout.widget_options_target.set(state::WidgetOptionsTarget{id, at});
    app.wait_until([&] { return panel_of(app) != nullptr; });
    settle(app);
  };
  const auto close = [&] {
    s.layout.widget_options_target.set(std::nullopt);
    settle(app);
  };
  for (const WidgetPref& w : layout) {
    open(w.id, beside);
    shots.push_back({QString::fromStdString(w.kind), around_panel(app)});
  }

  open("o-metric", beside);
  if (auto* trigger = app.window().findChild<QWidget*>(QStringLiteral("overview-metric-chooser"))) {
    QTest::mouseClick(trigger, Qt::LeftButton, {}, QPoint(trigger->width() / 2, trigger->height() / 2));
    settle(app);
    if (QLineEdit* field = visible_field(app, QStringLiteral("Search metrics..."))) {
      QTest::keyClicks(field, "sh");
      settle(app);
    }
  }
  shots.push_back({QStringLiteral("metric chooser: open, filtered by \"sh\""), around_panel(app)});
  close();

  const auto typed = [&](const std::string& text, const QString& caption) {
    open("o-market", beside);
    if (QLineEdit* field = visible_field(app, QStringLiteral("Add symbol or name"))) {
      if (!text.empty()) QTest::keyClicks(field, QString::fromStdString(text));
      settle(app);
    }
    shots.push_back({caption, around_panel(app)});
    close();
  };
  typed(held.substr(0, 1),
        QStringLiteral("market: chosen rows and the hits of the first letter of a held symbol"));
  typed("", QStringLiteral("market: chosen rows and suggestions"));
  typed("zzqq", QStringLiteral("market: no matches"));

  open("o-risk", {double(origin.x() + size.width() - 200), double(origin.y() + size.height() - 30)});
  shots.push_back({QStringLiteral("risk: the pointer near the bottom edge"), around_panel(app)});
  close();
  open("o-allocation", {double(origin.x() + 40), double(origin.y() + 200)});
  shots.push_back({QStringLiteral("allocation: the pointer near the left edge"), around_panel(app)});
  close();
  return shots;
}

}  // namespace widget_options_shots
}  // namespace

QImage widget_options_shot(QSize size, const std::string& theme) {
  using namespace widget_options_shots;
  std::vector<Shot> shots;
  const QImage last = real_window(testing::Seed::M, app::state::View::Overview, size, theme,
                                  [&](testing::Running& app) { shots = take_shots(app); });
  if (last.isNull() || shots.empty()) return {};
  return shot_grid(shots, kCell, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
