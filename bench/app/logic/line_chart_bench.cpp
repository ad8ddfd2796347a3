// The line chart's paint over three series of 5,000 daily points each (a 1200 × 500 view):
// the whole list of paint operations with and without the pointer's crosshair, and the
// LTTB thinning a page applies before handing long series over.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

#include "app/logic/kit/charts/chart_area.h"
#include "app/logic/kit/charts/downsample.h"
#include "core/theme/theme.h"

namespace {

namespace lc = vek::app::charts;

// The seed fixes the walk, so repeated runs of one build paint the same points.
lc::PointList random_walk(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  lc::PointList out;
  out.reserve(n);
  double v = 1000;
  for (size_t i = 0; i < n; ++i) {
    // The floor keeps every value at 1 or above: 1.4 with a step of -0.9 becomes 1, not 0.5.
    v = std::max(1.0, v + step(rng));
    // Times are in seconds, one day of 86,400 apart, and strictly rising.
    out.push_back({1.0e9 + static_cast<double>(i) * 86400.0, v});
  }
  return out;
}

// Seeds 7, 8 and 9 give three different walks, and each series takes another style, so one paint
// covers area, solid and dashed lines.
lc::ChartSpec three_series(size_t points) {
  std::vector<lc::ChartSeries> list;
  for (uint32_t k = 0; k < 3; ++k) {
    lc::ChartSeries s;
    s.key = "s" + std::to_string(k);
    s.points = lc::share_points(random_walk(points, 7 + k));
    s.color = {static_cast<uint8_t>(60 * k), 120, 200, 255};
    s.style = k == 0 ? lc::SeriesStyle::Area : (k == 1 ? lc::SeriesStyle::Solid : lc::SeriesStyle::Dashed);
    list.push_back(std::move(s));
  }
  return lc::ChartSpec::with_series(std::move(list), false);
}

// Estimates a text's size from its byte count instead of asking a font: 10 bytes at size 12
// measure 66 by 15. Text shaping thus stays out of the timings.
lc::TextSize fixed_measure(std::string_view text, const lc::TextStyle& style) {
  return {static_cast<double>(text.size()) * style.size * 0.55, style.size * 1.25};
}

// The chart state is created once and passed to every paint, so anything the painter keeps in it
// carries over between passes.
void paint(benchmark::State& state, bool hover) {
  const lc::ChartSpec spec = three_series(static_cast<size_t>(state.range(0)));
  const lc::ChartLook look = lc::look_of(vek::core::theme::built_in_default(), "Inter");
  lc::ChartAreaState chart;
  lc::ChartAreaInputs in;
  // Halfway across the 1200 wide view and within its height of 500.
  if (hover) in.hover = vek::app::Point{600, 200};
  // The same instant is passed each time, so no time elapses between paints.
  const lc::Instant now{};
  size_t ops = 0;
  for (auto _ : state) {
    lc::ChartPaint p = lc::paint_chart_area(chart, spec, in, 1200, 500, now, true, look, fixed_measure);
    ops = p.scene.size();
    benchmark::DoNotOptimize(p);
  }
  state.counters["ops"] = static_cast<double>(ops);
}

void BM_LineChartPaint(benchmark::State& state) { paint(state, false); }
void BM_LineChartPaintHovered(benchmark::State& state) { paint(state, true); }
BENCHMARK(BM_LineChartPaint)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineChartPaintHovered)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The walk is built before the loop, so only the thinning to a target of 1,000 points is timed.
void BM_Lttb(benchmark::State& state) {
  const lc::PointList pts = random_walk(static_cast<size_t>(state.range(0)), 3);
  for (auto _ : state) benchmark::DoNotOptimize(lc::downsample::lttb(pts, 1000));
}
BENCHMARK(BM_Lttb)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
