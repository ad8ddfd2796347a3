#pragma once
// The line chart's whole input, `ChartSpec`: the series and everything drawn around them
// (price bars, bands, event pins and lines, reference lines, drawings), the rules for the
// value range and a few switches. A page builds one as plain data and replaces it whole;
// its content hash lets the view tell new data from the same data rebuilt. Also the
// domains a paint derives from it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/event_pins.h"
#include "app/logic/kit/charts/scale.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/charts/value_format.h"
#include "core/chart/chart_bar.h"
#include "core/chart/drawing.h"

namespace vek::core {
class SipHash13;
}  // namespace vek::core

namespace vek::app::charts {

// Time in seconds since the Unix epoch across, the value up; sorted by time.
using PointList = std::vector<Point>;
using SharedPoints = std::shared_ptr<const PointList>;
using Range = std::pair<double, double>;  // min, max

SharedPoints share_points(PointList points);

// Stored as one byte; any value above 1 draws an area.
enum class SeriesStyle : uint8_t { Solid = 0, Dashed = 1, Area = 2 };

struct ChartSeries {
  std::optional<double> column_base;  // columns from this value instead of a line
  std::string key;                    // identity: crosshair rows, morph pairing, rebase source
  std::optional<std::string> label;
  std::optional<std::string> account_key;
  SharedPoints points;
  Color color;
  SeriesStyle style = SeriesStyle::Solid;
  // Where the stored points end when the line carries its last value on past them (prices
  // that stopped before the range's end): the data ends there, not at the line's end.
  std::optional<double> data_end;
};

// Stored as one byte; every value from 4 up draws columns.
enum class ChartStyle : uint8_t { Line = 0, Candles = 1, HollowCandles = 2, OhlcBars = 3, Columns = 4 };

struct YRangeRule {
  enum class Kind : uint8_t { Padded, EndAtZero, StartAtZero, Fixed };
  Kind kind = Kind::Padded;
  double min = 0;  // Fixed only
  double max = 0;
};

struct ReferenceLine {
  std::string title;
  std::string detail;
  int64_t time = 0;
  std::optional<Color> color;
};

struct Band {
  SharedPoints upper;
  SharedPoints lower;
  Color fill;  // its alpha is not used
};

struct ChartSpec {
  std::optional<Range> y_range;
  std::optional<Range> x_range;
  std::optional<double> baseline;
  std::optional<YRangeRule> y_rule;
  std::vector<ChartSeries> series;
  std::vector<EventPin> pins;
  std::vector<EventPin> event_lines;
  std::vector<ReferenceLine> ref_lines;
  std::vector<core::ChartBar> bars;
  std::vector<core::Drawing> drawings;
  std::vector<Band> bands;
  std::optional<std::string> empty_text;
  std::optional<core::Drawing> pending_drawing;
  double pin_radius = 4.0;
  double pin_outline_width = 1.5;
  bool pin_stems = false;
  std::set<std::string> selected_drawings;  // drawing ids
  uint64_t content_hash = 0;
  double drawing_text_size = 12.0;
  // Pixels under the plot's top the data keeps clear of (a legend drawn over the plot): the
  // value range reaches that much higher. Ignored on a plot under twice as tall.
  double top_inset = 0;
  // That box itself, in the chart's pixels: a value axis label it would cover gives way.
  std::optional<Rect> top_box;
  std::shared_ptr<const std::map<std::string, SharedPoints>> rebase_source;  // by series key
  bool log_scale = false;
  bool show_grid = true;
  bool baseline_follows_window = false;
  bool fib_extend_to_end = false;
  bool rebase_to_window = false;
  bool x_ticks_at_data = false;
  // The tooltip writes its rows as a sub-pane's legend does (shared_places), not in the kind.
  bool legend_figures = false;
  ChartStyle style = ChartStyle::Line;
  ChartValueKind value_kind = ChartValueKind::money(core::Currency::USD);

