/*
 * Lays out labelled points on two axes, turns them into a list of drawing commands and follows the
 * pointer over them. scatter_layout is the shared step: drawing and hit testing each compute it
 * afresh, so the hover matches the dots only when both get the same points, width and height. A
 * pointer move records the position and writes the index of the point hit to the hovered signal;
 * scatter_scene takes both to add the ring and the tooltip. Press and release use the same index
 * to yield the label of a clicked point.
 */
#include "app/logic/kit/components/scatter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "app/logic/kit/charts/value_format.h"
#include "core/money_fmt.h"

namespace vek::app::components {
namespace {

using charts::ChartLook;
using charts::Scene;
using core::theme::Color;
using core::theme::ThemeToken;

constexpr double kEps = std::numeric_limits<double>::epsilon();
// The left and right gaps add up to 64 and the top and bottom ones to 40, the figures
// scatter_layout subtracts in its size check; they have to change together.
constexpr double kLeft = 44, kTop = 18, kRightGap = 20, kBottomGap = 22;
constexpr double kHitRadius = 10;
// A label's distance from its dot: beside it, and above or below.
constexpr double kLabelGap = 6, kLabelLift = 2;
// Fully transparent: it stands for the missing outline of a dot and the missing fill of the hover
// ring.
constexpr Color kNone{0, 0, 0, 0};

// Widens a range so that no dot sits on the plot's edge: 10 to 20 becomes 9.4 to 20.6. Equal ends
// get a tenth of their size, so 5 becomes 4.5 to 5.5, and a lone 0 becomes -1 to 1.
std::pair<double, double> padded(double lo, double hi) {
  const double range = hi - lo;
  double pad;
  if (std::abs(range) <= kEps)
    pad = std::abs(lo) > kEps ? 0.1 * std::abs(lo) : 1.0;
  else
    pad = 0.06 * range;
  return {lo - pad, hi + pad};
}

double screen_x(const ScatterLayout& l, double x) {
  const double span = l.x_max - l.x_min;
  // A range without width would divide by zero; its points go to the middle instead.
  const double f = std::abs(span) <= kEps ? 0.5 : (x - l.x_min) / span;
  return l.plot.x0 + l.plot.width() * f;
}

// Takes `v` in the axis's own scale, so on a logarithmic axis the caller passes the log10 of the
// value. The result is measured up from y1, as screen coordinates grow downwards.
double screen_y(const ScatterLayout& l, double v) {
  const double span = l.y_max - l.y_min;
  if (std::abs(span) <= kEps) return l.plot.y0 + l.plot.height() / 2;
  return l.plot.y1 - l.plot.height() * (v - l.y_min) / span;
}

// Dashes of 5 with gaps of 4 from `from`, the last one cut at `to`.
void dashed(Scene& scene, Point from, Point to, Color colour) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  // Also prevents the division by zero in the direction below.
  if (length <= 0) return;
  const Point dir{(to.x - from.x) / length, (to.y - from.y) / length};
  // A length of 20 gives dashes at 0 to 5, 9 to 14 and 18 to 20.
  for (double at = 0; at < length; at += 9) {
    const double end = std::min(at + 5, length);
    scene.emplace_back(std::in_place_type<charts::StrokeLine>, from + dir * at, from + dir * end, colour,
                       1.0);
  }
}

}  // namespace

// Gives nothing without points or when the plot would be under 20 in either direction, that is
// below 84 wide or 60 high. Otherwise positions[i] belongs to points[i], which the hit test and
// the drawing rely on.
std::optional<ScatterLayout> scatter_layout(std::span<const ScatterPoint> points, double width,
                                            double height) {
  if (points.empty() || width - 64 < 20 || height - 40 < 20) return std::nullopt;
  std::vector<double> xs, ys;
  for (const ScatterPoint& p : points) {
    xs.push_back(p.x.to_double());
    ys.push_back(p.y.to_double());
  }
  const auto [x_lo, x_hi] = std::minmax_element(xs.begin(), xs.end());
  const auto [y_lo, y_hi] = std::minmax_element(ys.begin(), ys.end());
  ScatterLayout l;
  l.plot = {kLeft, kTop, width - kRightGap, height - kBottomGap};
  // A logarithmic axis needs positive values spread more than eightfold: 1 to 8 stays linear, 1 to
  // 9 does not. The sign test comes first because it guards both the division and the later log10.
  l.y_log = *y_lo > 0 && *y_hi / *y_lo > 8;
  auto y_value = [&](double y) { return l.y_log ? std::log10(y) : y; };
  std::tie(l.x_min, l.x_max) = padded(*x_lo, *x_hi);
  // The padding is added after the conversion, so on a logarithmic axis y_min and y_max are
  // exponents and the margins are even on screen.
  std::tie(l.y_min, l.y_max) = padded(y_value(*y_lo), y_value(*y_hi));
  // The medians stay in plain values, also on a logarithmic axis; scatter_scene converts the y one
  // when drawing it.
  l.x_median = scatter_median(xs);
  l.y_median = scatter_median(ys);
  for (size_t i = 0; i < xs.size(); ++i)
    l.positions.push_back({screen_x(l, xs[i]), screen_y(l, y_value(ys[i]))});
  return l;
}

