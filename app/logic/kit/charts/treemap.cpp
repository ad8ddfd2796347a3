/*
 * Turns weighted items into rectangles, tells which rectangle lies under a point, and builds the
 * scene with labels and a tooltip. A change of items, zoom or size goes through relayout, which
 * rebuilds the tiles in TreemapState; hit testing, key points and painting only read them.
 * Top-level tiles and child_tiles run in parallel, while a tile's index leads back to its input,
 * and the two positions may differ. Hover is kept as item and child positions, so the painter
 * finds the hovered tile anew for each scene.
 */
#include "app/logic/kit/charts/treemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "app/logic/kit/charts/tooltip.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"

namespace vek::app::charts {

namespace {
constexpr double kGap = 3;

// Points into the caller's inputs, which must stay in place until the layout is done; index
// remembers the input's position across the sort by weight.
struct Weighted {
  const TreemapInput* input;
  size_t index;
};

// Worst aspect ratio if the entries from begin up to end form one row along `side`. The row takes
// their part of the area, which fixes its thickness, and each entry then gets a length by its
// weight. With area 240000, side 400 and weights 3, 2, 1, the 3 alone is 300 by 400, ratio 1.33;
// adding the 2 makes the row 500 thick and the 2 only 160 long, ratio 3.13.
double worst_ratio(const std::vector<Weighted>& all, size_t begin, size_t end, double area, double side,
                   double total) {
  double s = 0;
  for (size_t i = begin; i < end; ++i) s += all[i].input->weight;
  const double thickness = (area * s / total) / side;
  double worst = 0;
  for (size_t i = begin; i < end; ++i) {
    const double w = all[i].input->weight;
    // A zero weight has no length and would spoil the ratio, so it leaves the result unchanged;
    // sorted last, such entries join the row before them.
    if (!(w > 0)) continue;
    const double length = (area * w / total) / thickness;
    const double ratio =
        length <= 0 ? std::numeric_limits<double>::max() : std::max(thickness / length, length / thickness);
    worst = std::max(worst, ratio);
  }
  return worst;
}

TreemapTile tile_of(const Weighted& w, double x0, double y0, double x1, double y1) {
  const TreemapInput& in = *w.input;
  return TreemapTile{in.label, in.detail, in.note, x0, y0, x1, y1, w.index, in.color};
}

// Rows of the squarified layout, one after the other, each taking the rest of the rectangle.
void place(const std::vector<Weighted>& all, Rect rect, std::vector<TreemapTile>& out) {
  size_t begin = 0;
  while (begin < all.size()) {
    // Summed anew for each row: the rectangle has shrunk by the row and its gap, so shares are
    // taken of what is left.
    double total = 0;
    for (size_t i = begin; i < all.size(); ++i) total += all[i].input->weight;
    // The last entry takes the whole remainder, so no strip stays empty. This comes before the
    // size check below, so it gets a tile even in a remainder thinner than 1 px.
    if (all.size() - begin == 1) {
      out.push_back(tile_of(all[begin], rect.x0, rect.y0, rect.x1, rect.y1));
      return;
    }
    const double l = rect.x1 - rect.x0;
    const double m = rect.y1 - rect.y0;
    // No room for a further row: the remaining inputs get no tile. The result can thus be shorter
    // than the inputs, which is why callers go by a tile's index.
    if (l < 1 || m < 1) return;
    const double side = std::min(l, m);
    const double area = l * m;
    size_t end = begin + 1;
    double worst = worst_ratio(all, begin, end, area, side, total);
    // Grows the row while the worst ratio does not rise; an equal ratio still joins. Weights are
    // in falling order, so the first rise ends the row.
    while (end < all.size()) {
      const double next = worst_ratio(all, begin, end + 1, area, side, total);
      if (next > worst) break;
      worst = next;
      ++end;
    }
    double s = 0;
    for (size_t i = begin; i < end; ++i) s += all[i].input->weight;
    const double f = s / total;
    double c = l >= m ? rect.y0 : rect.x0;
    // A wide rectangle is cut by a column at its left, a tall one by a row along its top. In 600
    // by 400 with weights 3, 2, 1, the 3 fills x 0 to 300; the rest starts at 303 and is 297 by
    // 400, so the 2 goes along its top.
    const double edge = l >= m ? rect.x0 + std::min(l * f, l) : rect.y0 + std::min(m * f, m);
    for (size_t i = begin; i < end; ++i) {
      const double length = side * (s > 0 ? all[i].input->weight / s : 0);
      // The gap comes out of the tile's own end, and the last tile in the row has none, so the row
      // ends flush with the rectangle. The cursor below still advances by the full length.
      const double gap = i + 1 < end ? kGap : 0;
      if (l >= m) {
        out.push_back(tile_of(all[i], rect.x0, c, edge, c + length - gap));
      } else {
        out.push_back(tile_of(all[i], c, rect.y0, c + length - gap, edge));
      }
      c += length;
    }
    rect =
        l >= m ? Rect{edge + kGap, rect.y0, rect.x1, rect.y1} : Rect{rect.x0, edge + kGap, rect.x1, rect.y1};
    begin = end;
  }
}

// Half-open on the right and bottom, so tiles that touch cannot both claim a point. A tile whose
// edges are reversed contains no point.
bool contains(const TreemapTile& t, Point p) {
  return t.x0 <= p.x && p.x < t.x1 && t.y0 <= p.y && p.y < t.y1;
}

// Finds the first item with this label that has children; a namesake without children is passed
// over. No match means no zoom.
std::optional<size_t> zoom_for(const std::vector<TreemapItem>& items, const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].label == *key && !items[i].children.empty()) return i;
  }
  return std::nullopt;
}

