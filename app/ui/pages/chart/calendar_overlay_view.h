#pragma once
// The window's range calendar: one layer over every page, hidden while no date field asks
// for a day. Its panel shows the bound being picked, two months side by side with arrows,
// the quick ranges, and Cancel; a day or a quick range goes to the chart page's pick
// callback and closes the calendar, as do Cancel, a click beside the panel and Escape.

#include <QWidget>

#include "app/logic/pages/chart/chart_calendar_overlay.h"
#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::chart {

// The panel over the calendar's signals and its shown month.
toolkit::View* calendar_panel(const app::chart_calendar_overlay::CalendarSignals& c,
                              app::chart_calendar_overlay::VisibleMonth visible_month);
// The calendar's signals in the window's state (today from the window's clock).
app::chart_calendar_overlay::CalendarSignals calendar_signals(const state::PortfolioState& portfolio,
                                                              const state::ChartState& chart);
// Built once at start-up beside the window's other layers.
toolkit::View* install_calendar_layer(QWidget* window, const app::chart_calendar_overlay::CalendarSignals& c,
                                      app::chart_calendar_overlay::VisibleMonth visible_month);
toolkit::View* install_calendar_layer(QWidget* window, const state::PortfolioState& portfolio,
                                      const state::ChartState& chart);

}  // namespace vek::app::ui::chart
