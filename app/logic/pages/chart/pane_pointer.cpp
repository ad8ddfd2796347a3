/*
 * Turns the pointer, the wheel and drags over a pane into signal writes, and formats the figures
 * that follow them. pane_pointer converts hover pixels to a time and a value, publish_pointer
 * announces them to the page, and mirror_crosshair copies the page's span into a selected pane,
 * where values_at_span can read the series. A drag or wheel calls push_settle, which keeps moving
 * one deadline, and settle_tick commits the range once that deadline has passed. The legend and
 * readout functions recompute and write the numbers for a window or time.
 */
#include "app/logic/pages/chart/pane_pointer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/logic/kit/charts/chart_area.h"
#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/charts/chart_pane.h"
#include "core/ascii.h"
#include "core/config/readers.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::chart_pane {

namespace {
using T = core::theme::ThemeToken;

// The value under a pixel row: the inverse of `y_of`.
double value_at(const charts::ChartScale& s, double y) {
  const double h = s.bottom - s.top;
  // A plot without height would divide by zero, so the middle of the axis stands in.
  if (std::abs(h) < 1e-9) return (s.y_min + s.y_max) / 2;
  const double f = (s.bottom - y) / h;
  // On a log axis equal pixel steps are equal ratios, so the mixing is done on logarithms. Halfway
  // up an axis from 10 to 1000 lies 100, where a linear axis would give 505.
  if (charts::is_log(s)) return std::exp(std::log(s.y_min) + f * (std::log(s.y_max) - std::log(s.y_min)));
  return s.y_min + f * (s.y_max - s.y_min);
}

// The first point at or after `from` and the last at or before `to`.
std::optional<std::pair<double, double>> ends_in(const charts::PointList& points, double from, double to) {
  auto first = std::lower_bound(points.begin(), points.end(), from,
                                [](const charts::Point& p, double v) { return p.x < v; });
  auto last = std::upper_bound(points.begin(), points.end(), to,
                               [](double v, const charts::Point& p) { return v < p.x; });
  // Both bounds are inclusive. With points at 10, 20 and 30, a window of 15 to 30 returns the
  // values at 20 and 30; a single point inside serves as both ends, and a window between two
  // points returns nothing.
  if (first >= last) return std::nullopt;
  return std::pair{first->y, std::prev(last)->y};
}
}  // namespace

// --- the drawing gesture ---------------------------------------------------------------

DrawingInteraction make_drawing_interaction() {
  using reactive::create_signal;
  // These fill the struct by position, so their order must follow its fields. Several share a
  // type, and swapping two of those would still compile.
  return {create_signal(std::optional<charts::Point>()),
          create_signal(std::optional<ChartAnchor>()),
          create_signal(std::vector<ChartAnchor>()),
          create_signal(std::optional<ChartAnchor>()),
          create_signal(std::optional<core::Drawing>()),
          create_signal(std::optional<core::DrawingId>()),
          create_signal(std::optional<size_t>()),
          create_signal(std::optional<charts::Point>()),
          create_signal(std::optional<double>()),
          create_signal(std::optional<charts::Point>()),
          create_signal(std::vector<core::Drawing>()),
          create_signal(std::optional<size_t>()),
          create_signal(std::optional<chart::TextEntry>()),
          create_signal(std::optional<std::string>()),
          create_signal(std::optional<size_t>())};
}

std::optional<core::Drawing> text_drawing(std::string_view text, const chart::TextEntry& entry,
                                          const std::optional<charts::ChartScale>& frame,
                                          std::optional<std::string> security) {
  const std::string_view content = core::ascii::trim(text);
  // Blank text makes no drawing, and without a drawn frame the pixels cannot be turned into a time
  // and a price.
  if (content.empty() || !frame) return std::nullopt;
  const double t = charts::t_of(*frame, entry.x);
  const double v = value_at(*frame, entry.y);
  const auto price = core::Decimal::from_double_shortest(v);
  // Must come before llround, whose result is unspecified for an infinite or NaN time. A value
  // that no decimal can hold is refused here as well.
  if (!std::isfinite(t) || !price) return std::nullopt;
  core::Drawing d;
  d.kind = core::Drawing::Kind::Text;
  d.id = core::DrawingId::mint();
  d.at = {security.value_or(""), core::Instant(std::chrono::seconds(static_cast<int64_t>(std::llround(t)))),
          *price};
  d.content = std::string(content);
  return d;
}