// Takes a copy, as sorting the caller's list would break its match with the points. An even count
// gives the upper of the two middle values, 3 for {1, 2, 3, 10}, so the result is a value that
// occurs in the data.
double scatter_median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Tries steps of 1, 2, 5 or 10 times a power of ten and keeps the set whose size is nearest five.
// For 0 to 10 a target of 2 gives 0, 5, 10; a target of 5 gives the six ticks 0, 2, up to 10, and
// no later target does better.
std::vector<double> nice_ticks(double a, double b) {
  // Practically equal ends give one tick and reversed ends none; neither could go through the
  // logarithm below.
  if (b - a <= kEps) return a <= b ? std::vector<double>{a} : std::vector<double>{};
  std::vector<double> best;
  std::optional<int> best_score;
  for (int target = 2; target <= 12; ++target) {
    const double raw = (b - a) / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double nice = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    const double step = nice * magnitude;
    // The multiple of the step at or below `a`, often outside the range, hence the test on both
    // ends.
    const double first = std::floor(a / step);
    std::vector<double> kept;
    // Each tick is multiplied out from its index, so rounding does not build up along the axis.
    // The bound ends the loop even when a NaN makes the comparisons fail.
    for (int k = 0; k < 64; ++k) {
      const double c = step * (first + k);
      if (c >= a && c <= b) kept.push_back(c);
      if (c >= b) break;
    }
    const int score = std::abs(static_cast<int>(kept.size()) - 5);
    // Strictly better only, so a tie keeps the earlier target.
    if (!best_score || score < *best_score) {
      best = std::move(kept);
      best_score = score;
    }
    if (score == 0) break;
  }
  return best;
}

// Starts with 1, 2, 5 per decade, thins out above seven ticks and fills in below three. From 1 to
// 1000 that set gives ten, so 1 and 3 are used: 1, 3, 10, 30, 100, 300, 1000. From 2.1 to 19 it
// gives only 5 and 10, so the fine set yields 3, 5, 7, 10, 15.
std::vector<double> scatter_log_ticks(double lo, double hi) {
  if (!(lo > 0) || !(hi >= lo)) return {};
  const auto in_range = [&](std::initializer_list<double> steps) {
    std::vector<double> out;
    // One decade is added below so that a rounded logarithm cannot lose the first tick; the range
    // test drops the surplus.
    for (int e = static_cast<int>(std::floor(std::log10(lo))) - 1; e <= std::ceil(std::log10(hi)); ++e)
      for (double step : steps) {
        const double v = step * std::pow(10.0, e);
        // The limits come through log10 and pow in scatter_scene, so a tick equal to one may miss
        // it by a rounding error.
        if (v >= lo * (1 - 1e-9) && v <= hi * (1 + 1e-9)) out.push_back(v);
      }
    return out;
  };
  std::vector<double> ticks = in_range({1, 2, 5});
  if (ticks.size() > 7) ticks = in_range({1, 3});
  if (ticks.size() > 7) ticks = in_range({1});
  if (ticks.size() < 3) ticks = in_range({1, 1.5, 2, 3, 5, 7});
  return ticks;
}

std::vector<std::string> scatter_tick_texts(std::span<const double> values, bool percent) {
  if (percent) {
    std::vector<double> hundredfold(values.begin(), values.end());
    // The values are fractions, so 0.125 is written as 12.5 percent.
    for (double& v : hundredfold) v *= 100;
    return charts::axis_value_texts(charts::ChartValueKind::signed_percent(), hundredfold);
  }
  std::vector<std::string> out = charts::axis_value_texts(charts::ChartValueKind::plain(), values);
  for (std::string& text : out) text += "\u00d7";
  return out;
}

