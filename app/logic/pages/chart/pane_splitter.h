#pragma once
// The multi-pane host's rules without a display: the split ratios it keeps in step with the
// workspace, the splits a finished drag hands to the page, which pane fills which slot of
// a layout, the sizes the panes take beside a divider, and the divider's drag itself (its
// bounds, its live ratio, its one commit per press, its colours).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "core/chart/workspace.h"
#include "core/theme/token.h"
#include "reactive/reactive.h"

namespace vek::app::pane_splitter {

inline constexpr double kDividerPx = 4;
inline constexpr double kMinPaneWidth = 220;   // beside a divider between side-by-side panes
inline constexpr double kMinPaneHeight = 140;  // beside a divider between stacked panes
inline constexpr float kRatioLow = 0.1f;
inline constexpr float kRatioHigh = 0.9f;
inline constexpr float kEpsilon = 1.1920929e-7f;  // one unit of a 32-bit float near 1

float clamp_ratio(float ratio);

// Which of the workspace's three ratios a divider moves.
enum class SplitField : uint8_t { Vertical, Horizontal, RightHorizontal };

// The live ratios: vertical, horizontal and the right column's, from the workspace's splits
// (0.5 where absent or without a workspace), clamped to 0.1..0.9.
std::array<float, 3> ratio_targets(const std::optional<core::ChartWorkspace>& workspace);
// Writes each ratio whose target moved since the last run (`last`; none: the first run) and
// is more than one epsilon away, so a workspace rewritten with the same splits (its copy
// refreshed, another field changed) leaves a ratio being dragged alone.
void sync_ratios(const std::optional<core::ChartWorkspace>& workspace,
                 const std::array<reactive::Signal<float>, 3>& ratios,
                 std::optional<std::array<float, 3>>& last);
// The splits a finished drag commits: the workspace's (none set without one) with the
// dragged field set to the ratio, clamped.
core::LayoutSplits committed_splits(const std::optional<core::ChartWorkspace>& workspace, SplitField field,
                                    float ratio);

size_t slot_count(core::LayoutPreset layout);
// Which pane fills each slot: the last slot the last pane, leading slots without one empty.
std::vector<std::optional<size_t>> slot_panes(core::LayoutPreset layout, size_t pane_count);

// A pane's length beside a divider: the first takes extent × ratio, the second
// extent × (1 − ratio) − 4; never under the minimum.
double first_pane_extent(double extent, float ratio, double minimum);
double second_pane_extent(double extent, float ratio, double minimum);
// The sized axis at `px`, the other at 100 %; minimum sizes 0 and no shrinking.
theme::StyleRecord pane_width_style(double px);
theme::StyleRecord pane_height_style(double px);
// The containers: the outermost fills the chart area, the inner ones grow.
theme::StyleRecord outer_container_style();
theme::StyleRecord inner_container_style();
theme::StyleRecord placeholder_style();

// --- the divider -------------------------------------------------------------------------

struct RatioBounds {
  float lower = kRatioLow;
  float upper = kRatioHigh;
  friend bool operator==(const RatioBounds&, const RatioBounds&) = default;
};
// 0.1..0.9 tightened by the minimum pane size over the extent, unless that leaves no room.
RatioBounds ratio_bounds(double min_pane_px, double extent);

// One divider's state; positions are along its drag axis in its own coordinates.
struct Splitter {
  reactive::Signal<double> extent;
  reactive::Signal<float> ratio;
  double min_pane_px = 0;
  bool along_y = false;  // between stacked panes
  std::function<void(float)> on_commit;
  bool dragging = false;
  bool hovered = false;
  double drag_start = 0;
};
Splitter make_splitter(reactive::Signal<double> extent, reactive::Signal<float> ratio, double min_pane_px,
                       bool along_y, std::function<void(float)> on_commit);

void splitter_press(Splitter& s, double position);
// A move: while dragging, the remaining offset from the press as a share of the extent moves
// the ratio within its bounds; otherwise it marks the divider hovered.
void splitter_move(Splitter& s, double position);
// Ends a drag with one commit of the current ratio; hovered stays until the pointer leaves.
void splitter_release(Splitter& s);
void splitter_leave(Splitter& s);
core::theme::ThemeToken splitter_token(const Splitter& s);

}  // namespace vek::app::pane_splitter
