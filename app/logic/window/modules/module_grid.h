#pragma once
// The layout core of a module stack: which modules show (the visible key), the width class
// of the stack, and how the shown modules pack into rows of twelve and merge into bands of
// columns. The stack rebuilds its grid only when the key changes, so collapsing a module or
// resizing within a class costs nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/config/pref_lists.h"
#include "reactive/reactive.h"

namespace vek::app::modules {

using data::config::MetricPref;
using Layout = reactive::Signal<std::vector<MetricPref>>;

// What the layout reads of a module the page offers: its id and its width in twelfths.
struct ModuleSlot {
  std::string id;
  uint8_t span = 12;
};

// Free: each module its own span; Halves: half or full width; Single: one column.
enum class ModuleLayoutMode : uint8_t { Free, Halves, Single };

inline constexpr double kHalvesFrom = 860;
inline constexpr double kFreeFrom = 1180;

// Not measured yet (0 or less) and not a number are Free; below 860 Single; below 1180
// Halves; else Free.
ModuleLayoutMode layout_mode(double width);

// The shown ids in layout order (entries without a slot left out, duplicates kept) and the
// mode of the width.
struct VisibleModules {
  std::vector<std::string> ids;
  ModuleLayoutMode mode = ModuleLayoutMode::Free;
  friend bool operator==(const VisibleModules&, const VisibleModules&) = default;
};
VisibleModules visible_modules(const std::vector<MetricPref>& layout, std::span<const ModuleSlot> slots,
                               double width);

// The span a module takes in the mode: Free clamps to 1..12, Halves gives 6 below 12,
// Single 12.
int module_span(uint8_t span, ModuleLayoutMode mode);

// A column of a band: its span (of its first module) and its modules, as indices into the
// slots, top to bottom.
struct GridColumn {
  int span = 12;
  std::vector<size_t> modules;
  friend bool operator==(const GridColumn&, const GridColumn&) = default;
};
// Consecutive rows with the same spans, merged: module j of each row goes to column j.
struct GridBand {
  std::vector<GridColumn> columns;
  friend bool operator==(const GridBand&, const GridBand&) = default;
};
// First fit into rows of twelve in key order (a later, narrower module may fill an earlier
// row's gap), then consecutive rows of equal span sequences merged into bands. Ids without
// a slot are skipped; an id resolves to its first slot.
std::vector<GridBand> module_grid(const VisibleModules& key, std::span<const ModuleSlot> slots);

// Whether a band's columns stand side by side in `width`: their least widths and the gaps
// between them fit. A band that does not fit stacks its columns, so it never makes the page
// wider than its room. A width not measured yet (0 or less, not a number) keeps them side
// by side.
bool band_fits_side_by_side(double width, double gap, std::span<const double> least_widths);

// The collapsed flag of the first entry with the id; false without one. Reads the layout
// tracked, so an effect calling it follows the layout.
bool module_is_collapsed(std::string_view id, const Layout& layout);

// A resize is taken only when it moves the width by more than 1 px.
inline constexpr double kWidthStep = 1.0;
bool width_moved(double stored, double measured);

}  // namespace vek::app::modules