std::vector<TreemapInput> children_of(const TreemapItem& item) {
  std::vector<TreemapInput> out;
  for (size_t k = 0; k < item.children.size(); ++k) out.push_back(child_input(item, k));
  return out;
}

// The colour a tile is painted in: brighter under the pointer.
Color tile_fill(const TreemapTile& t, bool hovered) { return hovered ? brighten(t.color, 1.2f) : t.color; }

void fill_tile(Scene& scene, const TreemapTile& t, bool hovered) {
  // A share shorter than the gap ends before it starts: a length of 2 less a gap of 3 puts the far
  // edge 1 px before the near one. Ordering the edges keeps the painted rectangle's size positive.
  const Rect r{std::min(t.x0, t.x1), std::min(t.y0, t.y1), std::max(t.x0, t.x1), std::max(t.y0, t.y1)};
  scene.push_back(
      FillRoundedRect{r, uniform_radii(corner_radius(r.width(), r.height(), 4)), tile_fill(t, hovered), 1.0});
}

// The label of a tile, centred, in a colour that reads on the tile as it is painted
// (`hovered`): the whole text, else the first part alone; a large tile (a twentieth of the
// view or more) cuts that with "…" rather than go bare, a smaller one shows it only whole and
// 2 px clear of its sides, so the many small tiles of a long list carry the names that fit
// and no stubs. None when the text is taller than the tile or not even a letter and "…" fit.
// Returns where it went.
std::optional<Rect> tile_label(Scene& scene, const TreemapTile& t, bool hovered, const std::string& text,
                               const std::string& short_text, double view_area, const ChartLook& look,
                               const MeasureText& measure) {
  const double w = t.x1 - t.x0;
  const double h = t.y1 - t.y0;
  const bool large = w * h >= 0.05 * view_area;
  // The font follows 18% of the shorter side between 10 and 14: a side of 60 gives 10.8, one under
  // about 56 gives 10, one over about 78 gives 14.
  const float size = std::clamp(static_cast<float>(std::min(w, h)) * 0.18f, 10.0f, 14.0f);
  const TextStyle style{look.ui_family, size, 400};
  const double room = large ? w : w - 4;
  std::string shown = text;
  if (measure(shown, style).width > room) shown = short_text;
  if (measure(shown, style).width > room) {
    if (!large) return std::nullopt;
    // Only a large tile gets here, and the cut text keeps the 4 px of slack that its whole text
    // may use up.
    shown = fit_with_ellipsis(short_text, w - 4, style, measure);
  }
  if (shown == "\u2026") return std::nullopt;
  const TextSize ts = measure(shown, style);
  if (ts.height > h) return std::nullopt;
  const double left = t.x0 + (w - ts.width) / 2;
  const double top = t.y0 + (h - ts.height) / 2;
  if (left < t.x0 || left + ts.width > t.x1) return std::nullopt;
  scene.push_back(DrawText{shown, {left, top}, style, tile_label_color(tile_fill(t, hovered), look)});
  return Rect{left, top, left + ts.width, top + ts.height};
}
}  // namespace

