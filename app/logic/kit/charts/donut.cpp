/*
 * Hit-tests, tracks the hover of and paints a donut with an outer ring of slices and an inner ring
 * of their children. Each entry point derives the geometry afresh from the size in DonutState, so
 * hits and painting agree. Pointer calls store the hovered part as indices into the slices, and
 * donut_scene later reads them to highlight the part, fill the centre and place the tooltip.
 * Shares are taken of the sum of the slices' values, running clockwise from the top; a child under
 * the pointer wins over a slice.
 */
#include "app/logic/kit/charts/donut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/logic/kit/charts/tooltip.h"
#include "app/logic/kit/charts/value_format.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/money_fmt.h"

namespace vek::app::charts {

namespace {
constexpr double kTurn = 2 * std::numbers::pi;

double total_of(const std::vector<DonutSlice>& slices) {
  double total = 0;
  for (const DonutSlice& s : slices) total += s.value;
  return total;
}

double children_sum(const DonutSlice& s) {
  double sum = 0;
  for (const DonutChild& c : s.children) sum += c.value;
  return sum;
}

// The index whose span [start, start + weight/total × span) holds the angle.
template <class T, class Weight>
std::optional<size_t> span_at(const std::vector<T>& parts, Weight weight, double total, double from,
                              double span, double angle) {
  // Spans are half-open, so an angle on a shared edge belongs to the later part, and a part of
  // zero weight is not hit. Weights 1 and 3 over a full turn give the first part 0 to π/2 and the
  // second the rest.
  double start = from;
  for (size_t i = 0; i < parts.size(); ++i) {
    const double end = start + weight(parts[i]) / total * span;
    if (angle >= start && angle < end) return i;
    start = end;
  }
  // Also reached when rounding leaves the last end a hair short of the full span.
  return std::nullopt;
}

double distance(const DonutGeometry& g, Point p) { return std::hypot(p.x - g.cx, p.y - g.cy); }

std::optional<DonutHit> child_hit(const DonutState& s, const DonutGeometry& g, Point p) {
  const double total = total_of(s.slices);
  const double d = distance(g, p);
  // Written as !(total > 0) so that a NaN total is turned away together with zero and negative
  // ones.
  if (!s.show_children || d < g.child_inner || d > g.child_outer || s.slices.empty() || !(total > 0)) {
    return std::nullopt;
  }
  const double theta = pointer_angle(g, p);
  const auto slice = span_at(
      s.slices, [](const DonutSlice& x) { return x.value; }, total, 0, kTurn, theta);
  if (!slice) return std::nullopt;
  const DonutSlice& owner = s.slices[*slice];
  const double sum = children_sum(owner);
  if (owner.children.empty() || !(sum > 0)) return std::nullopt;
  double start = 0;
  // Adds up the same terms as span_at did, so the children's span begins where the slice's does.
  for (size_t i = 0; i < *slice; ++i) start += s.slices[i].value / total * kTurn;
  const auto child = span_at(
      owner.children, [](const DonutChild& c) { return c.value; }, sum, start, owner.value / total * kTurn,
      theta);
  if (!child) return std::nullopt;
  return DonutHit{*slice, *child};
}

std::string amount_text(const DonutState& s, double value) {
  return visibility::mask_amount(core::money_fmt::format_f64(s.currency, value));
}

// Centres two or three lines as one block on the ring's centre. Both lists need at least two
// entries, and a third line needs a third size.
void paint_center_text(Scene& scene, const std::vector<std::string>& lines, const std::vector<double>& sizes,
                       const DonutGeometry& g, double max_width, const ChartLook& look,
                       const MeasureText& measure) {
  const FittedText first =
      fit_text(lines[0], {look.ui_family, sizes[0], look.theme.fonts.weight_title}, max_width, measure);
  const double f1 = first.style.size;
  // Lower lines are capped by the size the first one ended up with, not the one it asked for: a
  // first line shrunk to 20 allows at most 15 here and 14 for the third, and the cap does not go
  // under 8.
  const FittedText second = fit_text(
      lines[1], {look.ui_family, std::max(std::min(sizes[1], f1 * 0.75), 8.0), 400}, max_width, measure);
  std::optional<FittedText> third;
  if (lines.size() > 2) {
    third = fit_text(lines[2], {look.ui_family, std::max(std::min(sizes[2], f1 * 0.7), 8.0), 400}, max_width,
                     measure);
  }
  const double h1 = first.style.size;
  const double h2 = second.style.size;
  // Heights are font sizes with 2 px between lines, not measured heights: 20, 15 and 14 make a
  // block of 53, starting 26.5 above the centre.
  const double block = h1 + 2 + h2 + (third ? third->style.size + 2 : 0);
  const double top1 = g.cy - block / 2;
  const double top2 = top1 + h1 + 2;
  scene.push_back(DrawText{lines[0],
                           {g.cx - first.size.width / 2, top1},
                           first.style,
                           direct_color(look, ThemeToken::TextPrimary)});
  scene.push_back(DrawText{lines[1],
                           {g.cx - second.size.width / 2, top2},
                           second.style,
                           token_color(look, ThemeToken::TextSecondary)});
  if (third) {
    scene.push_back(DrawText{lines[2],
                             {g.cx - third->size.width / 2, top2 + h2 + 2},
                             third->style,
                             token_color(look, ThemeToken::TextSecondary)});
  }
}
}  // namespace

// Everything scales from the shorter side. A view of 208 × 208 gives outer 100, inner 72,
// child_outer 68 and child_inner 48. The 4 px margin leaves room for the 2 px by which a hovered
// slice grows; the max calls keep a tiny view's radii from going negative.
DonutGeometry donut_geometry(double width, double height) {
  DonutGeometry g;
  g.cx = width / 2;
  g.cy = height / 2;
  g.outer = std::max(std::min(width, height) / 2 - 4, 0.0);
  g.thickness = 0.28 * g.outer;
  g.inner = g.outer - g.thickness;
  g.child_outer = std::max(g.inner - 4, 0.0);
  g.child_thickness = 0.2 * g.outer;
  g.child_inner = std::max(g.child_outer - g.child_thickness, 0.0);
  return g;
}

// Gives the clockwise angle from the top, in 0 to 2π. Screen y grows downwards, so atan2 already
// runs clockwise, but from the right; the quarter turn moves its zero up. A point straight left
// gives π + π/2 = 3π/2, and one to the upper left gives -π/4, which wraps to 7π/4.
double pointer_angle(const DonutGeometry& g, Point p) {
  double theta = std::atan2(p.y - g.cy, p.x - g.cx) + std::numbers::pi / 2;
  if (theta < 0) theta += kTurn;
  return theta;
}

// Walks the outer arc forwards and the inner one backwards, so the outline closes without crossing
// itself. Angles here start at the right, unlike pointer_angle's.
std::vector<Point> ring_path(Point c, double outer, double inner, double start, double sweep) {
  // 96 steps to a full turn and at least 8: a quarter turn takes 24 steps, so 25 points on each
  // arc.
  const int n = std::max(static_cast<int>(std::ceil(std::abs(sweep) / kTurn * 96)), 8);
  auto at = [&](double radius, double angle) {
    return Point{c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)};
  };
  std::vector<Point> path;
  for (int k = 0; k <= n; ++k) path.push_back(at(outer, start + sweep * k / n));
  if (inner <= 0) {
    // Without a hole the shape is a wedge, and the centre alone stands for the inner arc.
    path.push_back(c);
  } else {
    for (int k = n; k >= 0; --k) path.push_back(at(inner, start + sweep * k / n));
  }
  return path;
}

