/*
 * Turns the selected account ids into a filter, a comparing flag and one breakdown per account.
 * The plain functions compute from their arguments, and three effects connect them to the page's
 * signals. The first prunes the selection, the second derives the filter and the flag from it, and
 * the third builds the entries while the flag is on. The effects pass data to one another only
 * through those signals, so a pruned selection leads to a new filter.
 */
#include "app/logic/pages/allocation/accounts_filter.h"

#include <algorithm>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/display/account_order.h"
#include "app/logic/window/performance/account_scope.h"
#include "core/money.h"

namespace vek::app::allocation {

std::vector<components::SelectOption> account_options(const std::vector<AccountChoice>& accounts) {
  std::vector<components::SelectOption> out;
  out.reserve(accounts.size());
  for (const AccountChoice& a : accounts) out.push_back({a.id, accounts::short_account_name(a.name)});
  accounts::sort_account_options(out);
  return out;
}

std::string accounts_summary(const std::vector<std::string>& selected,
                             const std::vector<AccountChoice>& accounts) {
  // Goes through the same options as the open list, so both show the same short names.
  return performance::filter_summary_label(selected, account_options(accounts));
}

std::optional<std::vector<std::string>> pruned_selection(const std::vector<std::string>& selected,
                                                         const std::vector<AccountChoice>& accounts) {
  std::vector<std::string> kept;
  for (const std::string& id : selected)
    if (std::any_of(accounts.begin(), accounts.end(), [&](const AccountChoice& a) { return a.id == id; }))
      kept.push_back(id);
  // No result tells the caller to skip its write. With accounts a and b, {a, x, b} gives {a, b},
  // while {a, b} gives none; with no accounts at all, a non-empty selection becomes an empty one.
  if (kept == selected) return std::nullopt;
  return kept;
}

FilterOutcome filter_outcome(const std::vector<std::string>& selected, size_t account_count) {
  FilterOutcome out;
  const size_t n = selected.size();
  // Only counts are compared, so the result is right once the selection is pruned: with two
  // accounts, {a, gone} counts as every account and gives no filter.
  if (n > 0 && n < account_count) out.filter.insert(selected.begin(), selected.end());
  out.comparing = n > 1 && n < account_count;
  return out;
}

core::Decimal accounts_total(const std::vector<AllocationHolding>& holdings, const AccountFilter& accounts,
                             bool exclude_cash) {
  core::Decimal total;
  for (const AllocationHolding& h : holdings) {
    // An empty set matches no holding here and totals zero, unlike the page's filter, where empty
    // means every account.
    if (!accounts.contains(h.account_id)) continue;
    if (exclude_cash && asset_class_of(h.asset_class_code) == AssetClass::Cash) continue;
    const std::optional<core::Decimal> sum = total.checked_add(h.value);
    // Adding ends at the first overflow, so later rows are left out even if they would fit.
    if (!sum) break;
    total = *sum;
  }
  return total;
}

std::vector<AllocationComparisonEntry> comparison_entries(const std::vector<AllocationHolding>& holdings,
                                                          const std::vector<AccountChoice>& accounts,
                                                          bool exclude_cash, core::Currency base) {
  std::vector<AllocationComparisonEntry> out;
  out.reserve(accounts.size());
  for (const AccountChoice& a : accounts) {
    AllocationComparisonEntry e;
    e.account_name = a.name;
    // Both helpers get the full holdings with a one-id filter, so the work grows with accounts
    // times holdings. An account without holdings still gets its entry.
    e.slices = asset_class_slices(holdings, AccountFilter{a.id}, exclude_cash, {}, base);
    e.total_text = core::Money{accounts_total(holdings, AccountFilter{a.id}, exclude_cash), base}.fmt();
    out.push_back(std::move(e));
  }
  return out;
}

void create_account_filter_effects(const AccountFilterSignals& s) {
  reactive::create_effect([s] {
    const std::vector<AccountChoice> accounts = s.accounts.get();
    auto pruned = pruned_selection(s.selected.get(), accounts);
    // This effect reads the selection it writes. The run that follows finds nothing to drop and
    // writes nothing, which ends the cycle.
    if (pruned && s.selected.is_alive()) s.selected.set(std::move(*pruned));
  });
  reactive::create_effect([s] {
    FilterOutcome out =
        filter_outcome(s.selected.get(), s.accounts.with([](const auto& a) { return a.size(); }));
    // Both targets are checked before either is written, so the filter is not updated without its
    // flag.
    if (!s.account_filter.is_alive() || !s.comparing.is_alive()) return;
    s.account_filter.set(std::move(out.filter));
    // The untracked read keeps the effect from depending on the flag it sets.
    if (s.comparing.get_untracked() != out.comparing) s.comparing.set(out.comparing);
  });
  reactive::create_effect([s] {
    // Only the comparison shows the entries, and at the largest portfolio they cost more
    // than the page's own breakdown: none are built while it is off.
    if (!s.comparing.get()) {
      // Entries left from an earlier comparison are cleared once; an already empty list is not
      // written again.
      if (s.entries.is_alive() && !s.entries.with_untracked([](const auto& e) { return e.empty(); }))
        s.entries.set({});
      return;
    }
    const core::Currency base = s.base.get();
    auto entries = s.holdings.with([&](const std::vector<AllocationHolding>& rows) {
      return s.accounts.with([&](const std::vector<AccountChoice>& accounts) {
        return comparison_entries(rows, accounts, s.exclude_cash.get(), base);
      });
    });
    if (s.entries.is_alive()) s.entries.set(std::move(entries));
  });
}

}  // namespace vek::app::allocation