void reset_drawing_interaction(const DrawingInteraction& d) {
  // Every one is set, so what reads them hears of it even when it was empty already.
  d.anchor_start.try_set(std::nullopt);
  d.anchors.try_set({});
  d.anchor_end.try_set(std::nullopt);
  d.preview.try_set(std::nullopt);
  d.text_entry.try_set(std::nullopt);
  d.grabbed_handle.try_set(std::nullopt);
  d.press_at.try_set(std::nullopt);
  d.channel_offset.try_set(std::nullopt);
  d.typed_text.try_set(std::nullopt);
  d.selected_drawing.try_set(std::nullopt);
}

// --- crosshair ---------------------------------------------------------------------------

void mirror_crosshair(const CrosshairMirror& m) {
  if (!m.page_span.is_alive()) return;
  // The page's span and the selection are read tracked, so an effect calling this runs again when
  // either changes. The pane's own signals are read untracked because they are written below, and
  // tracking them would make the effect trigger itself.
  const auto page = m.page_span.get();
  const bool selected =
      m.selection.with([&](const state::PaneSelection& s) { return s.selected.count(m.pane_index) > 0; });
  if (page && selected) {
    if (!m.shown.get_untracked()) m.shown.set(true);
    if (m.span.get_untracked() != page) m.span.set(page);
    if (!m.mirroring.get_untracked()) m.mirroring.set(true);
    return;
  }
  // The mirroring flag tells a copied crosshair from one the pane shows on its own account. Only a
  // copied one is taken down here, so an unselected pane keeps its own.
  if (!m.mirroring.get_untracked()) return;
  if (m.span.get_untracked()) m.span.set(std::nullopt);
  if (m.shown.get_untracked()) m.shown.set(false);
  m.mirroring.set(false);
}

std::optional<PanePointer> pane_pointer(std::optional<double> hover_x, std::optional<double> hover_y,
                                        const std::optional<charts::ChartScale>& scale) {
  if (!hover_x || !hover_y || !scale) return std::nullopt;
  return PanePointer{*hover_x, charts::t_of(*scale, *hover_x), value_at(*scale, *hover_y)};
}

void publish_pointer(const std::optional<PanePointer>& pointer, std::optional<PanePointer>& last,
                     size_t pane_index, const state::Signal<std::optional<chart::PointerMessage>>& channel,
                     const state::Signal<std::optional<std::pair<double, double>>>& page_span) {
  if (pointer) {
    channel.try_set(chart::PointerMessage{1, pointer->x, pointer->time, pointer->value, pane_index});
    // A hover is a single time, so both ends are equal, and values_at_span then reads one bar
    // instead of a stretch.
    const std::optional<std::pair<double, double>> span = std::pair{pointer->time, pointer->time};
    if (page_span.is_alive() && page_span.get_untracked() != span) page_span.set(span);
    last = pointer;
    return;
  }
  // The leave message goes out once, because last is emptied below and further calls without a
  // pointer stop here. It repeats the last known place, as there is no new one.
  if (!last) return;
  channel.try_set(chart::PointerMessage{0, last->x, last->time, last->value, pane_index});
  if (page_span.is_alive() && page_span.get_untracked()) page_span.set(std::nullopt);
  last.reset();
}

