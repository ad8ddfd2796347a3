#pragma once
// The allocation page's account filter and comparison: the accounts offered, the user's
// selection pruned to accounts that exist, the filter set and the comparing flag derived
// from it, and one asset-class breakdown per account for the comparison grid.

#include <string>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/window/allocation/slices.h"
#include "core/config/config.h"
#include "core/currency.h"
#include "reactive/reactive.h"

namespace vek::app::allocation {

struct AccountChoice {
  std::string id;    // as the holdings' account_id carries it
  std::string name;  // the display name
  friend bool operator==(const AccountChoice&, const AccountChoice&) = default;
};

struct AllocationComparisonEntry {
  std::string account_name;
  std::string total_text;               // money in the base currency
  std::vector<AllocationSlice> slices;  // asset classes without targets
  friend bool operator==(const AllocationComparisonEntry&, const AllocationComparisonEntry&) = default;
};

// One option per account: its id and short name.
std::vector<components::SelectOption> account_options(const std::vector<AccountChoice>& accounts);
// The closed button's text ("All accounts", a short name, "2 of 5 selected").
std::string accounts_summary(const std::vector<std::string>& selected,
                             const std::vector<AccountChoice>& accounts);
// The open list is never narrower than 200.
inline constexpr double kAccountsListMinWidth = 200;

// The selection without ids no account has, in order; none when nothing was dropped.
std::optional<std::vector<std::string>> pruned_selection(const std::vector<std::string>& selected,
                                                         const std::vector<AccountChoice>& accounts);

// None selected, or every account: no filter, not comparing. One: that account. Two or
// more but not all: those, compared.
struct FilterOutcome {
  AccountFilter filter;
  bool comparing = false;
  friend bool operator==(const FilterOutcome&, const FilterOutcome&) = default;
};
FilterOutcome filter_outcome(const std::vector<std::string>& selected, size_t account_count);

// What the accounts named hold, in the base currency: every value, cash left out while it is
// excluded. A sum beyond the decimal range stays at the amount reached.
core::Decimal accounts_total(const std::vector<AllocationHolding>& holdings, const AccountFilter& accounts,
                             bool exclude_cash);

// One entry per account in order; cash left out of the total while it is excluded. A sum
// beyond the decimal range writes the amount that was reached.
std::vector<AllocationComparisonEntry> comparison_entries(const std::vector<AllocationHolding>& holdings,
                                                          const std::vector<AccountChoice>& accounts,
                                                          bool exclude_cash, core::Currency base);

// The page's signals the three effects read and write.
struct AccountFilterSignals {
  reactive::Signal<std::vector<std::string>> selected;
  reactive::Signal<std::vector<AccountChoice>> accounts;
  reactive::Signal<AccountFilter> account_filter;
  reactive::Signal<bool> comparing;
  reactive::Signal<std::vector<AllocationComparisonEntry>> entries;
  reactive::Signal<std::vector<AllocationHolding>> holdings;
  reactive::Signal<bool> exclude_cash;
  reactive::Signal<core::Currency> base;  // the holdings' values are in it: the snapshot's base
};
// Pruning and filter effects (on the selection and the accounts) and the comparison effect
// (on the holdings, accounts, cash switch and settings, while comparing; no entries
// otherwise), in the current scope. The filter is written on every run; the pruned
// selection and the flag only on change.
void create_account_filter_effects(const AccountFilterSignals& s);

}  // namespace vek::app::allocation