Color tile_label_color(Color tile, const ChartLook& look) {
  constexpr double kMinContrast = 4.5;
  // Contrast is measured against the tile without its transparency, and the chosen text is made
  // opaque to match.
  const Color opaque{tile.r, tile.g, tile.b, 255};
  Color best = direct_color(look, ThemeToken::TextPrimary);
  const Color inverse = token_color(look, ThemeToken::TextInverse);
  if (theme::contrast_ratio(inverse, opaque) > theme::contrast_ratio(best, opaque)) best = inverse;
  best.a = 255;
  if (theme::contrast_ratio(best, opaque) >= kMinContrast) return best;
  const Color white{255, 255, 255, 255};
  const Color black{0, 0, 0, 255};
  return theme::contrast_ratio(white, opaque) >= theme::contrast_ratio(black, opaque) ? white : black;
}

// The caption serves as both detail and note; for top-level tiles the painter takes its texts from
// the item itself.
TreemapInput item_input(const TreemapItem& item) {
  return {item.label, item.caption, item.caption, item.weight, item.color};
}

TreemapInput child_input(const TreemapItem& item, size_t position) {
  const TreemapChild& child = item.children[position];
  // The factor starts at 0.65 and rises by 0.05 per sibling up to 0.85: positions 0, 1 and 4 give
  // 0.65, 0.70 and 0.85, and later ones stay at 0.85. It follows list order, not weight, so a
  // child keeps its shade when weights change. The position must be within the children.
  const float factor = std::min(0.65f + std::min(static_cast<float>(position) * 0.05f, 0.2f), 1.0f);
  return {child.label, child.detail, child.share_text, child.weight, brighten(item.color, factor)};
}

std::vector<TreemapTile> layout_items(const std::vector<TreemapInput>& inputs, Rect rect) {
  double total = 0;
  for (const TreemapInput& in : inputs) total += in.weight;
  // Written as a negation so that a NaN total is turned away along with zero, before any share is
  // divided by it.
  if (!(total > 0)) return {};
  std::vector<Weighted> order;
  for (size_t i = 0; i < inputs.size(); ++i) order.push_back({&inputs[i], i});
  // Falling weights are what the row building relies on; the stable sort keeps equal weights in
  // input order, so equal tiles do not swap places between layouts.
  std::stable_sort(order.begin(), order.end(),
                   [](const Weighted& a, const Weighted& b) { return a.input->weight > b.input->weight; });
  std::vector<TreemapTile> tiles;
  place(order, rect, tiles);
  std::sort(tiles.begin(), tiles.end(),
            [](const TreemapTile& a, const TreemapTile& b) { return a.index < b.index; });
  return tiles;
}