std::map<std::string, double> values_at_span(const charts::ChartSpec& spec, std::pair<double, double> span) {
  std::map<std::string, double> out;
  // The span may run backwards, so its ends are put in order before the search.
  const double from = std::min(span.first, span.second);
  const double to = std::max(span.first, span.second);
  if (from == to) return values_at_bar(spec, to);
  for (const charts::ChartSeries& s : spec.series) {
    if (!s.points || s.points->empty()) continue;
    const charts::PointList& pts = *s.points;
    // Finds the last point at or before the end. For a span of 10 to 20, points at 5, 12 and 18
    // give the value at 18, while a series with points only at 5 and 25 is left out.
    auto it = std::upper_bound(pts.begin(), pts.end(), to,
                               [](double v, const charts::Point& p) { return v < p.x; });
    if (it == pts.begin()) continue;
    --it;
    // A crosshair at one time reads the value as of then; a span only inside it.
    if (from < to && it->x < from) continue;
    out[s.key] = it->y;
  }
  return out;
}

std::optional<double> bar_at(const charts::ChartSpec& spec, double t) {
  const auto time_of = [](const charts::Point& p) { return p.x; };
  // The bar the tooltip snaps to: the point nearest `t`, the earlier series' on a tie.
  std::optional<double> snap;
  double best = 0;
  for (const charts::ChartSeries& s : spec.series) {
    if (!s.points || s.points->empty()) continue;
    // The empty check above must stay, since the result of nearest_index is dereferenced untested.
    const double x = (*s.points)[*charts::nearest_index(*s.points, t, time_of)].x;
    // For t = 100, a nearest point at 97 in the first series and at 102 in the second gives 102.
    if (!snap || std::abs(x - t) < best) {
      best = std::abs(x - t);
      snap = x;
    }
  }
  return snap;
}

std::map<std::string, double> values_on_bar(const charts::ChartSpec& spec, double bar) {
  const auto time_of = [](const charts::Point& p) { return p.x; };
  std::map<std::string, double> out;
  for (const charts::ChartSeries& s : spec.series) {
    if (!s.points || s.points->empty()) continue;
    const charts::Point& p = (*s.points)[*charts::nearest_index(*s.points, bar, time_of)];
    // A series without a point on this bar is left out instead of lending a neighbor's value. For
    // a bar at 1000 a point at 1001 still counts, one at 1002 does not.
    if (std::abs(p.x - bar) <= 1) out[s.key] = p.y;
  }
  return out;
}

// Settles one bar across all series first and reads them second, so the values belong to the same
// time. Taking each series' own nearest point could mix days.
std::map<std::string, double> values_at_bar(const charts::ChartSpec& spec, double t) {
  const std::optional<double> bar = bar_at(spec, t);
  return bar ? values_on_bar(spec, *bar) : std::map<std::string, double>{};
}

charts::Scene paint_crosshair_overlay(const OverlayInputs& in, const charts::ChartSpec* spec,
                                      const charts::ChartLook& look, const charts::MeasureText& measure) {
  charts::Scene scene;
  if (!in.hover_x || !in.frame || !spec) return scene;
  const bool suppress = in.selected_drawing.has_value() || in.hovered_drawing.has_value() || in.pin_hovered;
  // Without a pointer row the box is placed at mid height, and the painter is told separately that
  // no row was given.
  const double y = in.hover_y.value_or((in.frame->top + in.frame->bottom) / 2);
  charts::paint_hover_box(scene, *in.frame, charts::line_chart::hover_chart(*spec), in.hover_y.has_value(),
                          suppress, {*in.hover_x, y}, look, measure);
  return scene;
}

// --- range commit after a drag or a wheel ------------------------------------------------

void push_settle(const RangeSettle& s, std::pair<double, double> window) {
  if (!s.clock) return;
  const PaneInteraction& i = s.interaction;
  // Read before the batch sets the deadline; read afterwards it would look pending even on the
  // first push, and no timer would start.
  const bool pending = i.commit_deadline.get_untracked().has_value();
  reactive::batch([&] {
    i.drag_window.try_set(window);
    i.drag_in_progress.try_set(true);
    i.commit_deadline.try_set(s.clock->now() + kSettleDelay);
  });
  // Only the first push of a burst starts a timer. Later ones just move the deadline, which
  // settle_tick checks when it wakes.
  if (!pending && s.scheduler) s.scheduler->schedule_once(kSettleDelay, [s] { settle_tick(s); });
}

