#pragma once
// The chart's range choices without a display: the range menu's nine presets and which one
// is marked, a preset button's click (the broadcast answer for the click's modifiers, then
// the range change), the preset chip's look, and the pick callback the chart page installs
// in the window's range calendar.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/chart/time_range.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::chart_shell {

// (pane index, -1 for the selected panes; range; broadcast to every pane).
using RangeCallback = std::function<void(int64_t, const core::TimeRange&, bool)>;

struct PresetCell {
  core::TimeRange range;
  std::string_view label;
};
// 1D 5D 1M / 3M 6M YTD / 1Y 5Y MAX: 3Y and Custom are not offered.
const std::array<std::array<PresetCell, 3>, 3>& range_panel_rows();
// Marked: the pane's range is this preset (a Custom range marks none).
bool preset_selected(const core::TimeRange& pane_range, const core::TimeRange& preset);

// What a preset button passes on beside its range: the pane it changes and how the click's
// modifiers answer whether every pane takes it.
struct PresetContext {
  int64_t pane = -1;
  std::function<bool(std::optional<core::keymap::ChordFlags>)> broadcast;
};
// Stops; no callback, no change.
components::EventFlow range_preset_click(const PresetContext& context, const core::TimeRange& preset,
                                         const RangeCallback& on_change,
                                         std::optional<core::keymap::ChordFlags> modifiers);

// Laid over a preset button (the range row's pill) in a cell of the menu's grid: it fills
// the cell, its text centred.
theme::StyleRecord range_preset_fill_style();
// The menu's column (8 apart), the grid's column and rows (4 apart), one cell's share.
theme::StyleRecord range_panel_style();
theme::StyleRecord preset_grid_style();
theme::StyleRecord preset_cell_style();

using PickSlot = std::shared_ptr<const std::function<void(int64_t, const core::TimeRange&, bool)>>;
// The calendar's pick: the range goes to the page's range change, both window signals and
// the flag clear, then every listener runs in the map's order.
PickSlot calendar_pick_callback(RangeCallback range_change,
                                reactive::Signal<std::optional<std::pair<double, double>>> first_window,
                                reactive::Signal<std::optional<std::pair<double, double>>> second_window,
                                reactive::Signal<bool> flag,
                                std::shared_ptr<const std::map<size_t, std::function<void()>>> listeners);

}  // namespace vek::app::chart_shell