  // The defaults with the series, the log switch and the series' content hash.
  static ChartSpec with_series(std::vector<ChartSeries> series, bool log_scale);
  // Replaces the bands and adds their hash to the content hash.
  static ChartSpec with_bands(ChartSpec spec, std::vector<Band> bands);
  // The time axis set to cover `span` (none: it fits the data), its hash added likewise.
  static ChartSpec with_time_span(ChartSpec spec, std::optional<Range> span);
};

// The hash of a series list: points, style, column base, colour and label; not the keys.
uint64_t series_hash(std::span<const ChartSeries> series);
// 1, then × 131 + point counts + red + green + blue per band; 1 for no bands.
uint64_t bands_hash(std::span<const Band> bands);
// Adds a text the hashes above cover, so that none, an empty text and a text all differ.
void feed_text(core::SipHash13& h, const std::optional<std::string>& text);

bool is_bar_style(ChartStyle style);
// A style byte as drawn: every value from Columns up is Columns.
ChartStyle drawn_style(ChartStyle style);
// A series style byte as drawn: every value from Area up is Area.
SeriesStyle drawn_series_style(SeriesStyle style);

namespace line_chart {

// The least room right of the plot, for the value axis's labels.
inline constexpr double kValueAxisMinWidth = 60;
// The plot inside a view of this size: 10 px left and top, `axis_width` right (at least
// 60 px, at most half the view), 30 px below.
Rect plot_rect(double width, double height, double axis_width = kValueAxisMinWidth);
// Whether a view of this size paints at all.
bool paintable(double width, double height);
// A series of two or more points, or bars in a bar style.
bool has_data(const ChartSpec& spec);

// A window counts while its start is before its end.
std::optional<Range> active_window(const std::optional<Range>& window);

// The value domain a rule derives from the data's min and max. On a log axis (`log` with
// a positive minimum) the default padding is 5 % of the span in log space, so the bounds
// stay positive and the axis stays logarithmic.
Range value_range(const std::optional<YRangeRule>& rule, double min, double max, bool log = false);

// The value range stretched upwards so that its old top sits `inset` px below the top of a
// plot `height` tall (in log space on a log axis with positive bounds); unchanged for no
// inset or a plot under two insets tall.
Range clear_of_top(Range values, double inset, double height, bool log);

// The value of a sorted point list at time `t`: the first value before it, the last after
// it, else interpolated (the left value where neighbours are closer than 1e-9).
double value_at_time(std::span<const Point> points, double t);

// A series' rebase to the window start: rebased value = ratio × y + offset.
struct Rebase {
  double ratio = 1;
  double offset = 0;
  friend bool operator==(const Rebase&, const Rebase&) = default;
};
// One entry per series; only the rebase source and label sharing with the first series give
// one.
std::vector<std::optional<Rebase>> series_rebases(const ChartSpec& spec, double window_start);

// The baseline of a paint: the chart's own, or the first series' value at the window start when
// it follows the window and that value is finite.
std::optional<double> effective_baseline(const ChartSpec& spec, const std::optional<Range>& window);

// The value domain the data asks for; none when a window holds nothing usable (the caller
// keeps its current domain then).
std::optional<Range> value_target(const ChartSpec& spec, const std::optional<Range>& window,
                                  std::span<const std::optional<Rebase>> rebases,
                                  const std::optional<double>& baseline);
// The one value all the data in view has, when the value range comes from the data by the
// default rule on a linear axis: a flat series (a stale one), whose range is padded by 1.0
// either way. None for data that moves, an explicit range or rule, and a log axis.
std::optional<double> flat_value(const ChartSpec& spec, const std::optional<Range>& window,
                                 std::span<const std::optional<Rebase>> rebases,
                                 const std::optional<double>& baseline);
// The domain drawn when no usable one exists: [0, 1] with a window, else every value padded.
Range fallback_value_domain(const ChartSpec& spec, const std::optional<Range>& window);
// The window, else an explicit range, else the data's times; a flat span gets a second
// each side.
Range time_domain(const ChartSpec& spec, const std::optional<Range>& window);

// The indices [first, last) drawn for a window: one point beyond each edge where there is
// one, so lines reach the plot's edges.
std::pair<size_t, size_t> visible_span(std::span<const Point> points, double x_min, double x_max);

// Where an event sits: on its series, else at its clamped time half-way up the plot.
Point pin_anchor(const ChartScale& scale, std::span<const ChartSeries> series, const EventPin& pin);

}  // namespace line_chart
}  // namespace vek::app::charts