void settle_tick(const RangeSettle& s) {
  const PaneInteraction& i = s.interaction;
  // The timer can fire after the pane's signals are gone, and then there is nothing to commit.
  if (!i.commit_deadline.is_alive() || !s.clock) return;
  const auto deadline = i.commit_deadline.get_untracked();
  const auto now = s.clock->now();
  if (deadline && *deadline > now) {
    // Sleeps for what is left. With a delay of 200 ms, pushes at 0 and 150 wake this at 200, where
    // it finds a deadline of 350 and waits 150 more. Rounding up keeps it from waking just short
    // of the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
    if (s.scheduler) s.scheduler->schedule_once(left, [s] { settle_tick(s); });
    return;
  }
  // Cleared before the commit, so a push made from within on_range counts as a new burst and
  // starts its own timer.
  i.commit_deadline.set(std::nullopt);
  const auto window = i.drag_window.get_untracked();
  if (!window) return;
  const double lo = std::min(window->first, window->second);
  const double hi = std::max(window->first, window->second);
  // The range holds whole UTC days, while the exact window goes to committed_window. Flooring
  // matters before 1970: -0.5 becomes -1, still in 1969, where a plain cast would give 0 and the
  // next day.
  const core::TimeRange range{core::TimeRange::Kind::Custom,
                              charts::utc_date_of(static_cast<int64_t>(std::floor(lo))),
                              charts::utc_date_of(static_cast<int64_t>(std::floor(hi)))};
  // Batched so that readers see the new range, the committed window and the end of the drag
  // together.
  reactive::batch([&] {
    s.pane_range.try_set(range);
    if (s.on_range) s.on_range(static_cast<int64_t>(s.pane_index), range, false);
    i.committed_window.try_set(*window);
    i.drag_in_progress.try_set(false);
  });
}

// --- legend ------------------------------------------------------------------------------

bool legend_change_over_window(std::vector<LegendRow>& rows, const charts::ChartSpec& spec,
                               std::pair<double, double> window) {
  const double from = std::min(window.first, window.second);
  const double to = std::max(window.first, window.second);
  const bool percent = spec.value_kind == charts::ChartValueKind::signed_percent();
  bool changed = false;
  for (LegendRow& row : rows) {
    // A time-weighted change stays one over the narrower window: its growth's.
    if (row.growth) {
      const auto ends = ends_in(*row.growth, from, to);
      // With no growth point in the window, or a first one near zero, the row keeps its earlier
      // figure. Otherwise the ratio of the ends is the return: 1.20 to 1.26 gives 5 percent.
      if (!ends || std::abs(ends->first) < 1e-9) continue;
      const double change = std::round((ends->second / ends->first - 1) * 10000) / 100;
      if (!std::isfinite(change) || change == row.change_pct) continue;
      row.change_pct = change;
      changed = true;
      continue;
    }
    const charts::ChartSeries* series = nullptr;
    for (const charts::ChartSeries& s : spec.series)
      if (s.key == row.label) {
        series = &s;
        break;
      }
    if (!series) continue;
    charts::SharedPoints points = series->points;
    bool raw = false;
    // Stored values are preferred to the plotted percents when the spec carries them, because
    // their ratio gives the change directly.
    if (spec.rebase_source) {
      if (auto it = spec.rebase_source->find(row.label); it != spec.rebase_source->end() && it->second) {
        points = it->second;
        raw = true;
      }
    }
    if (!points) continue;
    const auto ends = ends_in(*points, from, to);
    if (!ends) continue;
    const auto [first, last] = *ends;
    double change = 0;
    if (percent && !raw) {
      // Plotted percents count from an earlier start, so they are turned back into growth factors.
      // From 10 to 21 the base is 1.1 and the change 11 / 1.1 = 10 percent, not 11. A first value
      // of -100 makes the base 0, and the change then reads 0.
      const double base = first / 100 + 1;
      change = std::abs(base) < 1e-9 ? 0 : (last - first) / base;
    } else {
      if (std::abs(first) < 1e-9) continue;
      change = (last / first - 1) * 100;
    }
    // Rounded before the comparison, so a move too small to alter the two decimals does not report
    // a change.
    change = std::round(change * 100) / 100;
    if (!std::isfinite(change) || change == row.change_pct) continue;
    row.change_pct = change;
    changed = true;
  }
  return changed;
}

