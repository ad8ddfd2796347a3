#pragma once
// What a chart pane shows and how it is laid out, without a display: the settings it reads,
// the range, scale and indicators the workspace gives it, its plot heights and width class,
// and the looks of its frame and layers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/charts/scene.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/chart/drawing_overlay.h"
#include "app/logic/pages/chart/drawing_tools.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/pane_records.h"

namespace vek::app::chart_pane {

// --- settings --------------------------------------------------------------------------

bool show_grid_setting(const core::config::LayeredConfig& config);
// A finite number above 0, else 12.
double text_size_setting(const core::config::LayeredConfig& config);
bool clip_non_positive_setting(const core::config::LayeredConfig& config);
bool fib_extend_setting(const core::config::LayeredConfig& config);
// The sub-pane height from its text: below 5 a fraction of 700 px, clamped to 80..280;
// 140 when it does not parse.
double sub_pane_height_of(std::string_view text);
double sub_pane_height_setting(const core::config::LayeredConfig& config);
// Every setting the pane body follows, read at once.
PaneSettings pane_settings(const core::config::LayeredConfig& config);

// --- what a pane shows -----------------------------------------------------------------

// No workspace: All; a pane past the last: the workspace's; else the pane's own or the
// workspace's.
core::TimeRange effective_time_range(const std::optional<core::ChartWorkspace>& workspace, size_t pane_index);
core::Normalize pane_normalize(const std::optional<core::ChartWorkspace>& workspace, size_t pane_index);
// A copy of pane N's indicators; empty without a workspace or past the last pane.
std::vector<core::IndicatorInstance> pane_list_at(const std::optional<core::ChartWorkspace>& workspace,
                                                  size_t pane_index);
// Same variant and, for a custom range, the same dates.
bool same_range(const core::TimeRange& a, const core::TimeRange& b);

inline constexpr size_t kLayoutCapacity[] = {1, 2, 2, 3, 4};  // by preset
// max(1, min(capacity of the preset, panes)).
size_t pane_view_count(core::LayoutPreset preset, size_t panes);
// (preset, pane count) of the shown workspace; Single with none without one.
std::pair<core::LayoutPreset, size_t> layout_key(const std::optional<core::ChartWorkspace>& workspace);

// Each shown sub-pane's height: the setting's (clamped to 80..280), or less when the pane
// has not the room, so that every sub-pane fits under a main plot of min(180, half the
// pane): the prices keep the larger share, room for their legend above the line. Never under
// 40 px. A pane of unknown height (0) takes the setting's.
inline constexpr double kSubPaneLeast = 40;
inline constexpr double kMainPlotShare = 0.5;
double sub_pane_share(double pane_height, size_t sub_panes, double sub_pane_height);
// The main plot's height: what the sub-panes leave; never under 180 px without sub-panes,
// nor under 60 px with them.
double main_plot_height(double pane_height, size_t sub_panes, double sub_pane_height);
// The sub-pane column's height: (n − 1) × 2 + n × the share in a pane of that height.
double sub_pane_column_height(size_t sub_panes, double sub_pane_height, double pane_height = 0);

// A pane's least usable height: the main plot's 180 with the value row and the footer under
// it. A layout with two panes stacked needs two and the divider; on a shorter page the
// panes keep that height and scroll.
inline constexpr double kPaneLeastHeight = 260;
double pane_host_least_height(core::LayoutPreset preset);

enum class PaneWidthClass : uint8_t { Wide = 0, Medium = 1, Narrow = 2 };
PaneWidthClass initial_width_class(double width);
// With hysteresis: a class is kept through 20 px past its threshold. `medium_need` is the
// width the medium footer (the presets and the start date's button) takes whole, as the view
// measured it: narrower than that, the footer is the narrow one, never presets cut short.
PaneWidthClass width_class(PaneWidthClass previous, double width, double medium_need = 0);

// --- styles ----------------------------------------------------------------------------

// No border with fewer than two panes; else the primary pane thickest, the selected ones
// next, the rest in the subtle border.
theme::StyleRecord frame_style(const state::PaneSelection& selection, size_t pane_index, size_t pane_count);
// Left 8, top 6 over the plot, at most max(header_width − 16, 256) wide.
theme::StyleRecord legend_box_style(std::optional<double> header_width);
// Where the legend box sits over the plot's top left corner.
inline constexpr charts::Point kLegendPlace{8, 6};
theme::StyleRecord control_box_style(bool shown);
theme::StyleRecord empty_layer_style(bool shown);
theme::StyleRecord sub_pane_column_style(size_t sub_panes, double sub_pane_height, double pane_height = 0);
theme::StyleRecord sub_pane_entry_style(size_t slot, size_t sub_panes, double sub_pane_height,
                                        double pane_height = 0);
theme::StyleRecord pill_style();
// "LIN", "%", "LOG".
std::string scale_label(core::Normalize normalize);

}  // namespace vek::app::chart_pane
