/*
 * Works out what a line chart needs besides the drawing itself: a hash of its content, the ranges
 * of its two axes and the shift of its percent series when a time window is set. A spec begins in
 * `with_series`, which sets the hash, and the other two builders add to it. For a window, the
 * rebases and the baseline are computed first and handed to `value_target`, and
 * `fallback_value_domain` offers a range when that finds nothing in view. The searches by time
 * need each series sorted by x.
 */
#include "app/logic/kit/charts/line_chart.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/siphash.h"

namespace vek::app::charts {

namespace {

// Min and max of the values seen, NaN never becoming a bound.
struct Extent {
  // Starting the wrong way round lets the first value set both bounds, and an extent that saw no
  // value keeps max < min, which `usable` rejects.
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (std::isnan(v)) return;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  // Only min is tested for being finite, so max may still be infinite here.
  bool usable() const { return max >= min && std::isfinite(min); }
};

// A flat span gets 1 on each side so the range never has zero height; a span of 20 gets 1 as well,
// its 5 %.
double pad_of(double span) { return span < 1e-9 ? 1.0 : span * 0.05; }

// min and max widened by 5 % of their span in log space (a flat series by 10 % each way).
Range log_padded(double min, double max) {
  const double span = std::log(max / min);
  const double factor = span < 1e-9 ? 1.1 : std::exp(span * 0.05);
  return {min / factor, max * factor};
}

// Index of the first point at or after x. Together with `upper_bound_x`, the first point after x,
// it bounds a slice that includes both ends.
size_t lower_bound_x(std::span<const Point> pts, double x) {
  return static_cast<size_t>(
      std::lower_bound(pts.begin(), pts.end(), x, [](const Point& p, double v) { return p.x < v; }) -
      pts.begin());
}

size_t upper_bound_x(std::span<const Point> pts, double x) {
  return static_cast<size_t>(
      std::upper_bound(pts.begin(), pts.end(), x, [](double v, const Point& p) { return v < p.x; }) -
      pts.begin());
}

std::span<const Point> points_of(const ChartSeries& s) {
  if (!s.points) return {};
  return {s.points->data(), s.points->size()};
}
}  // namespace

// The leading 0 or 1 tells no text from an empty one. The closing 0xFF can't occur in valid UTF-8,
// so it marks where the text stops.
void feed_text(core::SipHash13& h, const std::optional<std::string>& text) {
  if (!text) {
    h.feed_u64(0);
    return;
  }
  h.feed_u64(1);
  h.feed(*text);
  h.feed_byte(0xFF);
}

SharedPoints share_points(PointList points) { return std::make_shared<const PointList>(std::move(points)); }

// Counts go in before the items they count, so moving a point from one series to the next changes
// the hash. Doubles are hashed by their bits, which makes 0.0 and -0.0 differ.
uint64_t series_hash(std::span<const ChartSeries> series) {
  core::SipHash13 h;
  h.feed_u64(series.size());
  for (const ChartSeries& s : series) {
    const auto pts = points_of(s);
    h.feed_u64(pts.size());
    for (const Point& p : pts) {
      h.feed_u64(std::bit_cast<uint64_t>(p.x));
      h.feed_u64(std::bit_cast<uint64_t>(p.y));
    }
    h.feed_byte(static_cast<uint8_t>(s.style));
    if (s.column_base) {
      h.feed_byte(1);
      h.feed_u64(std::bit_cast<uint64_t>(*s.column_base));
    } else {
      h.feed_byte(0);
    }
    h.feed_byte(s.color.r);
    h.feed_byte(s.color.g);
    h.feed_byte(s.color.b);
    h.feed_byte(s.color.a);
    feed_text(h, s.label);
  }
  return h.finish();
}

// The factor 131 makes the order of the bands count. A band enters by its point counts and fill
// colour: 10 points on each side with a fill of 1, 2, 3 give 131 + 20 + 6 = 157.
uint64_t bands_hash(std::span<const Band> bands) {
  uint64_t h = 1;
  for (const Band& b : bands) {
    const uint64_t upper = b.upper ? b.upper->size() : 0;
    const uint64_t lower = b.lower ? b.lower->size() : 0;
    h = h * 131 + upper + lower + b.fill.r + b.fill.g + b.fill.b;
  }
  return h;
}

ChartSpec ChartSpec::with_series(std::vector<ChartSeries> series, bool log_scale) {
  ChartSpec spec;
  // Hashed before the move on the next line, which would leave nothing to hash.
  spec.content_hash = series_hash(series);
  spec.series = std::move(series);
  spec.log_scale = log_scale;
  return spec;
}

ChartSpec ChartSpec::with_bands(ChartSpec spec, std::vector<Band> bands) {
  // Without bands the hash stays that of the bare series; `bands_hash` of an empty list is 1 and
  // would shift it. Because it is added, bands and time span can be applied in either order.
  if (!bands.empty()) spec.content_hash += bands_hash(bands);
  spec.bands = std::move(bands);
  return spec;
}

ChartSpec ChartSpec::with_time_span(ChartSpec spec, std::optional<Range> span) {
  if (span) {
    core::SipHash13 h;
    h.feed_u64(std::bit_cast<uint64_t>(span->first));
    h.feed_u64(std::bit_cast<uint64_t>(span->second));
    spec.content_hash += h.finish();
  }
  spec.x_range = span;
  return spec;
}

bool is_bar_style(ChartStyle style) { return style != ChartStyle::Line; }

ChartStyle drawn_style(ChartStyle style) {
  // Goes by the numeric order of the enum: a style placed after Columns is drawn as Columns.
  return static_cast<uint8_t>(style) >= static_cast<uint8_t>(ChartStyle::Columns) ? ChartStyle::Columns
                                                                                  : style;
}

SeriesStyle drawn_series_style(SeriesStyle style) {
  return static_cast<uint8_t>(style) >= static_cast<uint8_t>(SeriesStyle::Area) ? SeriesStyle::Area : style;
}

namespace line_chart {

Rect plot_rect(double width, double height, double axis_width) {
  // The axis takes at most half the width, yet never less than its minimum. The inner max keeps
  // the upper limit from dropping below the lower one on a narrow chart, which `std::clamp` does
  // not allow.
  const double right = std::clamp(axis_width, kValueAxisMinWidth, std::max(kValueAxisMinWidth, width / 2));
  return Rect{10, 10, width - right, height - 30};
}

bool paintable(double width, double height) {
  // The smallest size that passes is 71 by 41.
  return !(width < 1 || height < 1 || width - 70 < 1 || height - 40 < 1);
}

bool has_data(const ChartSpec& spec) {
  for (const ChartSeries& s : spec.series) {
    // A line needs two points, while a single bar is enough below.
    if (s.points && s.points->size() >= 2) return true;
  }
  return is_bar_style(spec.style) && !spec.bars.empty();
}

// An empty or reversed window counts as none. `time_domain` returns a window as it gets it, so
// windows should pass through here first.
std::optional<Range> active_window(const std::optional<Range>& window) {
  if (window && window->first < window->second) return window;
  return std::nullopt;
}

Range clear_of_top(Range values, double inset, double height, bool log) {
  // Clear of the box while the data keeps half the plot: a legend over a short plot must not
  // lie on the line it names.
  if (!(inset > 0) || !(height >= 2 * inset) || !(values.second > values.first)) return values;
  // Chosen so that the added part fills exactly `inset` of the new height. With a height of 200
  // and an inset of 50, k is 1/3: values 0 to 90 become 0 to 120, and the top 30 of 120 cover 50
  // px.
  const double k = inset / (height - inset);
  // On a log axis the same share is added in log units: with k = 1, 1 to 100 becomes 1 to 10000.
  if (log && values.first > 0) {
    const double lo = std::log(values.first);
    const double hi = std::log(values.second);
    return {values.first, std::exp(hi + (hi - lo) * k)};
  }
  return {values.first, values.second + (values.second - values.first) * k};
}

Range value_range(const std::optional<YRangeRule>& rule, double min, double max, bool log) {
  // A log axis can't show zero or less, so such data falls through to the linear padding. A rule
  // takes precedence over the log padding.
  if (!rule && log && min > 0 && std::isfinite(max)) return log_padded(min, max);
  if (!rule) {
    const double pad = pad_of(max - min);
    return {min - pad, max + pad};
  }
  switch (rule->kind) {
    case YRangeRule::Kind::Padded: {
      // 8 % of the span but at least 1: 100 to 200 becomes 92 to 208. The two zero rules likewise
      // add 5 % and at least 1 on their open side, so a max of 40 gives 0 to 42.
      const double pad = std::max(std::abs(max - min) * 0.08, 1.0);
      return {min - pad, max + pad};
    }
    case YRangeRule::Kind::EndAtZero: return {min - std::max(std::abs(min) * 0.05, 1.0), 0.0};
    case YRangeRule::Kind::StartAtZero: return {0.0, max + std::max(std::abs(max) * 0.05, 1.0)};
    case YRangeRule::Kind::Fixed: return {rule->min, rule->max};
  }
  return {min, max};
}

// Linear interpolation, with the end values held outside the points' time span. `pts` must not be
// empty. For points (0, 10) and (10, 20), t = 4 gives 14.
double value_at_time(std::span<const Point> pts, double t) {
  const size_t k = lower_bound_x(pts, t);
  if (k == 0) return pts.front().y;
  if (k == pts.size()) return pts.back().y;
  const Point& a = pts[k - 1];
  const Point& b = pts[k];
  double u = 0;
  // Two points closer than this keep u = 0, which avoids dividing by almost nothing.
  if (std::abs(b.x - a.x) >= 1e-9) u = std::clamp((t - a.x) / (b.x - a.x), 0.0, 1.0);
  return a.y + u * (b.y - a.y);
}

std::vector<std::optional<Rebase>> series_rebases(const ChartSpec& spec, double window_start) {
  std::vector<std::optional<Rebase>> out(spec.series.size());
  for (size_t i = 0; i < spec.series.size(); ++i) {
    const ChartSeries& s = spec.series[i];
    bool from_source = false;
    if (spec.rebase_source) {
      auto it = spec.rebase_source->find(s.key);
      if (it != spec.rebase_source->end() && it->second && !it->second->empty()) {
        from_source = true;
        const PointList& src = *it->second;
        const double first = src.front().y;
        const double at = value_at_time(src, window_start);
        const double ratio = first / at;
        // A start value near zero or a ratio that isn't finite leaves the series without a rebase.
        // It still counts as having a source, so it doesn't borrow the first series' rebase below.
        if (std::isfinite(first) && std::abs(at) >= 1e-9 && std::isfinite(ratio)) {
          out[i] = Rebase{ratio, -100 + ratio * 100};
        }
      }
    }
    if (from_source || i == 0) continue;
    const auto& first_label = spec.series.front().label;
    // A series without its own source but with the first one's label moves along with it. `out[0]`
    // is already settled, as the loop starts there.
    if (first_label && s.label == first_label) out[i] = out[0];
  }
  return out;
}

std::optional<double> effective_baseline(const ChartSpec& spec, const std::optional<Range>& window) {
  if (!window || !spec.baseline_follows_window || spec.series.empty()) return spec.baseline;
  const auto pts = points_of(spec.series.front());
  if (pts.empty()) return spec.baseline;
  const double v = value_at_time(pts, window->first);
  // A gap at the window's start falls back to the spec's own baseline.
  return std::isfinite(v) ? std::optional<double>(v) : spec.baseline;
}

namespace {
// The values the data in view spans, rebased and with the baseline.
Extent target_extent(const ChartSpec& spec, const std::optional<Range>& window,
                     std::span<const std::optional<Rebase>> rebases, const std::optional<double>& baseline) {
  Extent e;
  const bool bars = is_bar_style(spec.style);
  for (size_t i = 0; i < spec.series.size(); ++i) {
    auto pts = points_of(spec.series[i]);
    // Only points inside the window count, both ends included. The outer neighbours that
    // `visible_span` adds don't stretch the value axis.
    if (window) {
      const size_t a = lower_bound_x(pts, window->first);
      const size_t b = upper_bound_x(pts, window->second);
      pts = b > a ? pts.subspan(a, b - a) : std::span<const Point>();
    }
    // Rebases apply only under a window; the full view keeps the values as given.
    const std::optional<Rebase> rb = window && i < rebases.size() ? rebases[i] : std::nullopt;
    for (const Point& p : pts) e.add(rb ? rb->ratio * p.y + rb->offset : p.y);
  }
  if (bars) {
    for (const core::ChartBar& b : spec.bars) {
      const double t = static_cast<double>(b.time);
      // Bars are tested one by one, so this loop doesn't rely on their order.
      if (window && (t < window->first || t > window->second)) continue;
      e.add(b.high);
      e.add(b.low);
    }
  }
  // Counted as a value so that the baseline stays within the range.
  if (baseline) e.add(*baseline);
  return e;
}
}  // namespace

std::optional<Range> value_target(const ChartSpec& spec, const std::optional<Range>& window,
                                  std::span<const std::optional<Rebase>> rebases,
                                  const std::optional<double>& baseline) {
  // An explicit range wins over the data, the rule and the log scale.
  if (spec.y_range) return spec.y_range;
  const Extent e = target_extent(spec, window, rebases, baseline);
  // None means the window holds no usable value, so the caller has to pick a range itself.
  if (window && !e.usable()) return std::nullopt;
  return value_range(spec.y_rule, e.min, e.max, spec.log_scale);
}

std::optional<double> flat_value(const ChartSpec& spec, const std::optional<Range>& window,
                                 std::span<const std::optional<Rebase>> rebases,
                                 const std::optional<double>& baseline) {
  // Applies only to the plain automatic range, where a flat series would get 1 of padding on each
  // side.
  if (spec.y_range || spec.y_rule || spec.log_scale) return std::nullopt;
  const Extent e = target_extent(spec, window, rebases, baseline);
  if (!e.usable() || !std::isfinite(e.max) || e.max - e.min >= 1e-9) return std::nullopt;
  return e.min;
}

Range fallback_value_domain(const ChartSpec& spec, const std::optional<Range>& window) {
  // With a window set there is nothing to measure by, so a plain unit range is used. Without one,
  // all the data counts, neither rebased nor joined by the baseline.
  if (window) return {0.0, 1.0};
  Extent e;
  for (const ChartSeries& s : spec.series) {
    for (const Point& p : points_of(s)) e.add(p.y);
  }
  if (is_bar_style(spec.style)) {
    for (const core::ChartBar& b : spec.bars) {
      e.add(b.high);
      e.add(b.low);
    }
  }
  if (!e.usable()) return {0.0, 1.0};
  if (spec.log_scale && e.min > 0) return log_padded(e.min, e.max);
  const double pad = pad_of(e.max - e.min);
  return {e.min - pad, e.max + pad};
}

// The window comes first, then a valid `x_range`, then the data's own times. A single time is
// widened by 1 on each side, so a range taken from the data never has zero width.
Range time_domain(const ChartSpec& spec, const std::optional<Range>& window) {
  if (window) return *window;
  if (spec.x_range && spec.x_range->first < spec.x_range->second) return *spec.x_range;
  Extent e;
  for (const ChartSeries& s : spec.series) {
    for (const Point& p : points_of(s)) e.add(p.x);
  }
  if (is_bar_style(spec.style)) {
    for (const core::ChartBar& b : spec.bars) e.add(static_cast<double>(b.time));
  }
  if (!e.usable()) return {-1.0, 1.0};
  if (e.max - e.min < 1e-9) return {e.min - 1, e.max + 1};
  return {e.min, e.max};
}

// Indices from first up to but not including last, with one extra point on each side so the line
// runs on to the plot's edges. For x of 0, 10, 20, 30, 40 and a range of 12 to 28 the result is
// {1, 4}, the points at 10, 20 and 30.
std::pair<size_t, size_t> visible_span(std::span<const Point> pts, double x_min, double x_max) {
  if (pts.empty()) return {0, 0};
  size_t first = lower_bound_x(pts, x_min);
  if (first > 0) --first;
  size_t last = upper_bound_x(pts, x_max);  // one past the last x <= x_max
  if (last < pts.size()) ++last;
  if (last <= first) return {0, 0};
  return {first, last};
}

// Gives a pin a spot even where its series has none: halfway up the plot at its own time, held to
// the nearer edge when that time is off the axis. If the time axis has almost no span, x stays at
// the centre.
Point pin_anchor(const ChartScale& scale, std::span<const ChartSeries> series, const EventPin& pin) {
  if (auto p = event_pins::pin_position(scale, series, pin)) return *p;
  double x = (scale.left + scale.right) / 2;
  if (std::abs(scale.x_max - scale.x_min) >= 1e-9) {
    x = x_of(scale, std::clamp(static_cast<double>(pin.time), scale.x_min, scale.x_max));
  }
  return {x, (scale.top + scale.bottom) / 2};
}

}  // namespace line_chart
}  // namespace vek::app::charts