std::optional<DonutHit> donut_hit(const DonutState& s, Point p) {
  const DonutGeometry g = donut_geometry(s.width, s.height);
  if (auto child = child_hit(s, g, p)) return child;
  if (auto slice = donut_outer_hit(s, p)) return DonutHit{*slice, std::nullopt};
  return std::nullopt;
}

// Both edges of the ring count as inside; the hole and the space outside give none.
std::optional<size_t> donut_outer_hit(const DonutState& s, Point p) {
  const DonutGeometry g = donut_geometry(s.width, s.height);
  const double total = total_of(s.slices);
  const double d = distance(g, p);
  if (d < g.inner || d > g.outer || !(total > 0)) return std::nullopt;
  return span_at(
      s.slices, [](const DonutSlice& x) { return x.value; }, total, 0, kTurn, pointer_angle(g, p));
}

// One point per slice with a positive share, halfway across the ring at the middle of its sweep.
// Slices without a share are left out, so positions in the result need not match slice indices.
std::vector<Point> donut_key_points(const DonutState& s) {
  const DonutGeometry g = donut_geometry(s.width, s.height);
  const double total = total_of(s.slices);
  std::vector<Point> out;
  if (!(total > 0) || !(g.outer > 0)) return out;
  const double radius = (g.inner + g.outer) / 2;
  double start = 0;
  for (const DonutSlice& slice : s.slices) {
    const double sweep = slice.value / total * kTurn;
    if (sweep > 0) {
      const double mid = start + sweep / 2;
      // Sine for x and minus cosine for y, since the angle starts at the top: two equal slices
      // have middles at π/2 and 3π/2, which land right and left of the centre.
      out.push_back({g.cx + radius * std::sin(mid), g.cy - radius * std::cos(mid)});
    }
    start += sweep;
  }
  return out;
}