void relayout(TreemapState& s) {
  // Cleared before the early return, so a view too small to draw has no tiles left to hit or
  // paint.
  s.tiles.clear();
  s.child_tiles.clear();
  if (s.width < 4 || s.height < 4 || s.items.empty()) return;
  const Rect whole{0, 0, s.width, s.height};
  if (s.zoom && *s.zoom < s.items.size()) {
    s.tiles = layout_items(children_of(s.items[*s.zoom]), whole);
    return;
  }
  std::vector<TreemapInput> inputs;
  for (const TreemapItem& item : s.items) inputs.push_back(item_input(item));
  s.tiles = layout_items(inputs, whole);
  for (const TreemapTile& t : s.tiles) {
    // The 3 px rim keeps part of the item visible and hoverable around its children;
    // treemap_key_points aims at the middle of it.
    const Rect inner{t.x0 + 3, t.y0 + 3, t.x1 - 3, t.y1 - 3};
    const TreemapItem& item = s.items[t.index];
    double weight = 0;
    for (const TreemapChild& c : item.children) weight += c.weight;
    if (inner.width() < 4 || inner.height() < 4 || !(weight > 0)) {
      // An empty entry keeps child_tiles in step with tiles. An item left without child tiles is
      // labelled and hit as a flat one.
      s.child_tiles.emplace_back();
    } else {
      // Children are scaled to their own total, so they fill the item even when their weights do
      // not add up to its weight.
      s.child_tiles.push_back(layout_items(children_of(item), inner));
    }
  }
}

void set_items(TreemapState& s, std::vector<TreemapItem> items) {
  s.items = std::move(items);
  // The key is looked up again because the zoomed item may have moved or gone; this must precede
  // relayout, which reads zoom.
  s.zoom = zoom_for(s.items, s.zoom_key);
  relayout(s);
}

// Needs no relayout: child tiles stay laid out, and hit testing and painting check the flag
// themselves.
void set_show_children(TreemapState& s, bool show) {
  s.show_children = show;
  if (!show && s.hover.kind == TreemapHover::Kind::Child) s.hover = {};
}

// An unmatched key shows the top level but is kept, so a later set_items can still zoom to it.
// Hover is dropped because its tile may not exist at the new level.
void set_zoom_key(TreemapState& s, std::optional<std::string> key) {
  if (key == s.zoom_key) return;
  s.zoom_key = std::move(key);
  s.zoom = zoom_for(s.items, s.zoom_key);
  s.hover = {};
  relayout(s);
}

bool set_size(TreemapState& s, double width, double height) {
  // Compared with the stored size, so small steps add up: from 100, a move to 100.4 is ignored,
  // but 100.8 is then taken.
  if (std::abs(width - s.width) <= 0.5 && std::abs(height - s.height) <= 0.5) return false;
  s.width = width;
  s.height = height;
  relayout(s);
  return true;
}

TreemapHover treemap_hit(const TreemapState& s, Point p) {
  using Kind = TreemapHover::Kind;
  if (s.zoom && *s.zoom < s.items.size()) {
    for (const TreemapTile& t : s.tiles) {
      if (contains(t, p)) return {Kind::Child, *s.zoom, t.index};
    }
    return {};
  }
  // Children are tried first since they lie inside their item, which would otherwise claim the
  // point. The rim and the gaps between children fall through to the item.
  if (s.show_children) {
    for (size_t k = 0; k < s.child_tiles.size() && k < s.tiles.size(); ++k) {
      for (const TreemapTile& c : s.child_tiles[k]) {
        if (contains(c, p)) return {Kind::Child, s.tiles[k].index, c.index};
      }
    }
  }
  for (const TreemapTile& t : s.tiles) {
    if (contains(t, p)) return {Kind::Item, t.index, 0};
  }
  return {};
}

