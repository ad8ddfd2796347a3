/*
 * Packs the dashboard's visible widgets onto a grid, finds the list position that moves a widget
 * one step, and saves the layout or replaces it with a preset. pack_widgets is the core: it fills
 * an Occupancy grid in list order, and both placements and move_target build on it, so they agree
 * when given the same sizes and column count. The functions that feed the view read their signals
 * with tracking, while saving and applying a preset read without it.
 */
#include "app/logic/window/customize/overview_layout.h"

#include <algorithm>
#include <utility>

#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/default_prefs.h"

namespace vek::app::overview_grid::layout {

namespace {
// Occupied cells of one packing run, row by row; rows below the last count as free.
class Occupancy {
 public:
  explicit Occupancy(uint8_t columns) : columns_(columns) {}

  // Checks rows against the grid's end but not columns: the caller must keep col + w within the
  // column count, or the index would run on into the next row.
  bool fits(size_t row, size_t col, size_t w, size_t h) const {
    for (size_t r = row; r < row + h && r < rows_; ++r)
      for (size_t c = col; c < col + w; ++c)
        if (cells_[r * columns_ + c]) return false;
    return true;
  }
  void take(size_t row, size_t col, size_t w, size_t h) {
    // Grows only downwards. The row width is fixed, so resizing keeps the existing cells at their
    // indices and adds free ones after them.
    if (row + h > rows_) {
      rows_ = row + h;
      cells_.resize(rows_ * columns_, 0);
    }
    for (size_t r = row; r < row + h; ++r)
      for (size_t c = col; c < col + w; ++c) cells_[r * columns_ + c] = 1;
  }

 private:
  size_t columns_;
  size_t rows_ = 0;
  std::vector<char> cells_;
};

// The ranges are half-open, so neighbours that only touch do not overlap: 0 with length 2 and 2
// with length 2 give false.
bool ranges_overlap(size_t a, size_t a_len, size_t b, size_t b_len) { return a < b + b_len && b < a + a_len; }

// Subtracts the smaller from the larger, as an unsigned difference would otherwise wrap.
size_t distance(size_t a, size_t b) { return a > b ? a - b : b - a; }
}  // namespace

void save_overview_layout(const state::AppState& s) {
  const auto& saver = s.shared->callbacks.jobs.preferences.save_overview_ui_pref;
  if (!saver || !*saver) return;
  const std::string text = s.layout.overview_layout.with_untracked(
      [](const std::vector<WidgetPref>& list) { return WidgetPref::write_list(list); });
  (*saver)(std::string(data::config::kOverviewLayoutKey), text);
}

std::vector<std::string_view> preset_metric_ids(std::string_view preset) {
  if (preset == "Research") return {"total_gl", "return_on_cost", "alpha", "net_contributions", "annualized"};
  if (preset == "Focus") return {"cash", "total_gl"};
  return {"cash", "unrealized", "realized_gl", "cost_basis", "holdings"};
}

std::vector<MetricPref> preset_metric_prefs(const std::vector<MetricPref>& current, std::string_view preset) {
  // A working copy that loses each entry the preset claims, so what remains is exactly the part to
  // hide. For cash, alpha, total_gl and "Focus" the result is cash, total_gl, then alpha hidden.
  std::vector<MetricPref> rest = current;
  std::vector<MetricPref> out;
  out.reserve(current.size());
  for (std::string_view id : preset_metric_ids(preset)) {
    auto found = std::find_if(rest.begin(), rest.end(), [&](const MetricPref& m) { return m.id == id; });
    if (found == rest.end()) continue;
    MetricPref shown = std::move(*found);
    rest.erase(found);
    shown.visible = true;
    out.push_back(std::move(shown));
  }
  for (MetricPref& m : rest) {
    m.visible = false;
    out.push_back(std::move(m));
  }
  return out;
}

void apply_overview_preset(const state::AppState& s, std::string_view name) {
  // Batched, so dependents are notified once both the widget list and the metrics have changed,
  // not between the two.
  reactive::batch([&] {
    s.layout.overview_layout.set(catalog::resolve_layout(window::default_overview_layout(name)));
    // Reads the list back from the signal, so it has to follow the set above.
    save_overview_layout(s);
    const std::vector<MetricPref> metrics =
        preset_metric_prefs(s.layout.overview_metric_prefs.get_untracked(), name);
    s.layout.overview_metric_prefs.set(metrics);
    if (const auto& save = s.shared->callbacks.list_savers.save_overview_metric_prefs; save && *save)
      (*save)(metrics);
  });
}

void reapply_overview_preset(const state::AppState& s) {
  apply_overview_preset(s, s.layout.overview_preset.get_untracked());
}

uint8_t column_span(WidgetSize size) {
  switch (size) {
    case WidgetSize::S:
    case WidgetSize::T: return 1;
    case WidgetSize::M:
    case WidgetSize::L: return 2;
    case WidgetSize::XL: return 4;
  }
  return 1;
}

uint8_t row_span(WidgetSize size) { return size == WidgetSize::S || size == WidgetSize::M ? 2 : 4; }

// Example with 4 columns and the sizes M, XL, S: M takes row 0, column 0; XL needs a full free
// width and lands at row 2; S then fills the gap at row 0, column 2.
std::vector<WidgetPlacement> pack_widgets(std::span<const WidgetSize> sizes, uint8_t columns) {
  const uint8_t n = std::max<uint8_t>(columns, 1);
  Occupancy grid(n);
  std::vector<WidgetPlacement> out;
  out.reserve(sizes.size());
  for (WidgetSize size : sizes) {
    // The cap also lets the scan end: an XL on 2 columns would otherwise never satisfy c + w <= n
    // in any row.
    const uint8_t w = std::min(column_span(size), n);
    const uint8_t h = row_span(size);
    // Any row at or below the grid's end fits at column 0, so the scan ends.
    for (size_t r = 0;; ++r) {
      std::optional<size_t> col;
      for (size_t c = 0; c + w <= n && !col; ++c)
        if (grid.fits(r, c, w, h)) col = c;
      // No free block starts in this row, so the next one is tried.
      if (!col) continue;
      grid.take(r, *col, w, h);
      out.push_back({static_cast<uint16_t>(r), static_cast<uint8_t>(*col), w, h});
      break;
    }
  }
  return out;
}

uint8_t grid_columns(double width) { return static_cast<uint8_t>(sortable::overview_columns(width)); }

std::map<std::string, WidgetPlacement> placements(const std::vector<WidgetPref>& layout, double width) {
  std::vector<const WidgetPref*> shown;
  std::vector<WidgetSize> sizes;
  for (const WidgetPref& w : layout) {
    if (!w.visible) continue;
    // Grows in step with `sizes`, so packed[i] below is the place of shown[i]. The pointers refer
    // to entries of `layout`, which is not changed here.
    shown.push_back(&w);
    sizes.push_back(w.size);
  }
  const std::vector<WidgetPlacement> packed = pack_widgets(sizes, grid_columns(width));
  std::map<std::string, WidgetPlacement> out;
  for (size_t i = 0; i < shown.size(); ++i) out.insert_or_assign(shown[i]->id, packed[i]);
  return out;
}

std::map<std::string, WidgetPlacement> placement_map(state::Signal<std::vector<WidgetPref>> layout,
                                                     state::Signal<double> width) {
  const double w = width.get();
  return layout.with([&](const std::vector<WidgetPref>& list) { return placements(list, w); });
}

std::vector<GridItem> visible_items(state::Signal<bool> customizing,
                                    state::Signal<std::vector<WidgetPref>> layout) {
  const bool editing = customizing.get();
  return layout.with([&](const std::vector<WidgetPref>& list) {
    std::vector<GridItem> out;
    for (const WidgetPref& w : list)
      if (w.visible) out.push_back({w.id, w.kind, editing, w.size});
    return out;
  });
}

std::vector<GridItem> items_snapshot(state::Signal<std::vector<GridItem>> items) { return items.get(); }

std::optional<size_t> move_target(std::span<const WidgetSize> sizes, size_t index, uint8_t columns,
                                  MoveDirection direction) {
  // Tested before the packing, whose result is indexed with it on the next line.
  if (index >= sizes.size()) return std::nullopt;
  const WidgetPlacement from = pack_widgets(sizes, columns)[index];
  // The list with the widget taken out; each candidate is the first k of these followed by the
  // widget itself.
  std::vector<WidgetSize> rest(sizes.begin(), sizes.end());
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(index));