bool legend_overflow(double content_width, bool forced, double room) {
  // Half a pixel of slack absorbs rounding in measured widths: in a room of 200, a width of 200.4
  // fits and 200.6 overflows.
  return forced || content_width > room + 0.5;
}

// --- readout -------------------------------------------------------------------------------

std::string readout_value_text(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "\u2014";
  const double a = std::abs(*value);
  // Chosen by size without the sign: 1234.7 is written as 1235, -12.3 as -12.30 and 0.5 as 0.5000.
  const int decimals = a >= 1000 ? 0 : (a >= 1 ? 2 : 4);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, *value);
  return buf;
}

std::string readout_text(const charts::ChartValueKind& kind, std::optional<double> value) {
  // Leaves before any masking, so a missing amount shows as a dash even while amounts are hidden.
  if (!value || !std::isfinite(*value)) return readout_value_text(std::nullopt);
  switch (kind.type) {
    case charts::ChartValueKind::Type::Money: {
      // Masked as the axis and the crosshair's card mask it.
      std::string text = charts::format_value(kind, *value);
      // When the formatter returns nothing the plain figure stands in, and it passes through the
      // mask as well.
      return visibility::mask_amount(text.empty() ? readout_value_text(value) : text);
    }
    case charts::ChartValueKind::Type::SignedPercent: return core::money_fmt::signed_percent(*value, 2).text;
    case charts::ChartValueKind::Type::Compact:
    case charts::ChartValueKind::Type::Plain: break;
  }
  return readout_value_text(value);
}

std::vector<std::string> sub_pane_label_texts(const std::vector<SubPaneLabel>& labels,
                                              const charts::ChartValueKind& kind) {
  using Type = charts::ChartValueKind::Type;
  double largest = 0;
  // The largest finite size sets the decimals and the unit for the whole group, so its figures can
  // be compared at a glance.
  for (const SubPaneLabel& l : labels)
    if (l.last && std::isfinite(*l.last)) largest = std::max(largest, std::abs(*l.last));
  const int places = charts::shared_places(largest);
  double unit = 1;
  const char* suffix = "";
  if (kind.type == Type::Compact) {
    constexpr std::pair<double, const char*> kUnits[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    // Sizes run downwards, so the first that fits is the largest. With 2,500,000 and 300,000 the
    // unit is a million, and the second figure is written as 0.3M, not 300K.
    for (const auto& [size, letter] : kUnits)
      if (largest >= size) {
        unit = size;
        suffix = letter;
        break;
      }
  }
  std::vector<std::string> out;
  out.reserve(labels.size());
  for (const SubPaneLabel& l : labels) {
    std::string value;
    if (!l.last || !std::isfinite(*l.last)) {
      value = readout_value_text(std::nullopt);
    } else if (kind.type == Type::SignedPercent) {
      value = core::money_fmt::signed_percent(*l.last, 2).text;
    } else if (kind.type == Type::Compact) {
      // When the largest size is below 1000 the unit stays 1, and the figure gets no decimals and
      // no letter.
      value = charts::fixed_figure_text(*l.last / unit, unit > 1 ? 1 : 0) + suffix;
    } else {
      value = charts::fixed_figure_text(*l.last, places);
    }
    out.push_back(l.label + " " + value);
  }
  return out;
}

}  // namespace vek::app::chart_pane
