/*
 * Builds the hover layer of a line chart by appending items to a Scene, and keeps nothing between
 * calls. The pointer's x becomes a time, which is snapped to the nearest bar or series point;
 * markers, tooltip rows and the date badge are then read at that snapped time, while the level
 * line and the value badge follow the pointer's own height. Guide lines and dots go in first, the
 * crosshair and badges next and the tooltip last. value_badge_room measures with the same text
 * style and padding as paint_axis_badge, so the two must change together.
 */
#include "app/logic/kit/charts/crosshair.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/charts/ticks.h"
#include "app/logic/kit/charts/tooltip.h"
#include "app/logic/kit/visibility/visibility.h"

namespace vek::app::charts {

namespace {
Color with_alpha(Color c, uint8_t a) {
  c.a = a;
  return c;
}

double point_time(const SeriesPoint& p) { return p.time; }
double bar_time(const core::ChartBar& b) { return static_cast<double>(b.time); }
}  // namespace

// The box is the measured text plus 6 px on the left and right and 3 px above and below, so a text
// of 40 × 14 gets a box of 52 × 20.
Rect paint_axis_badge(Scene& scene, const std::string& text, bool centre_on_x, double x, double y,
                      double min_x, double max_x, const ChartLook& look, const MeasureText& measure) {
  const TextStyle style{look.mono_family, 11, 400};
  const TextSize size = measure(text, style);
  const double w = size.width + 12;
  const double h = size.height + 6;
  double left = centre_on_x ? x - w / 2 : x;
  const double top = centre_on_x ? y : y - h / 2;
  // std::clamp needs its low bound not above its high one, hence the inner max. With min_x 2,
  // max_x 50 and a box 60 wide the high bound would be -10; it becomes 2, and the box starts at 2
  // and runs past max_x.
  left = std::clamp(left, min_x, std::max(max_x - w, min_x));
  const Rect box{left, top, left + w, top + h};
  const double r = corner_radius(w, h, 3);
  scene.push_back(FillRoundedRect{box, uniform_radii(r), token_color(look, ThemeToken::BgElevated)});
  scene.push_back(StrokeRoundedRect{box, r, token_color(look, ThemeToken::BorderSubtle), 1.0});
  scene.push_back(DrawText{text, {left + 6, top + 3}, style, direct_color(look, ThemeToken::TextPrimary)});
  return box;
}

// Measures the text at both ends of the range and at the longest compact amounts between them, and
// keeps the widest. Gives 0 when no value has a text, so no room is set aside.
double value_badge_room(const ChartScale& scale, const ChartValueKind& kind, const ChartLook& look,
                        const MeasureText& measure) {
  const TextStyle style{look.mono_family, 11, 400};
  const double lo = std::min(scale.y_min, scale.y_max);
  const double hi = std::max(scale.y_min, scale.y_max);
  std::vector<double> values{lo, hi};
  // Just under each step of a compact amount the text is at its longest (999.99K, not 1.00M).
  for (const double step : {1e3, 1e6, 1e9, 1e12}) {
    // Strictly inside the range, as the ends are already listed. For 0 to 1500 this adds 999.99
    // and leaves out -999.99 and the larger steps.
    for (const double v : {step * 0.99999, -step * 0.99999})
      if (v > lo && v < hi) values.push_back(v);
  }
  double widest = 0;
  for (const double v : values) {
    const std::string text = masked_value_text(kind, v);
    if (!text.empty()) widest = std::max(widest, measure(text, style).width);
  }
  // 12 is the badge's side padding, 2 the gap that paint_hover_box keeps right of the plot at the
  // least.
  return widest > 0 ? widest + 12 + 2 : 0;
}

void paint_hover_marker(Scene& scene, const ChartScale& scale, Color color, double time, double value,
                        const ChartLook& look) {
  const double x = x_of(scale, time);
  const double y = y_of(scale, value);
  scene.push_back(
      StrokeLine{{x, scale.top}, {x, scale.bottom}, with_alpha(color, look.theme.crosshair_alpha), 1.0});
  scene.push_back(Dot{{x, y}, 3.5, direct_color(look, ThemeToken::BgPrimary), color, 1.5});
}

// Runs in one of two modes: with bars, the nearest bar sets the snapped time and gives four price
// rows; otherwise the nearest point of any series sets it. Series rows follow in both modes. An
// empty chart has no snap, rows or anchor, so only the crosshair parts can appear.
std::vector<Rect> paint_hover_box(Scene& scene, const ChartScale& scale, const HoverChart& chart,
                                  bool show_crosshair, bool hide_box, Point pointer, const ChartLook& look,
                                  const MeasureText& measure) {
  std::vector<Rect> badges;
  const double t = t_of(scale, pointer.x);
  const Color primary = direct_color(look, ThemeToken::TextPrimary);
  const Color secondary = token_color(look, ThemeToken::TextSecondary);
  std::vector<TooltipRow> rows;
  std::optional<Point> anchor;
  std::optional<double> snap;
  auto add_date_row = [&](double time) {
    std::string date = date_text(time);
    if (!date.empty()) rows.push_back({std::move(date), std::nullopt, secondary, false, false, {}});
  };

  const bool bar_mode = !chart.line_style && !chart.bars.empty();
  if (bar_mode) {
    // nearest_index gives none only for an empty list, and bar_mode has ruled that out, so the
    // result can be dereferenced.
    const core::ChartBar& bar = chart.bars[*nearest_index(chart.bars, t, bar_time)];
    const double time = bar_time(bar);
    paint_hover_marker(scene, scale, primary, time, bar.close, look);
    add_date_row(time);
    // A bar that closes exactly at its open takes the up colour.
    const Color swatch =
        token_color(look, bar.close >= bar.open ? ThemeToken::ChartCandleUp : ThemeToken::ChartCandleDown);
    for (const auto& [name, v] : {std::pair{"Open: ", bar.open}, std::pair{"High: ", bar.high},
                                  std::pair{"Low: ", bar.low}, std::pair{"Close: ", bar.close}}) {
      rows.push_back({name + masked_value_text(chart.kind, v), std::nullopt, primary, true, true, swatch});
    }
    anchor = Point{x_of(scale, time), y_of(scale, bar.close)};
    snap = time;
  }

  // In bar mode the series at index 0 is passed over; the others are read at the bar's time.
  const size_t first = bar_mode ? 1 : 0;
  if (!bar_mode) {
    double best = 0;
    for (size_t i = first; i < chart.series.size(); ++i) {
      const auto& points = chart.series[i].points;
      const auto k = nearest_index(points, t, point_time);
      if (!k) continue;
      const double d = std::abs(points[*k].time - t);
      // The strict comparison leaves a tie with the earlier series. With t at 100 and nearest
      // points at 90 and 104, the snap moves from 90 to 104.
      if (!snap || d < best) {
        best = d;
        snap = points[*k].time;
      }
    }
  }
  std::vector<double> row_values;
  if (snap) {
    for (size_t i = first; i < chart.series.size(); ++i) {
      const HoverSeries& s = chart.series[i];
      // nearest_index would hand back an end point for a time beyond the series, so such a series
      // is dropped first, with a second of slack. The empty test must come first, since front()
      // and back() need a point.
      if (s.points.empty() || *snap < s.points.front().time - 1 || *snap > s.points.back().time + 1) continue;
      const SeriesPoint& p = s.points[*nearest_index(s.points, *snap, point_time)];
      // Only the snapped bar's own value: a series without a point there shows none rather
      // than a neighbouring day's beside the header's date.
      if (std::abs(p.time - *snap) > 1) continue;
      paint_hover_marker(scene, scale, s.color, p.time, p.value, look);
      // The first series with a point at the snap places the tooltip and adds the date; in bar
      // mode the bar has done both.
      if (rows.empty() && !bar_mode) {
        anchor = Point{x_of(scale, p.time), y_of(scale, p.value)};
        add_date_row(p.time);
      }
      rows.push_back({s.label, masked_value_text(chart.kind, p.value), primary, true, true, s.color});
      // Grows in step with the series rows, which lets the figures be matched to their rows from
      // the end.
      row_values.push_back(p.value);
    }
  }
  if (chart.legend_figures && !row_values.empty()) {
    double largest = 0;
    for (const double v : row_values)
      if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    const int places = shared_places(largest);
    // The series' rows are the last ones, after the date row the first of them may add.
    const size_t from = rows.size() - row_values.size();
    // With a date row and two series, rows holds 3 and row_values 2, so from is 1 and the date row
    // is left alone.
    for (size_t k = 0; k < row_values.size(); ++k)
      rows[from + k].value = fixed_figure_text(row_values[k], places);
  }

  if (show_crosshair) {
    // The level line and its value badge show only with the pointer over the plot: below it,
    // over the date axis, the pointer's height read as a value under the axis's least (a
    // negative portfolio). The date badge stays, for the dates the axis holds.
    const bool over_plot =
        pointer.y >= std::min(scale.top, scale.bottom) && pointer.y <= std::max(scale.top, scale.bottom);
    if (over_plot) {
      // Turns the pointer's height back into a value; a plot of no height keeps y_min and avoids
      // dividing by zero. With top 0, bottom 200 and the pointer at 50, s is 0.75: a linear 0 to
      // 100 gives 75, a log 1 to 100 about 31.6.
      double v = scale.y_min;
      if (std::abs(scale.bottom - scale.top) >= 1e-9) {
        const double s = (scale.bottom - pointer.y) / (scale.bottom - scale.top);
        v = is_log(scale)
                ? std::exp(std::log(scale.y_min) + (std::log(scale.y_max) - std::log(scale.y_min)) * s)
                : scale.y_min + (scale.y_max - scale.y_min) * s;
      }
      scene.push_back(StrokeLine{{scale.left, pointer.y},
                                 {scale.right, pointer.y},
                                 with_alpha(secondary, look.theme.crosshair_alpha),
                                 1.0});
      // The badge starts 6 px right of the plot while it is at most 53 wide; a wider one slides
      // left, down to the 2 px gap.
      if (const std::string value = masked_value_text(chart.kind, v); !value.empty())
        badges.push_back(paint_axis_badge(scene, value, false, scale.right + 6, pointer.y, scale.right + 2,
                                          scale.right + 59, look, measure));
    }
    const std::string date =
        snap ? date_text(*snap)
             : timestamp_text(t, time_label_kind(scale.x_min, scale.x_max, chart.x_ticks_at_data));
    // A snapped date stands under its point's guide line: with points days apart (a flat
    // stretch of stale prices) the pointer's own place on the axis is another day.
    const double badge_x = snap ? x_of(scale, *snap) : pointer.x;
    if (!date.empty()) {
      // The centre is held within the plot, yet the box itself may reach past its right edge,
      // under the value axis.
      badges.push_back(paint_axis_badge(scene, date, true, std::clamp(badge_x, scale.left, scale.right),
                                        scale.bottom + 4, 2, scale.right + 59, look, measure));
    }
  }

  if (!hide_box && !rows.empty() && anchor) paint_tooltip(scene, rows, *anchor, scale.right, look, measure);
  return badges;
}

}  // namespace vek::app::charts