// Leaves at most one of hovered_child and hovered_slice set. The result says whether the hovered
// part changed, not whether the pointer moved.
bool pointer_move(DonutState& s, Point p) {
  s.pointer_inside = true;
  s.pointer = p;
  const DonutGeometry g = donut_geometry(s.width, s.height);
  if (auto child = child_hit(s, g, p)) {
    const std::pair<size_t, size_t> pair{child->slice, *child->child};
    // Compared before the assignment below, which would make the two equal.
    const bool same = s.hovered_child == pair && !s.hovered_slice;
    s.hovered_child = pair;
    s.hovered_slice.reset();
    return !same;
  }
  // Remembered before the reset, so that leaving a child for a slice, or for empty space, still
  // counts as a change.
  const bool had_child = s.hovered_child.has_value();
  s.hovered_child.reset();
  if (auto slice = donut_outer_hit(s, p)) {
    const bool same = s.hovered_slice == slice && !had_child;
    s.hovered_slice = slice;
    return !same;
  }
  const bool had = had_child || s.hovered_slice;
  s.hovered_slice.reset();
  return had;
}

// The last pointer position stays stored, but donut_scene ignores it while pointer_inside is
// false.
bool pointer_leave(DonutState& s) {
  s.pointer_inside = false;
  const bool had = s.hovered_slice || s.hovered_child;
  s.hovered_slice.reset();
  s.hovered_child.reset();
  return had;
}

void set_show_children(DonutState& s, bool show) {
  s.show_children = show;
  // donut_scene shows a hovered child's centre lines and tooltip without looking at show_children,
  // so the hover has to go along with the ring.
  if (!show) s.hovered_child.reset();
}

bool set_size(DonutState& s, double width, double height) {
  // Measured against the stored size, so small steps add up: from 200, a width of 200.4 is ignored
  // and 200.8 is taken.
  if (std::abs(width - s.width) <= 0.5 && std::abs(height - s.height) <= 0.5) return false;
  s.width = width;
  s.height = height;
  return true;
}

// The order matters beyond reading: paint_center_text gives the first line the primary colour and
// caps the others by its size.
std::vector<std::string> center_lines(DonutCenterSummary order, std::string amount, std::string label,
                                      std::string percent) {
  switch (order) {
    case DonutCenterSummary::AmountFirst: return {std::move(amount), std::move(label), std::move(percent)};
    case DonutCenterSummary::PercentFirst: return {std::move(percent), std::move(label), std::move(amount)};
    case DonutCenterSummary::LabelFirst: return {std::move(label), std::move(percent), std::move(amount)};
  }
  return {};
}

// Shrinks by one point at a time, with 8 as the floor: 10.5 goes to 9.5, 8.5, then 8. A text still
// too wide at 8 is returned as it is, and a style that starts under 8 is left unchanged.
FittedText fit_text(const std::string& text, TextStyle style, double max_width, const MeasureText& measure) {
  TextSize size = measure(text, style);
  while (size.width > max_width && style.size > 8) {
    style.size = std::max(style.size - 1, 8.0);
    size = measure(text, style);
  }
  return {style, size};
}

