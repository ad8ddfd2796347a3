#pragma once
// The closed account filter's text, shared by the pages that limit themselves to some
// accounts (the performance and allocation pages).

#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"

namespace vek::app::performance {

// "All accounts" with no choices, nothing selected or at least as many selected as there
// are choices; one selected account's label (its id when no choice has it); otherwise
// "{n} of {total} selected". The choices are (id, label) in display order.
std::string filter_summary_label(const std::vector<std::string>& selected,
                                 const std::vector<components::SelectOption>& choices);

}  // namespace vek::app::performance
