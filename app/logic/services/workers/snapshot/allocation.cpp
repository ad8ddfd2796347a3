/*
 * Builds a row for each holding, in the order given, then one for each account with a cash value.
 * Holdings are joined to their security, quote and account by id, and a failed lookup leaves
 * fallbacks in the row rather than dropping it. Amounts come from core::allocation, and region and
 * group from the classification rules.
 */
#include "app/logic/services/workers/snapshot/allocation.h"

#include "app/logic/window/display/account_labels.h"
#include "core/allocation.h"
#include "data/classifications/assign.h"

namespace vek::app::services::snapshot {

namespace {

void set_account(state::AllocationInput& in, const std::string& account_id, const AccountsById& accounts) {
  // Set before the lookup, so a row of an unknown account keeps its id while the type key and
  // label stay at their defaults.
  in.account_id = account_id;
  auto it = accounts.find(account_id);
  if (it == accounts.end()) return;
  std::tie(in.account_type_key, in.account_type_label) = account_type_key_label(it->second->account_type);
}

}  // namespace

std::pair<std::string, std::string> account_type_key_label(const core::AccountType& type) {
  return {type.key(), window::account_kind_label(type)};
}

std::vector<state::AllocationInput> allocation_inputs(
    std::span<const core::Holding> holdings, const AccountsById& accounts, const SecuritiesById& securities,
    const QuotesById& quotes, const core::FxRates& fx, core::Currency base,
    const data::classifications::Classifications& rules, const data::regions::RegionDataset& dataset) {
  std::vector<state::AllocationInput> out;
  for (const core::Holding& h : holdings) {
    auto s = securities.find(h.security_id.str());
    const core::Security* security = s == securities.end() ? nullptr : s->second;
    auto q = quotes.find(h.security_id.str());
    const core::Quote* quote = q == quotes.end() ? nullptr : q->second;
    const bool cash_like = security && core::sweep::is_cash_like_security(*security);

    state::AllocationInput in;
    // One security held in two accounts gives two rows with this same id, told apart by
    // `account_id`.
    in.id = h.security_id.str();
    // The ticker wins even for a cash-like security. An unknown security is never cash-like, so
    // its row shows the id.
    in.symbol = security && security->ticker ? *security->ticker : cash_like ? "CASH" : h.security_id.str();
    in.name = security ? security->name : in.symbol;
    set_account(in, h.account_id.str(), accounts);
    const core::allocation::PositionValue valued =
        core::allocation::holding_value(h, security, quote, fx, base);
    in.currency = valued.currency;
    in.value = valued.value;
    in.converted = valued.converted;
    in.asset_class_code = static_cast<uint8_t>(valued.asset_class);
    // The rules need a security to place, so without one the region and group keep their defaults.
    if (security) {
      auto placed = data::classifications::assign(rules, dataset, *security);
      in.region_label = std::move(placed.region_label);
      if (placed.region_weights) in.region_weights = std::move(placed.region_weights->weights);
      if (placed.custom_group)
        in.custom_group =
            state::CustomGroupRef{std::move(placed.custom_group->key), std::move(placed.custom_group->label)};
    }
    out.push_back(std::move(in));
  }
  for (const auto& [id, account] : accounts) {
    const auto cash = core::allocation::cash_value(*account, fx, base);
    if (!cash) continue;
    state::AllocationInput in;
    // Account "a1" gives "__account_cash__a1", which keeps the row apart from holdings, whose ids
    // are plain security ids.
    in.id = "__account_cash__" + id;
    in.symbol = "CASH";
    in.name = "Cash";
    set_account(in, id, accounts);
    in.currency = cash->currency;
    in.value = cash->value;
    in.converted = cash->converted;
    in.asset_class_code = static_cast<uint8_t>(cash->asset_class);
    out.push_back(std::move(in));
  }
  return out;
}

}  // namespace vek::app::services::snapshot
