// The range brush strip and the event ribbon under a chart: one paint of a 1,000 px brush over
// 2,500 points with 500 event ticks while its window is dragged (labels drawn), and of a
// detailed ribbon holding 2,000 events with the pointer on a group, each against the 16 ms
// frame. Every iteration builds the scene afresh, as a repaint does.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <vector>

#include "app/ui/tests/offscreen_app.h"
#include "app/ui/window/charts/brush_view.h"
#include "app/ui/window/charts/ribbon_view.h"
#include "reactive/reactive.h"

namespace {

namespace ui = vek::app::ui;
using vek::app::brush::BrushData;
using vek::app::events_store::EventMarker;
using vek::app::events_store::EventMarkerKind;
using vek::app::ribbon::RibbonData;

// Times how long two views take to paint into an off-screen image. The helper spreads markers
// evenly over a time span; each benchmark then wraps its data in signals created inside a child
// scope, sizes its view, sets a pointer state that lasts for the whole run, and times only the
// painting. Each view is deleted before its scope is disposed, because it was built on signals
// made there.
constexpr int64_t kT0 = 1'500'000'000;
constexpr int64_t kDay = 86400;

std::vector<EventMarker> events(size_t n, int64_t span) {
  std::vector<EventMarker> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    EventMarker e;
    e.kind = static_cast<EventMarkerKind>(i % 8);
    // Multiplying before dividing keeps the integer spacing exact: 500 events over 2,500 days fall
    // 5 days apart, the last on day 2,495, so the end of the span itself is never reached.
    e.ts = kT0 + static_cast<int64_t>(i) * span / static_cast<int64_t>(n);
    e.id = "e" + std::to_string(i);
    out.push_back(std::move(e));
  }
  return out;
}

void brush_paint(benchmark::State& state) {
  ui::test_support::ensure_offscreen_application("vek-bench-brush");
  ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  BrushData d;
  for (int i = 0; i < 2500; ++i) {
    d.points.emplace_back(kT0 + i * kDay, 1e6 + 4e4 * std::sin(i / 40.0) + 300.0 * (i % 13));
  }
  d.events = events(500, 2500 * kDay);
  d.selection = {kT0 + 1500 * kDay, kT0 + 2200 * kDay};
  auto* view = scope.run([&] {
    return new ui::chart::BrushStripView(vek::reactive::create_signal(std::make_shared<const BrushData>(d)),
                                         vek::reactive::create_signal(vek::core::TimeRange{}));
  });
  view->resize(1000, 44);
  // Qt holds back the resize event of a widget that has not been shown, so the strip gets its size
  // by hand before the pointer calls below.
  view->strip().width = 1000;
  view->strip().height = 44;
  // No release follows, so the drag is still in progress at every timed paint.
  vek::app::brush::press(view->strip(), 700);
  vek::app::brush::move(view->strip(), 650, 20);
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    view->render(&painter);
  }
  delete view;
  scope.dispose();
}
BENCHMARK(brush_paint)->Unit(benchmark::kMillisecond);

void ribbon_detailed_paint(benchmark::State& state) {
  ui::test_support::ensure_offscreen_application("vek-bench-brush");
  ui::test_support::install_default_theme();
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  RibbonData d;
  d.detailed = true;
  d.events = events(2000, 2000 * kDay);
  d.start = static_cast<double>(kT0);
  d.end = static_cast<double>(kT0 + 2000 * kDay);
  auto* view = scope.run([&] {
    return new ui::chart::RibbonView(vek::reactive::create_signal(std::make_shared<const RibbonData>(d)),
                                     std::nullopt, nullptr, [end = d.end] { return end; });
  });
  view->resize(1000, 18);
  // 2,000 events over 1,000 px average two to a pixel, which puts the pointer among crowded marks.
  view->pin_pointer(QPointF(500, 9));
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    view->render(&painter);
  }
  delete view;
  scope.dispose();
}
BENCHMARK(ribbon_detailed_paint)->Unit(benchmark::kMillisecond);

}  // namespace
