/*
 * Keeps the chart layout's split ratios and turns them into pane sizes. Stored splits flow into
 * the live ratio signals through sync_ratios; a press, moves and a release on a divider change one
 * signal, and the release hands the ratio to a commit callback. committed_splits builds the splits
 * record for such a ratio. Ratios are clamped both when read from the workspace and when written
 * back.
 */
#include "app/logic/pages/chart/pane_splitter.h"

#include <algorithm>
#include <cmath>

#include "core/chart/layout.h"

namespace vek::app::pane_splitter {

using theme::Length;
using theme::StyleRecord;

float clamp_ratio(float ratio) { return std::clamp(ratio, kRatioLow, kRatioHigh); }

std::array<float, 3> ratio_targets(const std::optional<core::ChartWorkspace>& workspace) {
  if (!workspace) return {0.5f, 0.5f, 0.5f};
  const core::LayoutSplits& s = workspace->splits;
  return {clamp_ratio(s.vertical.value_or(0.5f)), clamp_ratio(s.horizontal.value_or(0.5f)),
          clamp_ratio(s.right_horizontal.value_or(0.5f))};
}

// Pushes only targets that differ from those of the previous pass, so a ratio being dragged is not
// pulled back while the stored split stays the same. One dead signal stops the pass before
// anything is written, and `last` then keeps its old value.
void sync_ratios(const std::optional<core::ChartWorkspace>& workspace,
                 const std::array<reactive::Signal<float>, 3>& ratios,
                 std::optional<std::array<float, 3>>& last) {
  for (const auto& r : ratios)
    if (!r.is_alive()) return;
  const std::array<float, 3> targets = ratio_targets(workspace);
  for (size_t i = 0; i < 3; ++i) {
    if (last && (*last)[i] == targets[i]) continue;
    // Read untracked, so a calling effect does not subscribe to the ratios it writes.
    if (std::fabs(targets[i] - ratios[i].get_untracked()) > kEpsilon) ratios[i].set(targets[i]);
  }
  last = targets;
}

// Starts from the stored splits, so the two fields not named keep their values, or stay unset.
core::LayoutSplits committed_splits(const std::optional<core::ChartWorkspace>& workspace, SplitField field,
                                    float ratio) {
  core::LayoutSplits out = workspace ? workspace->splits : core::LayoutSplits{};
  const float x = clamp_ratio(ratio);
  switch (field) {
    case SplitField::Vertical: out.vertical = x; break;
    case SplitField::Horizontal: out.horizontal = x; break;
    case SplitField::RightHorizontal: out.right_horizontal = x; break;
  }
  return out;
}

size_t slot_count(core::LayoutPreset layout) { return core::placements(layout).size(); }

// Surplus slots are left empty at the front: 3 slots and 2 panes give {none, 0, 1}. Surplus panes
// are dropped from the end: 2 slots and 4 panes give {0, 1}.
std::vector<std::optional<size_t>> slot_panes(core::LayoutPreset layout, size_t pane_count) {
  const size_t slots = slot_count(layout);
  const size_t n = std::min(slots, pane_count);
  std::vector<std::optional<size_t>> out(slots);
  // Filled from the end: the last slot takes the last pane.
  for (size_t k = 0; k < n; ++k) out[slots - 1 - k] = n - 1 - k;
  return out;
}

// The minimum wins over the ratio: 300 px at 0.5 with a minimum of 200 gives 200, not 150.
double first_pane_extent(double extent, float ratio, double minimum) {
  return std::max(extent * static_cast<double>(ratio), minimum);
}

// The divider's thickness comes out of this side alone, so the two panes and the divider add up to
// the extent unless a minimum applies.
double second_pane_extent(double extent, float ratio, double minimum) {
  return std::max(extent * (1.0 - static_cast<double>(ratio)) - kDividerPx, minimum);
}

namespace {
// Zero minimums let a pane be narrower than its content, and no shrinking keeps the computed pixel
// size exact.
StyleRecord sized_base() {
  StyleRecord s;
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  s.flex_shrink = 0;
  return s;
}
}  // namespace

StyleRecord pane_width_style(double px) {
  StyleRecord s = sized_base();
  s.width = Length::px(px);
  s.height = Length::percent(100);
  return s;
}

StyleRecord pane_height_style(double px) {
  StyleRecord s = sized_base();
  s.height = Length::px(px);
  s.width = Length::percent(100);
  return s;
}

StyleRecord outer_container_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_grow = 1;
  return s;
}

StyleRecord inner_container_style() {
  StyleRecord s;
  s.flex_grow = 1;
  return s;
}

StyleRecord placeholder_style() {
  StyleRecord s;
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

// A minimum of 200 px in 1000 px limits the ratio to 0.2 to 0.8, tightened further by the fixed
// limits. When both panes cannot have their minimum, as with 600 in 1000 (0.6 against 0.4), the
// default bounds apply; crossed bounds would make std::clamp undefined.
RatioBounds ratio_bounds(double min_pane_px, double extent) {
  if (min_pane_px <= 0 || extent <= 1) return {};
  const float m = static_cast<float>(min_pane_px / extent);
  const RatioBounds b{std::max(m, kRatioLow), std::min(1.0f - m, kRatioHigh)};
  if (b.lower >= b.upper) return {};
  return b;
}

Splitter make_splitter(reactive::Signal<double> extent, reactive::Signal<float> ratio, double min_pane_px,
                       bool along_y, std::function<void(float)> on_commit) {
  Splitter s;
  s.extent = extent;
  s.ratio = ratio;
  s.min_pane_px = min_pane_px;
  s.along_y = along_y;
  s.on_commit = std::move(on_commit);
  return s;
}

void splitter_press(Splitter& s, double position) {
  s.drag_start = position;
  s.dragging = true;
  s.hovered = true;
}

// Without a press, a move only marks the divider as hovered.
void splitter_move(Splitter& s, double position) {
  if (!s.dragging) {
    s.hovered = true;
    return;
  }
  if (!s.extent.is_alive() || !s.ratio.is_alive()) return;
  const double extent = s.extent.get_untracked();
  // An extent this small means there is no usable layout yet, and the division below needs a real
  // size.
  if (extent <= 1) return;
  const float delta = static_cast<float>(position - s.drag_start) / static_cast<float>(extent);
  if (std::fabs(delta) <= kEpsilon) return;
  const RatioBounds b = ratio_bounds(s.min_pane_px, extent);
  const float current = s.ratio.get_untracked();
  const float next = std::clamp(current + delta, b.lower, b.upper);
  if (std::fabs(next - current) > kEpsilon) s.ratio.set(next);
}

// Dragging ends before the callback runs. A press without a move still commits the current ratio.
void splitter_release(Splitter& s) {
  if (!s.dragging) return;
  s.dragging = false;
  if (s.on_commit && s.ratio.is_alive()) s.on_commit(s.ratio.get_untracked());
}

// Ignored during a drag, so the highlight holds when the pointer outruns the divider.
void splitter_leave(Splitter& s) {
  if (s.dragging) return;
  s.hovered = false;
}

core::theme::ThemeToken splitter_token(const Splitter& s) {
  return s.dragging || s.hovered ? core::theme::ThemeToken::BorderFocus
                                 : core::theme::ThemeToken::BorderSubtle;
}

}  // namespace vek::app::pane_splitter
