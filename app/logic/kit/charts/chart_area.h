#pragma once
// One paint of the line chart view: from its spec, size, pointer and page signals to the
// list of paint operations, in layer order: axes, event lines, bands, the primary data,
// reference lines, drawings, event pins, one details box, the crosshair. The view keeps the
// state that lives between paints (motion, tick fades) and hands it in.

#include <optional>
#include <span>

#include "app/logic/kit/charts/crosshair.h"
#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/line_morph.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/charts/ticks.h"

namespace vek::app::charts {

// What the page's optional signals held at this paint: an outer none means the signal was
// not given, an inner none that it holds nothing.
struct ChartAreaInputs {
  std::optional<Range> window;
  std::optional<Point> hover;
  std::optional<std::optional<double>> shared_hover;
  std::optional<std::optional<double>> hover_sync;
  std::optional<std::optional<size_t>> selected_pin;
  std::optional<std::optional<size_t>> highlighted_event;
  std::optional<EventPin> hovered_pin;
  bool external_crosshair = false;
};

struct ChartAreaState {
  ChartMotion motion;
  TickSet value_ticks;
  TickSet time_ticks;
};

// Where the pointer itself changes the picture: anywhere while the view draws its own
// crosshair, else only near a pin (its details box) or a reference line (its note).
struct HoverTargets {
  bool everywhere = false;
  std::vector<Point> pins;
  std::vector<double> ref_xs;
};
// Whether moving the pointer from `before` to `after` (none: off the view) changes the scene.
bool hover_changes_scene(const HoverTargets& targets, std::optional<Point> before,
                         std::optional<Point> after);

struct ChartPaint {
  Scene scene;
  HoverTargets hover_targets;
  std::optional<ChartScale> scale;  // none when nothing but the empty state was painted
  bool repaint = false;             // an animation or fade still moves
};

ChartPaint paint_chart_area(ChartAreaState& state, const ChartSpec& spec, const ChartAreaInputs& inputs,
                            double width, double height, Instant now, bool no_motion, const ChartLook& look,
                            const MeasureText& measure);

namespace line_chart {

// What the hover reads of the chart description: its series, bars, style and value kind.
HoverChart hover_chart(const ChartSpec& spec);

// The empty text's lines centred in the whole view.
void paint_empty_state(Scene& scene, const std::string& text, double width, double height,
                       const ChartLook& look, const MeasureText& measure);

// Each run of two or more points closed down to the baseline and filled.
void fill_to_baseline(Scene& scene, std::span<const std::vector<Point>> runs, double baseline_y, Color color);

struct CandleStyle {
  float wick_width = 1;
  float body_ratio = 0.7f;
  Color up;
  Color down;
  bool hollow_up = false;
};
void paint_candles(Scene& scene, const ChartScale& scale, std::span<const core::ChartBar> bars,
                   const CandleStyle& style);

// The first series above and below the baseline in two fills, the baseline, then the line.
void paint_baseline_split(Scene& scene, const ChartScale& scale, const ChartSeries& s, double baseline,
                          const ChartLook& look);

// Every series from the second on: columns where it has a column base, else a line morphing
// from the shape recorded under its key while the morph has a start.
void paint_secondary_series(Scene& scene, const LineMorph& morph, const ChartScale& scale,
                            std::span<const ChartSeries> series, double t, const ChartLook& look);

}  // namespace line_chart
}  // namespace vek::app::charts
