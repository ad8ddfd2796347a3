#pragma once
// The range menu's content: nine preset buttons in three rows, a divider and the
// date-range row; and one preset button, which the pane header's preset row uses too.

#include "app/logic/pages/chart/shell/range_panel.h"
#include "app/logic/window/charts/date_range_inputs.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::chart {

// The date-range row's inputs, passed through unchanged.
struct DateRowInputs {
  reactive::Signal<core::TimeRange> range;
  reactive::Signal<state::CalendarTarget> calendar_target;
  reactive::Signal<std::optional<std::pair<double, double>>> range_preview;
  app::date_range_inputs::Today today;         // empty: the window clock's
  app::date_range_inputs::FirstDay first_day;  // the pane's first plotted day, where All starts
  reactive::Signal<std::optional<core::Date>> calendar_first_day;  // the window calendar's copy
};

// A click hands the preset to `on_change` with the broadcast answer for the modifiers held.
toolkit::View* range_preset_button(const app::chart_shell::PresetCell& cell, bool selected,
                                   app::chart_shell::RangeCallback on_change,
                                   app::chart_shell::PresetContext context);
// Each cell is re-built when whether the pane's range is its preset changes; typed and
// picked dates reach `on_change` for every selected pane (-1) without broadcast.
toolkit::View* range_panel(app::chart_shell::RangeCallback on_change,
                           reactive::Signal<core::TimeRange> pane_range, DateRowInputs date_row,
                           app::chart_shell::PresetContext context);

}  // namespace vek::app::ui::chart
