#pragma once
// The records a chart pane's parts share: what its body publishes (the legend rows, the
// sub-panes' slots and labels), the interaction its pointer keeps and the settings it follows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/charts/line_chart.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/workspace.h"
#include "data/clock.h"

namespace vek::app::chart_pane {

// One row of the pane's legend, in plotting order.
struct LegendRow {
  core::PaneSubject origin;
  std::string label;
  std::optional<std::string> secondary;  // the market symbol; none for accounts and the portfolio
  double last = 0;                       // the last value in the window, before rebasing
  double change_pct = 0;
  core::Currency currency = core::Currency::USD;  // what `last` is in: a security's own, else the base
  theme::Color color;
  bool marked = false;
  bool has_data = true;
  bool loading = false;      // a history request for its series is pending
  bool in_window = true;     // a bar of its series falls in the window: `last` and the change mean something
  bool shows_amount = true;  // false for a growth index, whose `last` is no amount
  // The change is the time-weighted return over the window (deposits and withdrawals left
  // out), read from this growth index, as the Performance page names it.
  charts::SharedPoints growth;
  friend bool operator==(const LegendRow&, const LegendRow&) = default;
};

// One entry of a sub-pane's label row.
struct SubPaneLabel {
  std::string label;
  std::optional<double> last;  // none: no value in the window, or on the hovered day
  theme::Color color;
  friend bool operator==(const SubPaneLabel&, const SubPaneLabel&) = default;
};

inline constexpr size_t kSubPaneSlots = 8;

// Made once per pane, all eight up front; only the count says how many show.
struct SubPaneSlot {
  state::Signal<charts::ChartSpec> spec;
  state::Signal<double> value;
  state::Signal<std::vector<SubPaneLabel>> labels;
};

// What the pane's drag selection and pointer interaction keep; a change of the load key
// resets them all on the next turn, unless the new range is the selection's own.
struct PaneInteraction {
  state::Signal<std::optional<std::pair<double, double>>> drag_window;
  state::Signal<std::optional<std::pair<double, double>>> committed_window;
  state::Signal<std::optional<std::pair<double, double>>> hover_span;
  state::Signal<std::optional<core::TimeRange>> selection_range;
  state::Signal<std::optional<data::Clock::TimePoint>> commit_deadline;
  state::Signal<bool> selection_active;
  state::Signal<bool> drag_in_progress;
};

// The seven back to empty, their readers told.
void reset_interaction(const PaneInteraction& i);

// The settings the pane follows, as the pane view reads them.
struct PaneSettings {
  std::string benchmark_symbol = "SPY";
  bool show_grid = true;
  bool clip_non_positive = true;
  double drawing_text_size = 12;
  bool fib_extend_to_end = false;
  friend bool operator==(const PaneSettings&, const PaneSettings&) = default;
};
}  // namespace vek::app::chart_pane