// Appends the background ring, the slices, the children, the centre's lines and then the tooltip.
// A view with an outer radius under 8, or without slices, gives an empty scene.
Scene donut_scene(const DonutState& s, const ChartLook& look, const MeasureText& measure) {
  Scene scene;
  const DonutGeometry g = donut_geometry(s.width, s.height);
  if (g.outer < 8 || s.slices.empty()) return scene;
  const Point centre{g.cx, g.cy};
  const double total = total_of(s.slices);
  // Stops just short of a full turn, so the ends of the outline do not coincide. This ring is
  // painted even when the values have no usable total.
  scene.push_back(FillPolygon{ring_path(centre, g.outer, g.inner, 0, kTurn - 0.0001),
                              scale_alpha(token_color(look, ThemeToken::BgSurface), 0.6f)});
  const bool has_total = total > 0 && std::isfinite(total);
  if (g.thickness > 0 && g.outer > g.inner && has_total) {
    // About 2 px at the middle of the ring, as an angle: radii 100 and 72 give 2 / 86, or 0.023. A
    // lone slice has no neighbour to stand apart from.
    const double gap = s.slices.size() == 1 ? 0 : std::clamp(2 / ((g.outer + g.inner) / 2), 0.005, 0.05);
    // While a child is hovered the outer ring keeps its full colours.
    const bool styling = s.hovered_slice && !s.hovered_child;
    // A quarter turn back from the right is the top, where pointer_angle has its zero; the two
    // must match for the highlight to sit under the pointer.
    double start = -std::numbers::pi / 2;
    for (size_t i = 0; i < s.slices.size(); ++i) {
      const DonutSlice& slice = s.slices[i];
      const double sweep = slice.value / total * kTurn;
      // The gap comes off the end of the slice alone. start still advances by the whole sweep, so
      // gaps do not add up and the painted slices stay in line with the hit spans.
      const double drawn = std::max(sweep - gap, 0.0);
      if (drawn >= 0.001) {
        if (styling && *s.hovered_slice == i) {
          scene.push_back(FillPolygon{
              ring_path(centre, g.outer + 2, std::max(g.inner - 2, 0.0), start, drawn), slice.color});
        } else {
          scene.push_back(FillPolygon{ring_path(centre, g.outer, g.inner, start, drawn),
                                      styling ? scale_alpha(slice.color, 0.35f) : slice.color});
        }
      }
      start += sweep;
    }
  }
  // Asks for a hole of more than 1 px inside the child ring, which a very small donut does not
  // have.
  if (s.show_children && g.child_outer > g.child_thickness + 1 && g.child_thickness > 0 &&
      g.child_outer > 0 && has_total && g.child_outer > g.child_inner) {
    const double gap = std::clamp(2 / ((g.child_outer + g.child_inner) / 2), 0.003, 0.04);
    double start = -std::numbers::pi / 2;
    for (size_t i = 0; i < s.slices.size(); ++i) {
      const DonutSlice& slice = s.slices[i];
      const double span = slice.value / total * kTurn;
      const double sum = children_sum(slice);
      if (!slice.children.empty() && sum > 0) {
        const double child_gap = slice.children.size() == 1 ? 0 : gap;
        double child_start = start;
        for (size_t j = 0; j < slice.children.size(); ++j) {
          const DonutChild& child = slice.children[j];
          // Children divide their slice's span by their own sum, which need not equal the slice's
          // value. In a slice of a quarter turn, children of 3 and 1 take 3π/8 and π/8.
          const double d = span * child.value / sum;
          const double drawn = std::max(d - child_gap, 0.0);
          if (drawn >= 0.001) {
            const bool dim = s.hovered_child && *s.hovered_child != std::pair{i, j};
            scene.push_back(FillPolygon{ring_path(centre, g.child_outer, g.child_inner, child_start, drawn),
                                        dim ? scale_alpha(child.color, 0.35f) : child.color});
          }
          child_start += d;
        }
      }
      start += span;
    }
  }

  const auto& fonts = look.theme.fonts;
  // The hole's width less 4 px each side: an inner radius of 72 leaves 136.
  const double max_width = std::max(2 * g.inner - 8, 24.0);
  const double share_base = total > 0 ? total : 0;
  auto percent_of = [&](double value, const std::string& shown) {
    // A share text that comes with the data wins over the computed one; without a total the
    // computed share is 0.
    if (!shown.empty()) return shown;
    return share_percent_text(share_base > 0 ? value / share_base * 100 : 0);
  };
  const DonutChild* child = nullptr;
  const DonutSlice* slice = nullptr;
  // The indices were stored by an earlier pointer call, so they are checked against the slices as
  // they are now; a stale one counts as no hover.
  if (s.hovered_child && s.hovered_child->first < s.slices.size() &&
      s.hovered_child->second < s.slices[s.hovered_child->first].children.size()) {
    child = &s.slices[s.hovered_child->first].children[s.hovered_child->second];
  } else if (s.hovered_slice && *s.hovered_slice < s.slices.size()) {
    slice = &s.slices[*s.hovered_slice];
  }
  const std::vector<double> hover_sizes{fonts.size_subtitle * fonts.scale, fonts.size_body * fonts.scale,
                                        fonts.size_small * fonts.scale};
  // Marks where the centre's items begin, so that their boxes can be gathered for the tooltip
  // below.
  const size_t centre_first = scene.size();
  if (child || slice) {
    const std::string& label = child ? child->label : slice->label;
    const double value = child ? child->value : slice->value;
    const std::string& shown = child ? child->share_text : slice->share_text;
    paint_center_text(scene,
                      center_lines(s.center_summary, amount_text(s, value), label, percent_of(value, shown)),
                      hover_sizes, g, max_width, look, measure);
  } else if (!s.center_title.empty()) {
    paint_center_text(scene, {s.center_title, s.center_subtitle},
                      {fonts.size_large * fonts.scale, fonts.size_small * fonts.scale}, g, max_width, look,
                      measure);
  }

  if (!child && !slice) return scene;
  // The centre's lines stay readable: the box keeps clear of them.
  std::vector<Rect> centre_text;
  for (size_t i = centre_first; i < scene.size(); ++i) {
    if (const auto* t = std::get_if<DrawText>(&scene[i])) {
      const TextSize size = measure(t->text, t->style);
      centre_text.push_back(
          {t->top_left.x, t->top_left.y, t->top_left.x + size.width, t->top_left.y + size.height});
    }
  }
  const Color primary = direct_color(look, ThemeToken::TextPrimary);
  const Color secondary = token_color(look, ThemeToken::TextSecondary);
  std::vector<TooltipRow> rows;
  if (child) {
    const std::string amount = amount_text(s, child->value);
    // Masked like the amount, so the comparison below sets two texts in the same state against
    // each other.
    const std::string detail = visibility::mask_amounts_in_text(child->detail);
    rows = {{child->label, std::nullopt, primary, true, true, child->color}};
    // A detail that is the amount itself is not told twice.
    if (detail != amount) rows.push_back({detail, std::nullopt, secondary, false, false, {}});
    rows.push_back({percent_of(child->value, child->share_text) + " of portfolio",
                    std::nullopt,
                    secondary,
                    false,
                    false,
                    {}});
    rows.push_back({amount, std::nullopt, primary, false, false, {}});
  } else {
    rows = {{slice->label, std::nullopt, primary, true, true, slice->color},
            {percent_of(slice->value, slice->share_text) + " of portfolio",
             std::nullopt,
             secondary,
             false,
             false,
             {}},
            {amount_text(s, slice->value), std::nullopt, primary, false, false, {}}};
  }
  // Beside the pointer; without one, beside the centre's lines.
  const Point at = s.pointer_inside ? s.pointer : centre;
  // A 12 px square around the point, which keeps the box off the pointer itself.
  Rect beside{at.x - 6, at.y - 6, at.x + 6, at.y + 6};
  if (!s.pointer_inside) {
    for (const Rect& r : centre_text) {
      // Grows the square to take in each centre line, so the box lands beside the whole block of
      // text.
      beside = {std::min(beside.x0, r.x0), std::min(beside.y0, r.y0), std::max(beside.x1, r.x1),
                std::max(beside.y1, r.y1)};
    }
  }
  // The centre's lines are passed as areas to keep clear of, and the view's own rectangle as the
  // bounds.
  const TooltipLayout layout =
      layout_tooltip_beside(rows, beside, centre_text, {0, 0, s.width, s.height}, look, measure);
  paint_tooltip_over(scene, rows, layout, look, measure);
  return scene;
}

}  // namespace vek::app::charts
