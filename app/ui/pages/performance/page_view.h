#pragma once
// The Performance page on real widgets: the builder the page host calls once, the root
// that shows the empty state until some series holds a point, and the body with its
// toolbar, chart card, widget strip slot and metrics band, the chart sized from the
// measured heights of the other sections.

#include <QWidget>

#include "app/logic/pages/performance/page_root.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::performance {

namespace logic = app::performance;

// Writes the view's laid-out height into the signal on every resize (the half-pixel dead
// band applies; nothing once the signal is gone).
void section_height_tracker(QWidget* view, reactive::Signal<double> height);

// The chart card: header (title, subtitle, range chips), headline with the snapshot note,
// the chart box, the ribbon and the brush strip.
toolkit::View* chart_card(const logic::PerformancePageState& page, const logic::PageLayout& layout,
                          const state::AppState& s);
// The note's tooltip: every snapshot account's stored name, one a line.
toolkit::View* snapshot_accounts_tooltip(reactive::Signal<std::vector<core::Account>> accounts);

// The toolbar, picker, card, strip slot and metrics in a scroll container.
QWidget* page_body(const logic::PerformancePageState& page, const state::AppState& s);
// The empty state while `has_history` is false, else the body.
QWidget* page_root(const logic::PerformancePageState& page, const state::AppState& s, bool has_history);
// The page: its state and effects, and the root rebuilt when the history appears or goes.
QWidget* page(const state::AppState& s);

}  // namespace vek::app::ui::performance
