#include "app/logic/kit/components/scatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "core/money_fmt.h"

namespace vek::app::components {
namespace {

using charts::ChartLook;
using charts::Scene;
using core::theme::Color;
using core::theme::ThemeToken;

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kLeft = 44, kTop = 18, kRightGap = 20, kBottomGap = 22;
constexpr double kHitRadius = 10;
// A label's distance from its dot: beside it, and above or below.
constexpr double kLabelGap = 6, kLabelLift = 2;
constexpr Color kNone{0, 0, 0, 0};

std::pair<double, double> padded(double lo, double hi) {
  const double range = hi - lo;
  double pad;
  if (std::abs(range) <= kEps)
    pad = std::abs(lo) > kEps ? 0.1 * std::abs(lo) : 1.0;
  else
    pad = 0.06 * range;
  return {lo - pad, hi + pad};
}

std::string printed(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

double screen_x(const ScatterLayout& l, double x) {
  const double span = l.x_max - l.x_min;
  const double f = std::abs(span) <= kEps ? 0.5 : (x - l.x_min) / span;
  return l.plot.x0 + l.plot.width() * f;
}

double screen_y(const ScatterLayout& l, double v) {
  const double span = l.y_max - l.y_min;
  if (std::abs(span) <= kEps) return l.plot.y0 + l.plot.height() / 2;
  return l.plot.y1 - l.plot.height() * (v - l.y_min) / span;
}

// Dashes of 5 with gaps of 4 from `from`, the last one cut at `to`.
void dashed(Scene& scene, Point from, Point to, Color colour) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  if (length <= 0) return;
  const Point dir{(to.x - from.x) / length, (to.y - from.y) / length};
  for (double at = 0; at < length; at += 9) {
    const double end = std::min(at + 5, length);
    scene.emplace_back(std::in_place_type<charts::StrokeLine>, from + dir * at, from + dir * end, colour,
                       1.0);
  }
}

}  // namespace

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
  l.y_log = *y_lo > 0 && *y_hi / *y_lo > 8;
  auto y_value = [&](double y) { return l.y_log ? std::log10(y) : y; };
  std::tie(l.x_min, l.x_max) = padded(*x_lo, *x_hi);
  std::tie(l.y_min, l.y_max) = padded(y_value(*y_lo), y_value(*y_hi));
  l.x_median = scatter_median(xs);
  l.y_median = scatter_median(ys);
  for (size_t i = 0; i < xs.size(); ++i)
    l.positions.push_back({screen_x(l, xs[i]), screen_y(l, y_value(ys[i]))});
  return l;
}

double scatter_median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<double> nice_ticks(double a, double b) {
  if (b - a <= kEps) return a <= b ? std::vector<double>{a} : std::vector<double>{};
  std::vector<double> best;
  std::optional<int> best_score;
  for (int target = 2; target <= 12; ++target) {
    const double raw = (b - a) / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double nice = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    const double step = nice * magnitude;
    const double first = std::floor(a / step);
    std::vector<double> kept;
    for (int k = 0; k < 64; ++k) {
      const double c = step * (first + k);
      if (c >= a && c <= b) kept.push_back(c);
      if (c >= b) break;
    }
    const int score = std::abs(static_cast<int>(kept.size()) - 5);
    if (!best_score || score < *best_score) {
      best = std::move(kept);
      best_score = score;
    }
    if (score == 0) break;
  }
  return best;
}

std::string scatter_tick_text(double value, bool percent) {
  if (percent) return core::money_fmt::signed_percent(value * 100, 0).text;
  return printed(std::abs(value) < 10 ? "%.1f\u00d7" : "%.0f\u00d7", value);
}

std::string scatter_tooltip_value(const core::Decimal& value, bool percent) {
  if (!percent) return core::money_fmt::multiple_text(value);
  const std::optional<core::Decimal> hundredfold = value.checked_mul(core::Decimal(100));
  return hundredfold ? core::money_fmt::signed_percent(*hundredfold, 1).text : std::string("\u2014");
}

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

bool scatter_pointer_move(ScatterPointer& pointer, reactive::Signal<std::optional<size_t>> hovered,
                          const ScatterData& data, double width, double height, Point at) {
  pointer.inside = true;
  pointer.at = at;
  const std::optional<size_t> before = hovered.get_untracked();
  std::optional<size_t> hit;
  if (data.points) {
    if (auto layout = scatter_layout(*data.points, width, height)) hit = scatter_hit(*layout, at);
  }
  if (hit != before) {
    hovered.set(hit);
    return true;
  }
  return hit.has_value();
}