  std::optional<std::pair<size_t, size_t>> best;  // (score, position)
  std::vector<WidgetSize> candidate;
  // Example: three S on 4 columns, moving index 0 right. Position 1 packs it at column 1 and
  // scores 1000, position 2 at column 2 and scores 2000, so the answer is 1.
  for (size_t k = 0; k < sizes.size(); ++k) {
    if (k == index) continue;
    // A place depends only on the widgets before it.
    candidate.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(k));
    candidate.push_back(sizes[index]);
    // The moved widget was added last, so the last placement is its own.
    const WidgetPlacement to = pack_widgets(candidate, columns).back();
    const bool same_columns = ranges_overlap(to.column, to.column_span, from.column, from.column_span);
    const bool same_rows = ranges_overlap(to.row, to.row_span, from.row, from.row_span);
    bool lies_that_way = false;
    size_t along = 0;
    size_t across = 0;
    switch (direction) {
      case MoveDirection::Up: lies_that_way = to.row < from.row && same_columns; break;
      case MoveDirection::Down: lies_that_way = to.row > from.row && same_columns; break;
      case MoveDirection::Left: lies_that_way = to.column < from.column && same_rows; break;
      case MoveDirection::Right: lies_that_way = to.column > from.column && same_rows; break;
    }
    if (!lies_that_way) continue;
    if (direction == MoveDirection::Up || direction == MoveDirection::Down) {
      along = distance(to.row, from.row);
      across = distance(to.column, from.column);
    } else {
      along = distance(to.column, from.column);
      across = distance(to.row, from.row);
    }
    // The offset across stays below 1000: columns fit in 8 bits, and blocks sharing a row start
    // fewer than 4 rows apart. It therefore only decides between places equally far along the
    // direction.
    const size_t score = 1000 * along + across;
    if (!best || score < best->first) best = std::pair{score, k};
  }
  if (!best) return std::nullopt;
  return best->second;
}

}  // namespace vek::app::overview_grid::layout
