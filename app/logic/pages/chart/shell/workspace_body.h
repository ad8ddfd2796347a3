#pragma once
// The chart workspace body without a display: what it derives from the selected pane, the
// range callbacks it hands out (the window reset, a note row's range), and the looks of
// its parts: the inspector panel with its tab row, docked beside the panes or sliding over
// their right edge, the brush row and the ribbon's container.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/charts/ribbon.h"
#include "app/logic/window/state/records.h"
#include "core/chart/workspace.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::chart_shell {

// The selected pane's number of subjects; 0 without it.
size_t selected_pane_symbol_count(const std::optional<core::ChartWorkspace>& workspace, size_t pane);
// A signal of it, kept current in the current scope.
reactive::Signal<size_t> selected_pane_symbol_count(
    reactive::Signal<std::optional<core::ChartWorkspace>> workspace, reactive::Signal<size_t> pane);
// The market symbols of the selected pane's tickers after its first subject; empty with
// fewer than two subjects.
std::vector<std::string> companion_symbols(const std::optional<core::ChartWorkspace>& workspace, size_t pane,
                                           const std::vector<core::Security>& securities);

using Window = std::optional<std::pair<double, double>>;
using Listeners = std::shared_ptr<const std::map<size_t, std::function<void()>>>;
// Clears both windows and the flag, then runs every listener in the map's order.
std::shared_ptr<const std::function<void()>> window_reset_action(reactive::Signal<Window> first,
                                                                 reactive::Signal<Window> second,
                                                                 reactive::Signal<bool> flag,
                                                                 Listeners listeners);
// A note row's range: applied to the page, then the same reset.
using NoteRange = std::shared_ptr<const std::function<void(const core::TimeRange&)>>;
NoteRange note_range_callback(std::function<void(const core::TimeRange&)> apply,
                              reactive::Signal<Window> first, reactive::Signal<Window> second,
                              reactive::Signal<bool> flag, Listeners listeners);

// --- the inspector panel ------------------------------------------------------------------

inline constexpr double kArrived = 0.001;
inline constexpr double kFullyOpen = 0.999;

// Where the panel is: docked it takes its width beside the panes (none while closed);
// floating it covers the right edge, pushed right by (1 − progress) × width while shown.
struct PanelPlacement {
  bool shown = false;
  bool floating = false;
  double width = 0;     // what it takes beside the panes (docked) or covers (floating)
  double offset_x = 0;  // floating: how far right of its open place
  friend bool operator==(const PanelPlacement&, const PanelPlacement&) = default;
};
PanelPlacement panel_placement(bool docked, bool open, double width, double progress);
// Open, shown and slid in.
bool fully_open(const PanelPlacement& placement, double progress);

// The panel: a column on the surface with a left border.
theme::StyleRecord panel_style();
// The header: full width, its children on its bottom edge, a bottom border.
theme::StyleRecord header_style();
// A tab's label: an equal share, centred, the current one emphasised and underlined.
theme::StyleRecord tab_label_style(bool current);
theme::StyleRecord close_box_style();
theme::StyleRecord close_glyph_style();
// One tab's content (only the current one shows); the contents' area fills the panel with
// the page root's `fill_style`.
theme::StyleRecord tab_content_style(bool current);

// --- the body -------------------------------------------------------------------------------

theme::StyleRecord body_style();
theme::StyleRecord lower_area_style();
// 56 px high on the surface.
theme::StyleRecord brush_row_style();
// 18 px high on the surface; a pointer only over a group whose latest filing opens.
theme::StyleRecord ribbon_container_style(const std::optional<ribbon::HoverGroup>& hovered, bool visible);
bool opens_filing(const std::optional<ribbon::HoverGroup>& hovered);

}  // namespace vek::app::chart_shell
