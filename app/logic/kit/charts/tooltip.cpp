/*
 * Sizes, places and paints the tooltip of a chart. A layout is computed first, holding the box,
 * the swatch indent and the shortened labels, and paint_layout then turns it into scene
 * operations. Layout and painting share the row height, the text styles and the same paddings, so
 * a change to one side must be made on the other. paint_tooltip lays out beside an anchor by
 * itself, while paint_tooltip_over takes a finished layout, such as one from
 * layout_tooltip_beside, and first clears the texts under it.
 */
#include "app/logic/kit/charts/tooltip.h"

#include <algorithm>
#include <array>

namespace vek::app::charts {

namespace {
constexpr double kRowHeight = 17;
constexpr const char* kEllipsis = "\u2026";

// Used both to measure and to paint, as is value_style; if the two differed, labels would be
// fitted to a width they do not have when drawn.
TextStyle label_style(const ChartLook& look, const TooltipRow& row) {
  return {look.ui_family, row.emphasis ? 12.5 : 11.5,
          row.emphasis ? look.theme.fonts.weight_strong : uint16_t{400}};
}
TextStyle value_style(const ChartLook& look, const TooltipRow& row) {
  return {look.mono_family, row.emphasis ? 12.5 : 11.5,
          row.emphasis ? look.theme.fonts.weight_strong : uint16_t{400}};
}

// Byte offsets where each UTF-8 character starts, and the end.
std::vector<size_t> char_bounds(const std::string& text) {
  std::vector<size_t> out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are skipped, so cutting at an offset
    // never splits one. An "a" followed by a two-byte letter gives 0, 1 and 3.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  out.push_back(text.size());
  return out;
}

// The theme's own colour wins; without one the shadow is black with an alpha chosen by light or
// dark theme.
Color shadow(const ChartLook& look, ThemeToken token, uint8_t light_alpha, uint8_t dark_alpha) {
  if (auto c = core::theme::token_color(look.theme, token)) return *c;
  return Color{0, 0, 0, look.theme.kind == core::theme::ThemeKind::Light ? light_alpha : dark_alpha};
}

Rect moved(Rect r, double dx, double dy) { return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }

// Shadows, the box and its rows where the layout puts them.
void paint_layout(Scene& scene, const std::vector<TooltipRow>& rows, const TooltipLayout& layout,
                  const ChartLook& look, const MeasureText& measure);
}  // namespace

std::string fit_with_ellipsis(const std::string& text, double max_width, const TextStyle& style,
                              const MeasureText& measure) {
  if (measure(text, style).width <= max_width) return text;
  const std::vector<size_t> bounds = char_bounds(text);
  // Starts with the last character removed and stops with one left: "abcd" tries "abc", "ab" and
  // "a", each with the ellipsis. If none fits, the ellipsis stands alone even when it is wider
  // than max_width.
  for (size_t n = bounds.size() - 1; n-- > 1;) {
    std::string candidate = text.substr(0, bounds[n]) + kEllipsis;
    if (measure(candidate, style).width <= max_width) return candidate;
  }
  return kEllipsis;
}

TooltipLayout layout_tooltip(const std::vector<TooltipRow>& rows, Point anchor, double right_bound,
                             const ChartLook& look, const MeasureText& measure) {
  TooltipLayout out;
  const bool any_swatch =
      std::any_of(rows.begin(), rows.end(), [](const TooltipRow& r) { return r.has_swatch; });
  // The 9 px swatch plus an 8 px gap. One swatch indents the labels of all rows, so they stay
  // aligned.
  out.indent = any_swatch ? 17 : 0;
  double widest = 0;
  std::vector<double> value_widths;
  for (const TooltipRow& row : rows) {
    double w = measure(row.label, label_style(look, row)).width;
    double vw = 0;
    if (row.value) {
      vw = measure(*row.value, value_style(look, row)).width;
      w += vw + 16;
    }
    value_widths.push_back(vw);
    widest = std::max(widest, w);
  }
  // The 24 is 12 px of padding on each side, and the 20 in the height is 10 px above and below, so
  // three rows are 71 px high.
  const double width = std::clamp(out.indent + widest + 24, 110.0, 320.0);
  const double height = static_cast<double>(rows.size()) * kRowHeight + 20;
  const double room = std::max(width - out.indent - 24, 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Values keep their full width and labels give way. In a 320 px box with swatches the room is
    // 279, so a 100 px value leaves 163 for its label after the 16 px gap.
    const double space = rows[i].value ? std::max(room - value_widths[i] - 16, 0.0) : room;
    out.labels.push_back(fit_with_ellipsis(rows[i].label, space, label_style(look, rows[i]), measure));
  }
  double x = anchor.x + 12;
  // Flips to the left of the anchor when the right side is too tight: anchor 500, width 150 and
  // bound 640 would need 670, so x becomes 338. The floor of 4 comes last and therefore wins over
  // the flip.
  if (x + width + 8 > right_bound) x = anchor.x - 12 - width;
  x = std::max(x, 4.0);
  const double y = std::max(anchor.y - height / 2, 4.0);
  out.box = {x, y, x + width, y + height};
  return out;
}

TooltipLayout layout_tooltip_beside(const std::vector<TooltipRow>& rows, const Rect& hovered,
                                    const std::vector<Rect>& keep_clear, const Rect& view,
                                    const ChartLook& look, const MeasureText& measure) {
  // The sizes and labels of the standard layout; only the place differs.
  TooltipLayout out = layout_tooltip(rows, {0, 0}, 1e9, look, measure);
  const double w = out.box.width();
  const double h = out.box.height();
  constexpr double kGap = 8;
  constexpr double kMargin = 4;
  constexpr double kShadow = 6;  // the soft shadow reaches this far below the box
  const double cx = (hovered.x0 + hovered.x1) / 2;
  const double cy = (hovered.y0 + hovered.y1) / 2;
  auto inside = [&](double x, double y) {
    // The max keeps each upper limit from dropping below the lower one when the view is smaller
    // than the box; the box then starts at the view's top left margin.
    const double x_max = std::max(view.x1 - kMargin - w, view.x0 + kMargin);
    const double y_max = std::max(view.y1 - kShadow - h, view.y0 + kMargin);
    return Rect{std::clamp(x, view.x0 + kMargin, x_max), std::clamp(y, view.y0 + kMargin, y_max), 0, 0};
  };
  // In order of preference: right, left, below, above.
  const std::array<Point, 4> sides = {
      Point{hovered.x1 + kGap, cy - h / 2}, Point{hovered.x0 - kGap - w, cy - h / 2},
      Point{cx - w / 2, hovered.y1 + kGap}, Point{cx - w / 2, hovered.y0 - kGap - h}};
  auto overlaps = [](const Rect& a, const Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  };
  std::optional<Rect> chosen;
  // First a side that covers nothing to keep clear, then one that at least leaves the
  // hovered piece in view.
  for (const bool strict : {true, false}) {
    for (size_t i = 0; i < sides.size() && !chosen; ++i) {
      // Across for the side places, down for the places below and above: the other way the box
      // may slide to stay inside.
      const bool beside = i < 2;
      const Rect at = inside(sides[i].x, sides[i].y);
      const Rect box{at.x0, at.y0, at.x0 + w, at.y0 + h};
      // A place is refused if it had to move along the axis that separates it from the hovered
      // piece. With hovered at x 100 to 140, a 120 px box and a view from 0 to 250, right wants
      // 148 but is held to 126, and left wants -28 but is held to 4, so the places below and above
      // are tried.
      if (beside && at.x0 != sides[i].x) continue;
      if (!beside && at.y0 != sides[i].y) continue;
      if (overlaps(box, hovered)) continue;
      if (strict &&
          std::any_of(keep_clear.begin(), keep_clear.end(), [&](const Rect& r) { return overlaps(box, r); }))
        continue;
      chosen = box;
    }
  }
  // Nothing fits beside the piece, so the right-hand place is pushed into the view, even if it
  // covers the piece.
  if (!chosen) {
    const Rect at = inside(sides[0].x, sides[0].y);
    chosen = Rect{at.x0, at.y0, at.x0 + w, at.y0 + h};
  }
  out.box = *chosen;
  return out;
}

void paint_tooltip_over(Scene& scene, const std::vector<TooltipRow>& rows, const TooltipLayout& layout,
                        const ChartLook& look, const MeasureText& measure) {
  if (rows.empty()) return;
  // Must run before painting: the range spans the whole scene, so afterwards it would also remove
  // the tooltip's own texts.
  erase_texts_under(scene, 0, scene.size(), {layout.box}, measure);
  paint_layout(scene, rows, layout, look, measure);
}

void paint_tooltip(Scene& scene, const std::vector<TooltipRow>& rows, Point anchor, double right_bound,
                   const ChartLook& look, const MeasureText& measure) {
  if (rows.empty()) return;
  paint_layout(scene, rows, layout_tooltip(rows, anchor, right_bound, look, measure), look, measure);
}

namespace {
// Expects a layout made from these same rows, because labels are looked up by row index. Shadows
// go in first, then the box and its border, then the rows, so each covers the one before.
void paint_layout(Scene& scene, const std::vector<TooltipRow>& rows, const TooltipLayout& layout,
                  const ChartLook& look, const MeasureText& measure) {
  const Rect box = layout.box;
  const CornerRadii radii = uniform_radii(corner_radius(box.width(), box.height(), 8));
  scene.push_back(FillRoundedRect{moved(box, 1, 6), radii, shadow(look, ThemeToken::ShadowSoft, 0x1c, 0x2e)});
  scene.push_back(
      FillRoundedRect{moved(box, 0, 2), radii, shadow(look, ThemeToken::ShadowStrong, 0x2e, 0x47)});
  scene.push_back(FillRoundedRect{box, radii, token_color(look, ThemeToken::BgElevated)});
  scene.push_back(StrokeRoundedRect{box, radii.top_left, token_color(look, ThemeToken::BorderSubtle), 1.0});
  for (size_t i = 0; i < rows.size(); ++i) {
    const TooltipRow& row = rows[i];
    const double top = box.y0 + 10 + static_cast<double>(i) * kRowHeight;
    if (row.has_swatch) {
      scene.push_back(
          FillRoundedRect{{box.x0 + 12, top + 4, box.x0 + 21, top + 13}, uniform_radii(2), row.swatch_color});
    }
    const TextStyle ls = label_style(look, row);
    // Measured again to centre the text in its row: a height of 13 leaves 2 px above and below.
    // Values are placed by their measured width so that they all end 12 px from the right edge.
    const TextSize lsize = measure(layout.labels[i], ls);
    scene.push_back(DrawText{layout.labels[i],
                             {box.x0 + 12 + layout.indent, top + (kRowHeight - lsize.height) / 2},
                             ls,
                             row.text_color});
    if (row.value) {
      const TextStyle vs = value_style(look, row);
      const TextSize vsize = measure(*row.value, vs);
      scene.push_back(DrawText{*row.value,
                               {box.x1 - 12 - vsize.width, top + (kRowHeight - vsize.height) / 2},
                               vs,
                               row.text_color});
    }
  }
}
}  // namespace

}  // namespace vek::app::charts
