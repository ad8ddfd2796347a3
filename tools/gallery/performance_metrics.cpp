// The Performance page's metrics band in the real window on the seeded M portfolio, placed at
// the top of the Performance page's slot: the six default cards, all nineteen, a window
// with no figures, the minimised bar, a card frozen mid-drag, a card's menu open, the window
// 700 wide and amounts hidden.
#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/performance/metrics_header_view.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace performance_metrics_shots {

using data::config::MetricPref;

void settle(testing::Running& app) {
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  // A band built again leaves its old views to be deleted; none may be found after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  settle_geometry(app.window());
}

// The band over `ctx`, first in the page's slot; replaces the one before.
struct Band {
  QPointer<QWidget> view;
  reactive::Scope scope = reactive::Scope::root().child();
  ~Band() { clear(); }
  void clear() {
    delete view;
    scope.dispose();
    scope = reactive::Scope::root().child();
  }
};

}  // namespace performance_metrics_shots
}  // namespace

QImage performance_metrics_shot(QSize size, const std::string& theme) {
  using namespace performance_metrics_shots;
  return real_window_states(
      app::state::View::Performance, size, theme,
      [&](testing::Running& app) {
        std::vector<Shot> shots;
        const app::state::AppState& s = app.state();
        auto* host = app.window().findChild<toolkit::View*>(QStringLiteral("page-performance"));
        auto* layout = host ? qobject_cast<QBoxLayout*>(host->layout()) : nullptr;
        if (!layout) return shots;
        QTest::mouseMove(&app.window(), QPoint(size.width() - 20, size.height() - 20));
        // The page's state lives for the whole run; only the band is built again.
        const reactive::Scope page_scope = reactive::Scope::root().child();
        app::performance::PerformancePageState page;
        app::performance::MetricsContext ctx;
        reactive::Signal<app::performance::PerformanceMetrics> nothing;
        page_scope.run([&] {
          page = app::performance::make_page_state(s);
          app::performance::install_page_effects(page, s);
          ctx = app::performance::metrics_context(s, page);
          nothing = reactive::create_signal(app::performance::PerformanceMetrics{});
        });
        app.wait_until([&] { return page.metrics.get_untracked().total_return.has_value(); });
        Band band;
        const auto mount = [&](bool empty) {
          band.clear();
          app::performance::MetricsContext shown = ctx;
          if (empty) shown.metrics = nothing;
          band.view = band.scope.run([&] { return ui::performance::metrics_area(shown); });
          layout->insertWidget(0, band.view);
          settle(app);
        };
        const auto shoot = [&](const char* caption) {
          // The sheet's band stands in for the page's own strip: one strip on the page.
          for (QWidget* own : host->findChildren<QWidget*>(QStringLiteral("performance-metrics")))
            if (own != band.view && own->isVisible()) own->hide();
          settle(app);
          // A series still arriving (the return line after amounts are hidden) changes the
          // picture after the frames stop: shoot once two grabs a moment apart agree.
          QImage shot = app.grab();
          for (int i = 0; i < 20; ++i) {
            app.wait_until([] { return false; }, std::chrono::milliseconds(100));
            settle(app);
            QImage again = app.grab();
            if (again == shot) break;
            shot = std::move(again);
          }
          shots.push_back({QString::fromUtf8(caption), shot});
        };
        const auto prefs = s.layout.performance_metric_prefs;
        const auto defaults = prefs.get_untracked();

        mount(false);
        shoot("default: six cards");
        std::vector<MetricPref> all = defaults;
        for (MetricPref& p : all) p.visible = true;
        prefs.set(all);
        shoot("all nineteen");
        prefs.set(defaults);
        mount(true);
        shoot("no data");
        mount(false);
        s.layout.performance_metrics_minimized.set(true);
        shoot("minimised");
        s.layout.performance_metrics_minimized.set(false);
        settle(app);

        QWidget* card =
            band.view ? band.view->findChild<QWidget*>(QStringLiteral("performance-metric-xirr")) : nullptr;
        QWidget* strip = card ? card->parentWidget() : nullptr;
        if (card && strip) {
          const QPoint from = card->mapTo(strip, card->rect().center());
          QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
          for (int i = 1; i <= 6; ++i) QTest::mouseMove(strip, from + QPoint(30 * i, 6));
          // The held drag keeps its frames running: only the layout is waited for.
          settle_geometry(app.window());
          shots.push_back({QStringLiteral("dragging: Money-Weighted carried right"), app.grab()});
          QTest::mouseRelease(strip, Qt::LeftButton, {}, from);
          prefs.set(defaults);
          settle(app);
        }
        card = band.view ? band.view->findChild<QWidget*>(QStringLiteral("performance-metric-annualized"))
                         : nullptr;
        if (card) {
          QTest::mousePress(card, Qt::RightButton, {}, QPoint(20, 12));
          shoot("menu open on Annualized");
          s.overlays.context_menu_position.set(std::nullopt);
        }
        app.window().resize(700, size.height());
        shoot("narrow 700");
        app.window().resize(size);
        s.prefs.hide_amounts.set(true);
        shoot("amounts hidden");
        s.prefs.hide_amounts.set(false);
        band.clear();
        page_scope.dispose();
        return shots;
      },
      8);
}

}  // namespace vek::app::ui::gallery
