/*
 * Builds the range menu's preset table, turns a preset click into a range change, and makes the
 * callback for a calendar pick. A click passes through the broadcast helper, which receives one
 * function to form the change and another to deliver it to the page's callback. A calendar pick
 * calls the page directly, then clears the shared window signals and flag before notifying
 * listeners. The remaining functions are layout styles for the menu.
 */
#include "app/logic/pages/chart/shell/range_panel.h"

#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/chart/chart_inputs.h"

namespace vek::app::chart_shell {

namespace {
using RangeKind = core::TimeRange::Kind;
using T = theme::ThemeToken;

// Bundles the three callback arguments into one value, since the broadcast helper's apply step
// takes a single change.
struct PresetRangeChange {
  int64_t pane = -1;
  core::TimeRange range;
  bool broadcast = false;
};

// Leaves both bounds empty, so a preset is identified by its kind alone and compares equal to a
// pane range set from it.
core::TimeRange preset(RangeKind kind) { return core::TimeRange{kind, {}, {}}; }
}  // namespace

const std::array<std::array<PresetCell, 3>, 3>& range_panel_rows() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. Labels are views, so the text behind range_label has to last as long.
  static const std::array<std::array<PresetCell, 3>, 3> kRows = [] {
    constexpr RangeKind kKinds[3][3] = {{RangeKind::Day1, RangeKind::Day5, RangeKind::Month1},
                                        {RangeKind::Month3, RangeKind::Month6, RangeKind::Ytd},
                                        {RangeKind::Year1, RangeKind::Year5, RangeKind::All}};
    std::array<std::array<PresetCell, 3>, 3> rows;
    for (size_t r = 0; r < 3; ++r)
      for (size_t c = 0; c < 3; ++c) rows[r][c] = {preset(kKinds[r][c]), charts::range_label(kKinds[r][c])};
    return rows;
  }();
  return kRows;
}

bool preset_selected(const core::TimeRange& pane_range, const core::TimeRange& preset) {
  return pane_range == preset;
}

components::EventFlow range_preset_click(const PresetContext& context, const core::TimeRange& preset,
                                         const RangeCallback& on_change,
                                         std::optional<core::keymap::ChordFlags> modifiers) {
  using Change = PresetRangeChange;
  const std::function<Change(const int64_t&, const core::TimeRange&, bool)> edit =
      [](const int64_t& pane, const core::TimeRange& range, bool all) {
        return Change{pane, range, all};
      };
  // Captures on_change by reference, so it must not be kept and run after the caller's callback is
  // gone.
  const std::function<void(Change)> apply = [&on_change](Change c) {
    if (on_change) on_change(c.pane, c.range, c.broadcast);
  };
  return chart_inputs::apply_with_broadcast(context.broadcast, edit, context.pane, preset, apply, modifiers);
}

theme::StyleRecord range_preset_fill_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

theme::StyleRecord range_panel_style() { return theme::gap_style(8); }

theme::StyleRecord preset_grid_style() {
  theme::StyleRecord s = theme::gap_style(4);
  s.width = theme::Length::percent(100);
  return s;
}

theme::StyleRecord preset_cell_style() {
  theme::StyleRecord s;
  s.flex_grow = 1;
  s.flex_basis = theme::Length::px(0);
  // A zero basis with equal growth gives the cells of a row equal widths, whatever the length of
  // their labels.
  return s;
}

PickSlot calendar_pick_callback(RangeCallback range_change,
                                reactive::Signal<std::optional<std::pair<double, double>>> first_window,
                                reactive::Signal<std::optional<std::pair<double, double>>> second_window,
                                reactive::Signal<bool> flag,
                                std::shared_ptr<const std::map<size_t, std::function<void()>>> listeners) {
  return std::make_shared<const std::function<void(int64_t, const core::TimeRange&, bool)>>(
      [range_change = std::move(range_change), first_window, second_window, flag,
       listeners = std::move(listeners)](int64_t pane, const core::TimeRange& range, bool broadcast) {
        if (range_change) range_change(pane, range, broadcast);
        // Signals that are already clear are not written, which avoids a needless update. Clearing
        // precedes the listeners, so they see the cleared state.
        if (first_window.get_untracked()) first_window.set(std::nullopt);
        if (second_window.get_untracked()) second_window.set(std::nullopt);
        if (flag.get_untracked()) flag.set(false);
        if (!listeners) return;
        // A copy: a listener may change the map it was found in.
        const auto copy = *listeners;
        for (const auto& [key, listener] : copy) {
          if (listener) listener();
        }
      });
}

}  // namespace vek::app::chart_shell
