#pragma once
// The page's bucket lists as memos over its reactive inputs. Each memo also follows the
// active theme, so slice colours change with a theme switch, and stores a recomputed list
// (notifying the tables and charts that read it) only when it differs from the stored one.

#include <memory>
#include <vector>

#include "app/logic/window/allocation/slices.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::allocation {

// What the page's breakdowns read, all owned by the page.
struct BreakdownInputs {
  reactive::Signal<std::vector<AllocationHolding>> holdings;
  reactive::Signal<AccountFilter> account_filter;
  reactive::Signal<bool> exclude_cash;
  reactive::Signal<std::shared_ptr<const SectorProfiles>> sector_profiles;  // may hold none
  reactive::Signal<core::config::LayeredConfig> config;
  reactive::Signal<core::Currency> base;  // the holdings' values are in it: the snapshot's base
};

using SliceList = std::vector<AllocationSlice>;

// The asset-class slices of the current values, with the targets of the configuration, in
// the holdings' base; reads (and so follows) the inputs it uses.
SliceList current_asset_class_slices(const BreakdownInputs& in);
// True when the holdings list is empty; the page shows its empty state then.
bool has_no_holdings(const reactive::Signal<std::vector<AllocationHolding>>& holdings);

reactive::Memo<SliceList> sector_slices_memo(const BreakdownInputs& in);
// Region goes through `region_slices`; account type, custom and currency through
// `grouped_slices` with that scheme.
reactive::Memo<SliceList> dimension_slices_memo(const BreakdownInputs& in, AllocationScheme dimension);

}  // namespace vek::app::allocation
