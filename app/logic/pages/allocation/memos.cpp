/*
 * Turns the page's input signals into bucket lists by handing the holdings, with the account
 * filter, cash switch and base currency, to the slice builders. The memo factories copy `in` into
 * their lambdas, so a memo never refers back to the caller's struct once the factory has returned.
 * Signals have to be read inside the lambda, since a read made while the memo runs is what makes
 * it follow that input.
 */
#include "app/logic/pages/allocation/memos.h"

#include "app/logic/kit/theme/store.h"
#include "app/logic/support/config/config.h"

namespace vek::app::allocation {

// The holdings are read in place here and below: one a security and account, a copy of them
// at the largest portfolio cost more than the slices made from them.
SliceList current_asset_class_slices(const BreakdownInputs& in) {
  const core::config::LayeredConfig config = in.config.get();
  return in.holdings.with([&](const std::vector<AllocationHolding>& holdings) {
    return asset_class_slices(holdings, in.account_filter.get(), in.exclude_cash.get(),
                              asset_class_targets(config), in.base.get());
  });
}

bool has_no_holdings(const reactive::Signal<std::vector<AllocationHolding>>& holdings) {
  return holdings.with([](const std::vector<AllocationHolding>& rows) { return rows.empty(); });
}

reactive::Memo<SliceList> sector_slices_memo(const BreakdownInputs& in) {
  return reactive::create_memo<SliceList>([in] {
    theme::track();
    const auto profiles = in.sector_profiles.get();
    const core::Currency base = in.base.get();
    // Static, so that with no profiles loaded the conditional below still has a lasting map to
    // refer to, and neither branch has to copy one.
    static const SectorProfiles kNone;
    return in.holdings.with([&](const std::vector<AllocationHolding>& holdings) {
      return sector_slices(holdings, profiles ? *profiles : kNone, in.account_filter.get(),
                           in.exclude_cash.get(), base);
    });
  });
}

reactive::Memo<SliceList> dimension_slices_memo(const BreakdownInputs& in, AllocationScheme dimension) {
  return reactive::create_memo<SliceList>([in, dimension] {
    theme::track();
    const core::Currency base = in.base.get();
    return in.holdings.with([&](const std::vector<AllocationHolding>& holdings) {
      if (dimension == kSchemeRegion)
        return region_slices(holdings, in.account_filter.get(), in.exclude_cash.get(), base);
      return grouped_slices(holdings, in.account_filter.get(), in.exclude_cash.get(), dimension, base);
    });
  });
}

}  // namespace vek::app::allocation