bool scatter_pointer_leave(ScatterPointer& pointer, reactive::Signal<std::optional<size_t>> hovered) {
  pointer.inside = false;
  pointer.pressed = false;
  if (!hovered.get_untracked()) return false;
  hovered.set(std::nullopt);
  return true;
}

void scatter_pointer_down(ScatterPointer& pointer, std::optional<size_t> hovered) {
  pointer.pressed = hovered.has_value();
}

std::optional<std::string> scatter_pointer_up(ScatterPointer& pointer, std::optional<size_t> hovered,
                                              const ScatterData& data) {
  const bool was_pressed = pointer.pressed;
  pointer.pressed = false;
  if (!was_pressed || !hovered || !data.points || *hovered >= data.points->size()) return std::nullopt;
  return (*data.points)[*hovered].label;
}

charts::TextStyle scatter_text_style(const ChartLook& look, bool bold) {
  const auto& fonts = look.theme.fonts;
  return {look.ui_family, fonts.size_caption * fonts.scale, bold ? fonts.weight_strong : uint16_t{400}};
}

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

  for (double t : nice_ticks(layout->y_min, layout->y_max)) {
    const double value = layout->y_log ? std::pow(10.0, t) : t;
    const double y = screen_y(*layout, layout->y_log ? std::log10(value) : value);
    if (y < plot.y0 - 0.5 || y > plot.y1 + 0.5) continue;
    scene.push_back(charts::StrokeLine{{plot.x0, y}, {plot.x1, y}, grid, 1});
    const std::string text = scatter_tick_text(value, data.y_percent);
    const auto size = measure(text, plain);
    scene.push_back(charts::DrawText{
        text, {std::max(kLeft - 6 - size.width, 0.0), y - size.height / 2}, plain, tick_ink});
  }
  for (double t : nice_ticks(layout->x_min, layout->x_max)) {
    const double x = screen_x(*layout, t);
    if (x < plot.x0 - 0.5 || x > plot.x1 + 0.5) continue;
    scene.push_back(charts::StrokeLine{{x, plot.y0}, {x, plot.y1}, grid, 1});
    const std::string text = scatter_tick_text(t, data.x_percent);
    const auto size = measure(text, plain);
    scene.push_back(charts::DrawText{text, {x - size.width / 2, plot.y1 + 4}, plain, tick_ink});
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
  // stays in the plot and crosses no label already placed, preferring one that covers no
  // other point; with none it is left out (the hover names its point). The subject's first.
  std::vector<Rect> placed;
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
        if (crosses(box, {q.x - rq, q.y - rq, q.x + rq, q.y + rq})) return true;
      }
      return false;
    };
    std::optional<Rect> chosen;
    for (const bool clear_of_points : {true, false}) {
      for (const Point c : candidates) {
        const Rect box{c.x, c.y, c.x + size.width, c.y + size.height};
        if (box.x0 < plot.x0 || box.x1 > plot.x1 || box.y0 < plot.y0 || box.y1 > plot.y1) continue;
        if (std::any_of(placed.begin(), placed.end(), [&](const Rect& o) { return crosses(box, o); }))
          continue;
        if (clear_of_points && covers_a_point(box)) continue;
        chosen = box;
        break;
      }
      if (chosen) break;
    }
    if (!chosen) return;
    placed.push_back(*chosen);
    scene.push_back(charts::DrawText{p.label, {chosen->x0, chosen->y0}, style, ink_of(p)});
  };
  for (size_t i = 0; i < shown; ++i)
    if (points[i].highlighted) place_label(i);
  for (size_t i = 0; i < shown; ++i)
    if (!points[i].highlighted) place_label(i);
  if (!pointer.inside || !hovered || *hovered >= layout->positions.size() || *hovered >= points.size())
    return scene;
  const ScatterPoint& p = points[*hovered];
  const Point at = layout->positions[*hovered];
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
  const double bw = widest + 16, bh = tall + 16;
  double left = std::min(pointer.at.x + 12, plot.x1 - bw);
  double top = std::min(pointer.at.y + 12, plot.y1 - bh);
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
