#include "app/logic/services/workers/snapshot/allocation.h"

#include "app/logic/window/display/account_labels.h"
#include "data/classifications/assign.h"

namespace vek::app::services::snapshot {

namespace {

core::Decimal in_base(const core::FxRates& fx, const core::Decimal& amount, core::Currency from,
                      core::Currency base) {
  return fx.convert(base, amount, from).value_or(core::Decimal());
}

void set_account(state::AllocationInput& in, const std::string& account_id, const AccountsById& accounts) {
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
    in.id = h.security_id.str();
    in.symbol = security && security->ticker ? *security->ticker : cash_like ? "CASH" : h.security_id.str();
    in.name = security ? security->name : in.symbol;
    set_account(in, h.account_id.str(), accounts);
    if (cash_like) {
      in.currency = h.cost_basis.currency;
      in.value = in_base(fx, h.cost_basis.amount, in.currency, base);
      in.asset_class_code = 0;
    } else {
      in.currency = price_currency(quote, security, base);
      const core::Decimal last = quote ? quote->last : core::Decimal();
      in.value = in_base(fx, h.quantity.checked_mul(last).value_or(core::Decimal()), in.currency, base);
      in.asset_class_code = asset_class_code(security);
    }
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
    if (!account->cash_balance.is_positive()) continue;
    state::AllocationInput in;
    in.id = "__account_cash__" + id;
    in.symbol = "CASH";
    in.name = "Cash";
    set_account(in, id, accounts);
    in.currency = account->cash_currency;
    in.value = in_base(fx, account->cash_balance, account->cash_currency, base);
    in.asset_class_code = 0;
    out.push_back(std::move(in));
  }
  return out;
}

}  // namespace vek::app::services::snapshot