std::string scatter_tooltip_value(const core::Decimal& value, bool percent) {
  if (!percent) return core::money_fmt::multiple_text(value);
  // Multiplies in decimals, and a product too large to hold shows a dash instead of a wrong
  // figure.
  const std::optional<core::Decimal> hundredfold = value.checked_mul(core::Decimal(100));
  return hundredfold ? core::money_fmt::signed_percent(*hundredfold, 1).text : std::string("\u2014");
}

// The reach of 10 is larger than either dot radius, which makes small dots easier to point at. The
// nearest point wins, and of equally near ones the first.
std::optional<size_t> scatter_hit(const ScatterLayout& layout, Point pointer) {
  std::optional<size_t> best;
  double best_distance = 0;
  for (size_t i = 0; i < layout.positions.size(); ++i) {
    const double d = std::hypot(layout.positions[i].x - pointer.x, layout.positions[i].y - pointer.y);
    if (d > kHitRadius) continue;
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// Returns true when the hover changed or the pointer is still on a point: the tooltip follows the
// pointer, so the picture changes even though the index does not. Moving over empty space with
// nothing hovered before returns false.
bool scatter_pointer_move(ScatterPointer& pointer, reactive::Signal<std::optional<size_t>> hovered,
                          const ScatterData& data, double width, double height, Point at) {
  pointer.inside = true;
  pointer.at = at;
  const std::optional<size_t> before = hovered.get_untracked();
  std::optional<size_t> hit;
  if (data.points) {
    if (auto layout = scatter_layout(*data.points, width, height)) hit = scatter_hit(*layout, at);
  }
  // The signal is written only on a change, so its dependents are not run again for each move.
  if (hit != before) {
    hovered.set(hit);
    return true;
  }
  return hit.has_value();
}

bool scatter_pointer_leave(ScatterPointer& pointer, reactive::Signal<std::optional<size_t>> hovered) {
  pointer.inside = false;
  // A press carried out of the chart is forgotten, so a release after coming back does not count
  // as a click.
  pointer.pressed = false;
  if (!hovered.get_untracked()) return false;
  hovered.set(std::nullopt);
  return true;
}

void scatter_pointer_down(ScatterPointer& pointer, std::optional<size_t> hovered) {
  pointer.pressed = hovered.has_value();
}

// A click needs a press that began on a point and a point hovered at release; the label is that of
// the latter. The press is cleared on every path.
std::optional<std::string> scatter_pointer_up(ScatterPointer& pointer, std::optional<size_t> hovered,
                                              const ScatterData& data) {
  const bool was_pressed = pointer.pressed;
  pointer.pressed = false;
  // The hovered index may come from an earlier, longer list, hence the range check.
  if (!was_pressed || !hovered || !data.points || *hovered >= data.points->size()) return std::nullopt;
  return (*data.points)[*hovered].label;
}

charts::TextStyle scatter_text_style(const ChartLook& look, bool bold) {
  const auto& fonts = look.theme.fonts;
  // The typed 400 keeps both branches uint16_t; a plain 400 would make the result an int, which
  // braces refuse to narrow.
  return {look.ui_family, fonts.size_caption * fonts.scale, bold ? fonts.weight_strong : uint16_t{400}};
}

// Appends from back to front: grid and axis texts, median lines, dots, labels, then the ring and
// tooltip. The result is empty when there are no points or no room for the plot.
Scene scatter_scene(const ScatterData& data, double width, double height, const ScatterPointer& pointer,
                    std::optional<size_t> hovered, const ChartLook& look,
                    const charts::MeasureText& measure) {
  Scene scene;
  if (!data.points) return scene;
  const auto& points = *data.points;
  const auto layout = scatter_layout(points, width, height);
  if (!layout) return scene;
  const Rect plot = layout->plot;
  const Color grid = charts::token_color(look, ThemeToken::BorderSubtle);
  const Color tick_ink = charts::token_color(look, ThemeToken::TextSecondary);
  const charts::TextStyle plain = scatter_text_style(look, false);

  // Each axis's texts are written together, from the ticks inside the plot, so they share
  // one precision.
  std::vector<double> y_values, y_at;
  // The limits of a logarithmic axis are exponents, so they are raised to values for the tick
  // search, and each tick is turned back by log10 to be placed.
  for (double value : layout->y_log
                          ? scatter_log_ticks(std::pow(10.0, layout->y_min), std::pow(10.0, layout->y_max))
                          : nice_ticks(layout->y_min, layout->y_max)) {
    const double y = screen_y(*layout, layout->y_log ? std::log10(value) : value);
    // The half pixel keeps a tick that rounding puts just outside the edge.
    if (y < plot.y0 - 0.5 || y > plot.y1 + 0.5) continue;
    y_values.push_back(value);
    y_at.push_back(y);
  }
  const std::vector<std::string> y_texts = scatter_tick_texts(y_values, data.y_percent);
  for (size_t i = 0; i < y_values.size(); ++i) {
    const double y = y_at[i];
    scene.push_back(charts::StrokeLine{{plot.x0, y}, {plot.x1, y}, grid, 1});
    const auto size = measure(y_texts[i], plain);
    // The text ends 6 left of the plot, but a long one starts at 0 and runs towards the plot
    // instead of being cut at the window side.
    scene.push_back(charts::DrawText{
        y_texts[i], {std::max(kLeft - 6 - size.width, 0.0), y - size.height / 2}, plain, tick_ink});
  }
  std::vector<double> x_values = nice_ticks(layout->x_min, layout->x_max);
  std::erase_if(x_values, [&](double t) {
    const double x = screen_x(*layout, t);
    return x < plot.x0 - 0.5 || x > plot.x1 + 0.5;
  });
  const std::vector<std::string> x_texts = scatter_tick_texts(x_values, data.x_percent);
  for (size_t i = 0; i < x_values.size(); ++i) {
    const double x = screen_x(*layout, x_values[i]);
    scene.push_back(charts::StrokeLine{{x, plot.y0}, {x, plot.y1}, grid, 1});
    const auto size = measure(x_texts[i], plain);
    scene.push_back(charts::DrawText{x_texts[i], {x - size.width / 2, plot.y1 + 4}, plain, tick_ink});
  }

  const Color median_ink = charts::direct_color(look, ThemeToken::BorderDefault);
  if (const double x = screen_x(*layout, layout->x_median); x >= plot.x0 && x <= plot.x1)
    dashed(scene, {x, plot.y0}, {x, plot.y1}, median_ink);
  const double y_med = layout->y_log ? std::log10(layout->y_median) : layout->y_median;
  if (const double y = screen_y(*layout, y_med); y >= plot.y0 && y <= plot.y1)
    dashed(scene, {plot.x0, y}, {plot.x1, y}, median_ink);

  const size_t shown = std::min(points.size(), layout->positions.size());
  const auto radius_of = [](const ScatterPoint& p) { return p.highlighted ? 4.5 : 3.0; };
  const auto ink_of = [&](const ScatterPoint& p) {
    return charts::token_color(look, p.highlighted ? ThemeToken::TextAccent : ThemeToken::TextSecondary);
  };
  for (size_t i = 0; i < shown; ++i)
    scene.push_back(charts::Dot{layout->positions[i], radius_of(points[i]), ink_of(points[i]), kNone, 0});
  // Each label goes to the first place beside its point (right, left, above, below) that
  // stays in the plot, crosses no label already placed and covers no other point; with none
  // it is left out (the hover names its point), as a label over a neighbour's dot reads as
  // two labels run together. The subject's first.
  std::vector<Rect> placed;
  // Strict comparisons, so boxes that merely touch do not cross.
  const auto crosses = [](const Rect& a, const Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  };
  const auto place_label = [&](size_t i) {
    const ScatterPoint& p = points[i];
    const Point at = layout->positions[i];
    const double r = radius_of(p);
    const charts::TextStyle style = scatter_text_style(look, p.highlighted);
    const auto size = measure(p.label, style);
    // Kept inside the plot where they can be; a label larger than the plot then fits nowhere.
    const double beside_top = std::max(std::min(at.y - size.height / 2, plot.y1 - size.height), plot.y0);
    const double centred_left = std::max(std::min(at.x - size.width / 2, plot.x1 - size.width), plot.x0);
    // For a highlighted dot of radius 4.5 at x = 100 the label starts at 110.5 on the right or
    // ends at 89.5 on the left.
    const Point candidates[] = {
        {at.x + r + kLabelGap, beside_top},
        {at.x - r - kLabelGap - size.width, beside_top},
        {centred_left, at.y - r - kLabelLift - size.height},
        {centred_left, at.y + r + kLabelLift},
    };
    const auto covers_a_point = [&](const Rect& box) {
      for (size_t j = 0; j < shown; ++j) {
        if (j == i) continue;
        const Point q = layout->positions[j];
        const double rq = radius_of(points[j]);
        // A dot counts as the square around it, which is slightly stricter than its circle at the
        // corners.
        if (crosses(box, {q.x - rq, q.y - rq, q.x + rq, q.y + rq})) return true;
      }
      return false;
    };
    std::optional<Rect> chosen;
    for (const Point c : candidates) {
      const Rect box{c.x, c.y, c.x + size.width, c.y + size.height};
      if (box.x0 < plot.x0 || box.x1 > plot.x1 || box.y0 < plot.y0 || box.y1 > plot.y1) continue;
      if (std::any_of(placed.begin(), placed.end(), [&](const Rect& o) { return crosses(box, o); })) continue;
      if (covers_a_point(box)) continue;
      chosen = box;
      break;
    }
    if (!chosen) return;
    placed.push_back(*chosen);
    scene.push_back(charts::DrawText{p.label, {chosen->x0, chosen->y0}, style, ink_of(p)});
  };
  // Two passes, because a label already placed is not moved: the highlighted points choose first
  // and the others take what room is left.
  for (size_t i = 0; i < shown; ++i)
    if (points[i].highlighted) place_label(i);
  for (size_t i = 0; i < shown; ++i)
    if (!points[i].highlighted) place_label(i);
  if (!pointer.inside || !hovered || *hovered >= layout->positions.size() || *hovered >= points.size())
    return scene;
  const ScatterPoint& p = points[*hovered];
  const Point at = layout->positions[*hovered];
  // The ring lies 3.5 outside the dot in both cases: 4.5 becomes 8 and 3 becomes 6.5.
  scene.push_back(charts::Dot{at, p.highlighted ? 8.0 : 6.5, kNone,
                              charts::token_color(look, ThemeToken::TextAccent), 1.5});

  const charts::TextStyle bold = scatter_text_style(look, true);
  struct Line {
    std::string text;
    charts::TextStyle style;
    Color ink;
  };
  const Color secondary = charts::token_color(look, ThemeToken::TextSecondary);
  const Line lines[] = {
      {p.label + " · " + p.name, bold, charts::direct_color(look, ThemeToken::TextPrimary)},
      {data.x_title + ": " + scatter_tooltip_value(p.x, data.x_percent), plain, secondary},
      {data.y_title + ": " + scatter_tooltip_value(p.y, data.y_percent), plain, secondary},
  };
  double widest = 0, tall = 0;
  std::vector<charts::TextSize> sizes;
  for (const Line& l : lines) {
    sizes.push_back(measure(l.text, l.style));
    widest = std::max(widest, sizes.back().width);
    tall += sizes.back().height;
  }
  // The 16 is a padding of 8 on each side, matched by the text offsets below.
  const double bw = widest + 16, bh = tall + 16;
  // The box sits 12 right of and below the pointer and is pulled back at the plot's far edges:
  // with x1 at 380 and a width of 150, a pointer at 300 gives 230, not 312.
  double left = std::min(pointer.at.x + 12, plot.x1 - bw);
  double top = std::min(pointer.at.y + 12, plot.y1 - bh);
  // Applied after the pull back, so a box too large for the plot keeps its left and top in view
  // and overruns on the far side.
  left = std::max(left, 0.0);
  top = std::max(top, 0.0);
  const Rect box{left, top, left + bw, top + bh};
  const double radius = charts::corner_radius(bw, bh, 6);
  scene.push_back(charts::FillRoundedRect{box, charts::uniform_radii(radius),
                                          charts::token_color(look, ThemeToken::BgElevated)});
  scene.push_back(
      charts::StrokeRoundedRect{box, radius, charts::direct_color(look, ThemeToken::BorderDefault), 1});
  double y = top + 8;
  for (size_t i = 0; i < std::size(lines); ++i) {
    scene.push_back(charts::DrawText{lines[i].text, {left + 8, y}, lines[i].style, lines[i].ink});
    y += sizes[i].height;
  }
  return scene;
}

}  // namespace vek::app::components
