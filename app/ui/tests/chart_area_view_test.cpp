// The line chart view off screen: what repaints it, what it writes back to the page's
// signals, and its range animation on the manual clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <chrono>
#include <memory>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/tests/event_counter.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

using namespace std::chrono_literals;
namespace chart_logic = app::charts;
using test_support::EventCounter;

std::shared_ptr<const chart_logic::ChartSpec> spec_up_to(double top) {
  chart_logic::ChartSeries s;
  s.key = "Value";
  s.points = chart_logic::share_points({{0, 0}, {86400, top}});
  s.color = {80, 140, 220, 255};
  return std::make_shared<const chart_logic::ChartSpec>(chart_logic::ChartSpec::with_series({s}, false));
}

class ChartAreaView : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    widgets_.clear();
    UiContextTest::TearDown();
  }
  charts::ChartArea* show(charts::ChartArea* w) {
    widgets_.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(400, 240);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Paints now, as the frame after a repaint request would.
  void paint(QWidget* w) { (void)w->grab(); }

  std::vector<std::unique_ptr<QWidget>> widgets_;
};

TEST_F(ChartAreaView, RepaintsOnItsWatchedSignalsOnly) {
  auto spec = reactive::create_signal(spec_up_to(100));
  charts::ChartAreaSignals signals;
  signals.shared_hover = reactive::create_signal(std::optional<double>());
  signals.external_crosshair = true;
  auto* view = show(new charts::ChartArea(spec, signals));
  EventCounter counter(QEvent::Paint);
  view->installEventFilter(&counter);
  QApplication::processEvents();
  counter.count = 0;

  signals.shared_hover->set(50.0);
  QApplication::processEvents();
  EXPECT_EQ(counter.count, 0) << "the host draws the crosshair";
  spec.set(spec_up_to(200));
  QApplication::processEvents();
  EXPECT_GE(counter.count, 1);
}

TEST_F(ChartAreaView, WritesSizeScaleAndSharedPointer) {
  charts::ChartAreaSignals signals;
  signals.size_out = reactive::create_signal(0.0);
  signals.scale_out = reactive::create_signal(std::optional<chart_logic::ChartScale>());
  signals.shared_hover = reactive::create_signal(std::optional<double>());
  signals.hover_sync = reactive::create_signal(std::optional<double>());
  auto* view = show(new charts::ChartArea(reactive::create_signal(spec_up_to(100)), signals));
  paint(view);
  EXPECT_EQ(signals.size_out->get_untracked(), 400);
  ASSERT_TRUE(signals.scale_out->get_untracked());
  // The least room right of the plot, or a hair more where the widest value badge needs it.
  EXPECT_NEAR(signals.scale_out->get_untracked()->right, 340, 1);

  QMouseEvent move(QEvent::MouseMove, QPointF(120, 80), QPointF(120, 80), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_EQ(signals.shared_hover->get_untracked(), 120.0);
  EXPECT_EQ(signals.hover_sync->get_untracked(), 80.0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_FALSE(signals.shared_hover->get_untracked());
  EXPECT_FALSE(signals.hover_sync->get_untracked());
}

TEST_F(ChartAreaView, RangeGlidesOnTheManualClockAndJumpsUnderReduceMotion) {
  set_prefs([](app::animation::MotionPrefs& p) { p.transitions_enabled = true; });
  auto spec = reactive::create_signal(spec_up_to(100));
  charts::ChartAreaSignals signals;
  signals.scale_out = reactive::create_signal(std::optional<chart_logic::ChartScale>());
  auto* view = show(new charts::ChartArea(spec, signals));
  paint(view);
  const double before = signals.scale_out->get_untracked()->y_max;  // 100 padded by 5 %
  EXPECT_DOUBLE_EQ(before, 105);

  spec.set(spec_up_to(200));
  paint(view);
  EXPECT_DOUBLE_EQ(signals.scale_out->get_untracked()->y_max, before) << "starts where it was";
  clock->advance(75ms);
  paint(view);
  EXPECT_DOUBLE_EQ(signals.scale_out->get_untracked()->y_max, before + (210 - before) * 0.75);
  clock->advance(100ms);
  paint(view);
  EXPECT_DOUBLE_EQ(signals.scale_out->get_untracked()->y_max, 210);

  set_prefs([](app::animation::MotionPrefs& p) { p.os_reduce_motion = true; });
  spec.set(spec_up_to(400));
  paint(view);
  EXPECT_DOUBLE_EQ(signals.scale_out->get_untracked()->y_max, 420);
}

}  // namespace
}  // namespace vek::app::ui
