/*
 * Builds the records for the ownership and estimates bodies, and yields none unless the loaded
 * overview belongs to the selected security, so one company's figures never appear under another's
 * name.
 */
#include "app/logic/pages/security/module_bodies.h"

#include <utility>

#include "app/logic/pages/security/snapshots.h"

namespace vek::app::security {

std::optional<OwnershipState> ownership_state(const std::optional<SecurityRef>& selected,
                                              std::shared_ptr<const state::SecurityResearch> research,
                                              OwnershipTab tab) {
  if (!selected || !research || !research->overview || !overview_matches(selected, *research->overview))
    return std::nullopt;
  // The record shares the research through its pointer, while the estimates record holds its own
  // copy of the overview.
  return OwnershipState{std::move(research), tab};
}

std::optional<EstimatesState> overview_and_price_for_selected(const std::optional<SecurityRef>& selected,
                                                              const state::SecurityResearch* research) {
  std::optional<core::CompanyOverview> overview = overview_for_selected(selected, research);
  if (!overview) return std::nullopt;
  EstimatesState out{std::move(*overview), std::nullopt};
  // Without stored prices the record is still returned, with its price left empty.
  if (!research->prices.empty()) out.price = research->prices.back().close;
  return out;
}

}  // namespace vek::app::security
