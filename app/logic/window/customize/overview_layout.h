#pragma once
// The overview dashboard's layout: the widget list as it is saved and the three presets
// that replace it, and the packing that places the visible widgets on the grid. A place
// is never stored: it follows from the order and sizes of the list and the column count.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/window/state/app_state.h"
#include "data/config/pref_lists.h"

namespace vek::app::overview_grid::layout {

using data::config::MetricPref;
using data::config::WidgetPref;
using data::config::WidgetSize;

// --- saving and presets ---------------------------------------------------------------

inline constexpr std::string_view kPresetKey = "overview.preset";

// The whole widget list as compact JSON under "overview.layout", through the window's
// overview setting saver; without a saver the list lives in memory only.
void save_overview_layout(const state::AppState& s);

// The header metrics a preset shows, in order: "Research" and "Focus" (exact) have their
// own, every other name the default one.
std::vector<std::string_view> preset_metric_ids(std::string_view preset);
// The preset's metrics first, visible, in the preset's order (ids the list lacks are
// skipped), then every other entry in its old order, hidden; `collapsed` is kept.
std::vector<MetricPref> preset_metric_prefs(const std::vector<MetricPref>& current, std::string_view preset);

// Replaces the widget list with the preset's (completed by the catalog) and the metric
// strip's order with the preset's, and saves both. The earlier list is not kept.
void apply_overview_preset(const state::AppState& s, std::string_view name);
// The preset named by the state's current choice, again.
void reapply_overview_preset(const state::AppState& s);

// --- packing --------------------------------------------------------------------------

// A widget's place, grid lines counted from 0 (the sortable grid's cell).
using WidgetPlacement = sortable::GridCell;

enum class MoveDirection : uint8_t { Up, Down, Left, Right };

// Grid cells a size covers: S 1 × 2, T 1 × 4, M 2 × 2, L 2 × 4, XL 4 × 4 (columns × rows).
uint8_t column_span(WidgetSize size);
uint8_t row_span(WidgetSize size);

// First fit in list order: each widget takes the first origin, row by row and left to
// right, whose block is free, so a later small widget fills a hole above it. A column
// span is capped at the column count; 0 columns pack as 1. One placement per size.
std::vector<WidgetPlacement> pack_widgets(std::span<const WidgetSize> sizes, uint8_t columns);

// 2 below 1180 px, else 4; a width that is not a number gives 4.
uint8_t grid_columns(double width);

// The visible widgets' placements by id at that grid width; hidden widgets take no space.
// Of two widgets sharing an id the later one's placement is kept.
std::map<std::string, WidgetPlacement> placements(const std::vector<WidgetPref>& layout, double width);
// The same, reading both signals with tracking.
std::map<std::string, WidgetPlacement> placement_map(state::Signal<std::vector<WidgetPref>> layout,
                                                     state::Signal<double> width);

// One card of the grid.
struct GridItem {
  std::string id;
  std::string kind;
  bool customizing = false;  // copied, so entering or leaving the mode changes every item
  WidgetSize size = WidgetSize::S;
  friend bool operator==(const GridItem&, const GridItem&) = default;
  // Ordered, so a card can be keyed by the whole item.
  friend auto operator<=>(const GridItem&, const GridItem&) = default;
};

// The visible widgets in layout order, reading both signals with tracking.
std::vector<GridItem> visible_items(state::Signal<bool> customizing,
                                    state::Signal<std::vector<WidgetPref>> layout);
std::vector<GridItem> items_snapshot(state::Signal<std::vector<GridItem>> items);

// The list position that moves the widget at `index` one step in the direction: every
// other position is tried, and among those whose packed place lies that way (sharing a
// column for Up and Down, a row for Left and Right) the nearest wins, 1000 per step along
// the direction plus the offset across it; a tie goes to the lower position. None for an
// index outside the list or when no position lies that way. The position is both the
// index to insert at once the widget is taken out and its new index in the whole list.
std::optional<size_t> move_target(std::span<const WidgetSize> sizes, size_t index, uint8_t columns,
                                  MoveDirection direction);

}  // namespace vek::app::overview_grid::layout
