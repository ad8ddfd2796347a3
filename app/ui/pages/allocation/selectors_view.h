#pragma once
// The allocation page's selectors: the option selector (segments from 720 px, a dropdown
// below), the chart options strip, and the accounts filter with its checkbox list.

#include <array>
#include <string>
#include <vector>

#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::allocation {

namespace lc = app::allocation;

// Rebuilt in the other form when the width crosses 720; the index is shared by both.
toolkit::View* option_selector(std::vector<std::string> labels, reactive::Signal<size_t> index,
                               reactive::Signal<double> width, double min_list_width);

// "Donut", "Bar", "Treemap" and, for the current kind, its own "Summary" / "Detailed".
toolkit::View* chart_options(reactive::Signal<size_t> kind, std::array<reactive::Signal<size_t>, 3> details,
                             reactive::Signal<double> width, size_t current_kind);

// "Accounts" and the button naming the selection; a click opens the list under it.
toolkit::View* accounts_filter(reactive::Signal<std::vector<std::string>> selection,
                               std::vector<lc::AccountChoice> accounts);

}  // namespace vek::app::ui::allocation
