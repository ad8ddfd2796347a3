/*
 * Words the closed account filter through the shared selection_summary, and falls back to "All
 * accounts" when that gives no text.
 */
#include "app/logic/window/performance/account_scope.h"

#include "app/logic/kit/components/filter_bar.h"

namespace vek::app::performance {

std::string filter_summary_label(const std::vector<std::string>& selected,
                                 const std::vector<components::SelectOption>& choices) {
  return components::selection_summary(choices, selected, choices.size()).value_or("All accounts");
}

}  // namespace vek::app::performance
