#pragma once
// The portfolio's holdings broken down into allocation buckets (slices) for one scheme at a
// time: asset class, sector, region, account type, custom group or currency. Each slice
// carries its display texts and colour already made, so tables, charts and the overview
// widget show them without further arithmetic. The builders are pure: they read the
// active theme's colours and nothing else, and keep nothing between calls.
//
// Weights and drifts are shown as texts at one fraction digit, then "%". Every weight is
// rounded once from its exact share and every value written by the money formatter from its
// exact amount, so a slice reads as the same amount does on every page (and to the agent);
// a list may read a tenth or a cent off its total, which is its own sum rounded. A drift is
// rounded once and adds an explicit sign; "—" stands for no target. A fund's share that its sector or region
// profile leaves out counts as "Unclassified" or "Unknown", so every scheme adds up to the same total. A
// slice's value, weight and drift also travel as numbers, which sums and sizes read.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/allocation/member_list.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "core/config/config.h"
#include "core/currency.h"
#include "core/decimal.h"
#include "core/sector_profile.h"
#include "core/theme/color.h"

namespace vek::app::allocation {

// Also the bucket order of the asset-class scheme; the snapshot's asset class code.
enum class AssetClass : uint8_t { Cash, Equity, Etf, FixedIncome, Other };
inline constexpr size_t kAssetClassCount = 5;

std::string_view asset_class_label(AssetClass c);       // "Fixed Income"
std::string_view asset_class_target_key(AssetClass c);  // "fixed_income"
// Codes above 4 are Other.
AssetClass asset_class_of(uint8_t code);

// The breakdown in use.
using AllocationScheme = uint8_t;
inline constexpr AllocationScheme kSchemeAssetClass = 0;
inline constexpr AllocationScheme kSchemeSector = 1;
inline constexpr AllocationScheme kSchemeRegion = 2;
inline constexpr AllocationScheme kSchemeAccountType = 3;
inline constexpr AllocationScheme kSchemeCustom = 4;
inline constexpr AllocationScheme kSchemeCurrency = 5;

// One held position or one account's cash, as the snapshot delivers it: `id` is the
// security (the sector profiles' key), `symbol` merges rows of one security in a bucket.
using AllocationHolding = state::AllocationInput;

// One holding inside a bucket: its name (middle), symbol (lead) and contribution as a
// share of the grand total (weight), the texts the expanded row shows.
using AllocationSliceHolding = AllocationMember;

struct AllocationSlice {
  std::string label;
  std::string weight_text;                       // "12.9%"
  std::string value_text;                        // "$12,345.67"
  std::string drift_text;                        // "—" without a target, else "+2.5%" / "-0.3%"
  std::vector<AllocationSliceHolding> holdings;  // largest contribution first
  core::theme::Color color;
  bool drift_non_negative = true;
  // The numbers behind the texts, for sums and sizes: never read back from a text.
  core::Decimal value;                   // in the base currency
  core::Decimal weight;                  // percent of the whole, uncut
  std::optional<core::Decimal> drift{};  // percentage points off the target; none without one
  // The pages skip updates of equal lists, so every field counts.
  friend bool operator==(const AllocationSlice&, const AllocationSlice&) = default;
};

using AccountFilter = std::set<std::string>;                        // empty: every account
using SectorProfiles = std::map<std::string, core::SectorProfile>;  // by security id
using AssetClassTargets = std::map<AssetClass, core::Decimal>;      // fractions (0.6)

struct TotalDrift {
  enum class State : uint8_t { None, Within, Over };
  State state = State::None;
  double total = 0;  // percentage points, at one digit
  friend bool operator==(const TotalDrift&, const TotalDrift&) = default;
};

// One step of a chart's drill-down trail.
struct DrillStep {
  std::string key;  // the bucket's label
  std::string label;
  AllocationScheme scheme = kSchemeAssetClass;
  friend bool operator==(const DrillStep&, const DrillStep&) = default;
};

// The builders. A result beyond the decimal range (absurd amounts) gives an empty list and
// one warning per call.
std::vector<AllocationSlice> asset_class_slices(const std::vector<AllocationHolding>& holdings,
                                                const AccountFilter& accounts, bool exclude_cash,
                                                const AssetClassTargets& targets, core::Currency base);
std::vector<AllocationSlice> sector_slices(const std::vector<AllocationHolding>& holdings,
                                           const SectorProfiles& profiles, const AccountFilter& accounts,
                                           bool exclude_cash, core::Currency base);
std::vector<AllocationSlice> region_slices(const std::vector<AllocationHolding>& holdings,
                                           const AccountFilter& accounts, bool exclude_cash,
                                           core::Currency base);
// Scheme 3 account type, 4 custom group, 5 currency; any other groups everything as
// "Unknown".
std::vector<AllocationSlice> grouped_slices(const std::vector<AllocationHolding>& holdings,
                                            const AccountFilter& accounts, bool exclude_cash,
                                            AllocationScheme scheme, core::Currency base);

// From `allocation.targets`, each as the shortest decimal that reads back as its float (the
// number as typed). Missing, non-finite and out-of-range values give no target.
AssetClassTargets asset_class_targets(const core::config::LayeredConfig& config);

// Half the sum of the slices' absolute drifts as their rows show them (at one digit), a
// targeted class without a slice counting its whole target, rounded to the one digit the
// header shows, against the threshold `allocation.target_drift_threshold` (a fraction).
TotalDrift total_drift(const core::config::LayeredConfig& config, const std::vector<AllocationSlice>& slices);
// The total drift beside the scheme shown: the asset classes' under their own scheme, none
// under the others (they have no targets, and the asset classes' total read beside a sector
// breakdown would pass for that breakdown's).
TotalDrift shown_drift(AllocationScheme shown, const TotalDrift& asset_classes);

// The Holdings filter of one bucket. Sector labels map to their keys; a sector label that
// names no sector, and a scheme above 5, give none.
std::optional<state::SessionFilter> session_filter_for(AllocationScheme scheme, std::string_view label);
DrillStep drill_step_for(AllocationScheme scheme, std::string_view label);

// The key of a sector as the Holdings filter knows it ("financial_services").
std::string_view sector_filter_key(core::Sector sector);

// Texts: the percentage rounded once to one fraction digit, half to even, a zero unsigned,
// and one there but under the last place said so as every weight is ("-3.2%", ">-0.1%" for
// -0.04, "<0.1%" for 0.04, "0.0%" for a true zero); and a drift rounded so with its sign unless it reads zero
// ("+2.5%", "0.0%"); none when the value cannot be written at one digit.
std::optional<std::string> weight_text(const core::Decimal& percent);
std::optional<std::string> drift_text(const core::Decimal& percent);

}  // namespace vek::app::allocation
