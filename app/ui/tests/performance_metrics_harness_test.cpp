// The Performance page's metrics band in the real window on the seeded M portfolio, placed
// in the Performance page's slot: "Minimize metrics" turns the six cards into the 44 px bar
// of six compact items and stores "true"; after a restart the bar comes back with the
// window's figures, and a click on it brings the cards back and stores "false".
#include <gtest/gtest.h>

#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <optional>
#include <string>

#include "app/logic/pages/performance/page_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/performance/metrics_header_view.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

namespace performance_metrics_harness_test {

constexpr const char* kKey = "performance.metrics_minimized";
const QRegularExpression kCompact("^performance-compact-item-[a-z_0-9]+$");
const QRegularExpression kCard("^performance-metric-[a-z_0-9]+$");

std::optional<std::string> stored(data::SqliteRepository& repo) {
  auto read = data::repo::get_setting(repo, kKey);
  return read ? *read : std::nullopt;
}

// The metrics band over the page's own state, in the Performance page's slot, for the
// scope's life.
struct MountedBand {
  explicit MountedBand(Running& app) : scope(reactive::Scope::root().child()) {
    const state::AppState& s = app.state();
    app.open(state::View::Performance);
    host = app.window().findChild<ui::toolkit::View*>(QStringLiteral("page-performance"));
    if (!host) return;
    scope.run([&] {
      page = performance::make_page_state(s);
      performance::install_page_effects(page, s);
      band = ui::performance::metrics_area(performance::metrics_context(s, page));
    });
    host->add(band);
  }
  ~MountedBand() {
    delete band;
    scope.dispose();
  }
  QWidget* find(const QString& name) const { return band ? band->findChild<QWidget*>(name) : nullptr; }
  int count(const QRegularExpression& names) const {
    return band ? int(band->findChildren<ui::toolkit::View*>(names).size()) : 0;
  }
  reactive::Scope scope;
  ui::toolkit::View* host = nullptr;
  performance::PerformancePageState page;
  QPointer<ui::toolkit::View> band;
};

TEST(PerformanceMetricsEndToEnd, MinimizeRestartAndExpandAgain) {
  Harness harness(Seed::M);
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_FALSE(app.state().layout.performance_metrics_minimized.get_untracked());
    MountedBand mounted(app);
    ASSERT_NE(mounted.host, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return mounted.count(kCard) == 6 && mounted.band->isVisible(); }));
    QWidget* minimize = mounted.find(QStringLiteral("performance-minimize-metrics"));
    ASSERT_NE(minimize, nullptr);
    QTest::mouseClick(minimize, Qt::LeftButton, {}, minimize->rect().center());
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* bar = mounted.find(QStringLiteral("performance-metrics-bar"));
      return bar && bar->isVisible() && bar->height() == 44 && mounted.count(kCompact) == 6 &&
             mounted.count(kCard) == 0;
    }));
    ASSERT_TRUE(app.wait_until([&] { return stored(app.repository()) == "true"; }));
  });
  ASSERT_TRUE(first.clean()) << first.error;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    EXPECT_TRUE(app.state().layout.performance_metrics_minimized.get_untracked()) << "read back at start-up";
    MountedBand mounted(app);
    ASSERT_NE(mounted.host, nullptr);
    QWidget* bar = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      bar = mounted.find(QStringLiteral("performance-metrics-bar"));
      return bar && bar->isVisible() && mounted.count(kCompact) == 6;
    }));
    // The window's figures reach the bar: the time-weighted return of the seeded portfolio.
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* item = mounted.find(QStringLiteral("performance-compact-item-total_return"));
      auto* value =
          item ? item->findChild<ui::toolkit::TextLabel*>(QStringLiteral("performance-compact-value"))
               : nullptr;
      return value && value->text() != QString::fromUtf8("\u2014");
    }));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    ASSERT_TRUE(app.wait_until([&] { return mounted.count(kCard) == 6 && mounted.count(kCompact) == 0; }));
    EXPECT_FALSE(app.state().layout.performance_metrics_minimized.get_untracked());
    ASSERT_TRUE(app.wait_until([&] { return stored(app.repository()) == "false"; }));
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

}  // namespace performance_metrics_harness_test
}  // namespace
}  // namespace vek::app::testing