std::vector<Point> treemap_key_points(const TreemapState& s) {
  std::vector<Point> out;
  for (size_t k = 0; k < s.tiles.size(); ++k) {
    const TreemapTile& t = s.tiles[k];
    const bool children = s.show_children && k < s.child_tiles.size() && !s.child_tiles[k].empty();
    // With children from x0 + 3 on, x0 + 1.5 is on the rim, so the hit there is the item and not a
    // child.
    out.push_back({children ? t.x0 + 1.5 : (t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2});
  }
  return out;
}

bool pointer_move(TreemapState& s, Point p) {
  s.pointer_inside = true;
  // Stored even when the hover stays the same, as the next scene may place the tooltip by it.
  s.pointer = p;
  const TreemapHover next = treemap_hit(s, p);
  if (next == s.hover) return false;
  s.hover = next;
  return true;
}

bool pointer_leave(TreemapState& s) {
  s.pointer_inside = false;
  if (s.hover.kind == TreemapHover::Kind::None) return false;
  s.hover = {};
  return true;
}

Scene treemap_scene(const TreemapState& s, const ChartLook& look, const MeasureText& measure) {
  using Kind = TreemapHover::Kind;
  Scene scene;
  if (s.width < 4 || s.height < 4 || s.tiles.empty()) return scene;
  const double view_area = s.width * s.height;
  const bool zoomed = s.zoom && *s.zoom < s.items.size();
  const TreemapTile* hovered = nullptr;
  std::optional<Rect> hovered_label;
  // Paints a label and, for the hovered tile, notes where it went; that stays empty when the label
  // did not fit.
  auto label = [&](const TreemapTile& t, const std::string& text, const std::string& short_text, bool h) {
    const auto at = tile_label(scene, t, h, text, short_text, view_area, look, measure);
    if (h) hovered_label = at;
  };
  if (zoomed) {
    for (const TreemapTile& t : s.tiles) {
      const bool h = s.hover.kind == Kind::Child && s.hover.item == *s.zoom && s.hover.child == t.index;
      // Points into the state's own tiles, which stay put while the scene is built.
      if (h) hovered = &t;
      fill_tile(scene, t, h);
      label(t, t.label + "  " + t.note, t.label, h);
    }
  } else {
    for (size_t k = 0; k < s.tiles.size(); ++k) {
      const TreemapTile& t = s.tiles[k];
      const bool h = s.hover.kind == Kind::Item && s.hover.item == t.index;
      if (h) hovered = &t;
      fill_tile(scene, t, h);
      const TreemapItem& item = s.items[t.index];
      // A nested item without children of its own is labelled like a flat one.
      if (s.show_children && k < s.child_tiles.size() && !s.child_tiles[k].empty()) {
        // Painted after their item's tile so they lie on top of it; the item's own label is left
        // out here.
        for (const TreemapTile& c : s.child_tiles[k]) {
          const bool ch = s.hover.kind == Kind::Child && s.hover.item == t.index && s.hover.child == c.index;
          if (ch) hovered = &c;
          fill_tile(scene, c, ch);
          label(c, c.label, c.label, ch);
        }
      } else {
        label(t, item.label + "  " + item.caption, item.label, h);
      }
    }
  }
  // A hover whose tile is not drawn leaves this null, and the scene ends without a tooltip.
  if (!hovered || s.hover.item >= s.items.size()) return scene;
  const TreemapItem& item = s.items[s.hover.item];
  const Color primary = direct_color(look, ThemeToken::TextPrimary);
  const Color secondary = token_color(look, ThemeToken::TextSecondary);
  std::vector<TooltipRow> rows;
  if (s.hover.kind == Kind::Item) {
    rows = {{item.label, std::nullopt, primary, true, true, item.color},
            {visibility::mask_amounts_in_text(item.value_text), std::nullopt, secondary, false, false, {}},
            {item.caption, std::nullopt, secondary, false, false, {}}};
  } else {
    if (s.hover.child >= item.children.size()) return scene;
    const TreemapChild& child = item.children[s.hover.child];
    rows = {{child.label, std::nullopt, primary, true, true, hovered->color},
            {visibility::mask_amounts_in_text(child.detail), std::nullopt, secondary, false, false, {}},
            {child.share_text, std::nullopt, secondary, false, false, {}}};
  }
  // Beside the hovered tile's label (or the pointer, on a tile without one), inside the view.
  const Point at =
      s.pointer_inside ? s.pointer : Point{(hovered->x0 + hovered->x1) / 2, (hovered->y0 + hovered->y1) / 2};
  // Without a label, a 12 px square around the point is what the tooltip keeps beside: (100, 50)
  // gives 94 to 106 by 44 to 56. The tooltip comes last so that it covers the finished tiles.
  const Rect beside = hovered_label.value_or(Rect{at.x - 6, at.y - 6, at.x + 6, at.y + 6});
  paint_tooltip_over(scene, rows,
                     layout_tooltip_beside(rows, beside, {}, {0, 0, s.width, s.height}, look, measure), look,
                     measure);
  return scene;
}

}  // namespace vek::app::charts
