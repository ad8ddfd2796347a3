#pragma once
// The Performance page's chart controls on real widgets: the account scope picker (a
// button naming the scope that opens a checkbox list under it), the Benchmark, Compare and
// Events chips, and the Value / Return and Line / Area switches.

#include "app/logic/pages/performance/controls.h"
#include "app/logic/pages/performance/page_root.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::performance {

namespace logic = app::performance;

// "Accounts" and the button; a click opens the list 4 below it (closing it when open), and
// the list closes when the button moves or goes away.
toolkit::View* account_scope_picker(const logic::AccountLists& lists,
                                    reactive::Signal<std::vector<std::string>> selection);
// The picker rebuilt whenever the snapshot or the window's accounts change.
toolkit::View* account_picker_host(const logic::PerformancePageState& page,
                                   reactive::Signal<std::vector<core::Account>> accounts);

// Each rebuilt on its (on, enabled) pair; Events on its flag alone.
toolkit::View* benchmark_chip_host(const logic::PerformancePageState& page, const logic::PageLayout& layout);
toolkit::View* compare_chip_host(const logic::PerformancePageState& page, const logic::PageLayout& layout);
toolkit::View* events_chip_host(const logic::PerformancePageState& page);

// "Value" and "Return", each option rebuilt on its (selected, disabled) pair; "Value" is
// refused while the window hides amounts.
toolkit::View* chart_mode_switch(reactive::Signal<size_t> mode, reactive::Signal<bool> benchmark_shown);
// "Line" and "Area".
toolkit::View* line_style_switch(reactive::Signal<size_t> style);

}  // namespace vek::app::ui::performance
