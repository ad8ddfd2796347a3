#pragma once
// The allocation page's inputs: one per holding, then one per account cash balance above
// zero, each valued in the base currency (zero without a rate) and placed by the user's
// classification rules and the built-in region data.

#include <span>
#include <vector>

#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "data/classifications/rules.h"
#include "data/regions/dataset.h"

namespace vek::app::services::snapshot {

// "brokerage" "Brokerage", "roth_ira" "Roth IRA", "trad_ira" "Traditional IRA", "401k"
// "401(k)", "custom:<label>" and the label.
std::pair<std::string, std::string> account_type_key_label(const core::AccountType& type);

std::vector<state::AllocationInput> allocation_inputs(
    std::span<const core::Holding> holdings, const AccountsById& accounts, const SecuritiesById& securities,
    const QuotesById& quotes, const core::FxRates& fx, core::Currency base,
    const data::classifications::Classifications& rules, const data::regions::RegionDataset& dataset);

}  // namespace vek::app::services::snapshot
