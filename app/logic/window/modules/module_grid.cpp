/*
 * Turns a layout and a measured width into bands of columns. visible_modules filters the layout
 * and picks the mode, which gives a comparable key; module_grid then resolves the key's ids to
 * slots, packs them into rows and merges rows of equal shape. The result holds indices, so it must
 * be read against the same slots it was made from.
 */
#include "app/logic/window/modules/module_grid.h"

#include <algorithm>
#include <cmath>

namespace vek::app::modules {

ModuleLayoutMode layout_mode(double width) {
  if (!(width > 0)) return ModuleLayoutMode::Free;  // also not a number
  if (width < kHalvesFrom) return ModuleLayoutMode::Single;
  if (width < kFreeFrom) return ModuleLayoutMode::Halves;
  return ModuleLayoutMode::Free;
}

VisibleModules visible_modules(const std::vector<MetricPref>& layout, std::span<const ModuleSlot> slots,
                               double width) {
  VisibleModules out;
  out.mode = layout_mode(width);
  for (const MetricPref& p : layout) {
    if (!p.visible) continue;
    if (std::any_of(slots.begin(), slots.end(), [&](const ModuleSlot& s) { return s.id == p.id; }))
      out.ids.push_back(p.id);
  }
  return out;
}

int module_span(uint8_t span, ModuleLayoutMode mode) {
  // A span of 0 becomes 1 and 20 becomes 12, so a module always fits an empty row.
  const int s = std::clamp<int>(span, 1, 12);
  switch (mode) {
    case ModuleLayoutMode::Free: return s;
    case ModuleLayoutMode::Halves: return s < 12 ? 6 : 12;
    case ModuleLayoutMode::Single: return 12;
  }
  return 12;
}

std::vector<GridBand> module_grid(const VisibleModules& key, std::span<const ModuleSlot> slots) {
  struct Row {
    int used = 0;
    std::vector<size_t> modules;
    std::vector<int> spans;
  };
  std::vector<Row> rows;
  for (const std::string& id : key.ids) {
    const auto it = std::find_if(slots.begin(), slots.end(), [&](const ModuleSlot& s) { return s.id == id; });
    if (it == slots.end()) continue;
    const auto index = static_cast<size_t>(it - slots.begin());
    const int span = module_span(it->span, key.mode);
    // Searches from the top, not just the last row. In Free mode spans 8, 6, 4 give rows [8, 4]
    // and [6], since 8 + 4 still fits twelve.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.used + span <= 12; });
    if (row == rows.end()) row = rows.insert(rows.end(), Row{});
    row->used += span;
    row->modules.push_back(index);
    row->spans.push_back(span);
  }

  std::vector<GridBand> bands;
  std::vector<int> last_spans;
  for (const Row& row : rows) {
    // Order counts: [4, 8] and [8, 4] stay apart, while [6, 6], [6, 6], [12] give two bands, the
    // first with two modules in each column.
    if (bands.empty() || row.spans != last_spans) {
      GridBand band;
      for (size_t j = 0; j < row.modules.size(); ++j) band.columns.push_back({row.spans[j], {}});
      bands.push_back(std::move(band));
      last_spans = row.spans;
    }
    for (size_t j = 0; j < row.modules.size(); ++j) bands.back().columns[j].modules.push_back(row.modules[j]);
  }
  return bands;
}

bool module_is_collapsed(std::string_view id, const Layout& layout) {
  return layout.with([&](const std::vector<MetricPref>& items) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const MetricPref& p) { return p.id == id; });
    return it != items.end() && it->collapsed;
  });
}

bool band_fits_side_by_side(double width, double gap, std::span<const double> least_widths) {
  if (least_widths.size() < 2 || !(width > 0)) return true;  // not laid out yet: as the grid was made
  // Three columns of 300 with gap 10 need 920. The half pixel of tolerance below accepts a width
  // of 919.5 but not 919.4.
  double need = gap * static_cast<double>(least_widths.size() - 1);
  for (double least : least_widths) need += least;
  return need <= width + 0.5;
}

// A measured NaN compares false, so it does not count as a move.
bool width_moved(double stored, double measured) { return std::fabs(measured - stored) > kWidthStep; }

}  // namespace vek::app::modules
