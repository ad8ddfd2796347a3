/*
 * Maps settings text, selector keys and holdings to the choices and strings the page shows. Apart
 * from `DefaultFollower`, which carries the last default from one call to the next, nothing here
 * keeps state. Scheme selection works on positions in one offered list, so labels, position and
 * opening scheme must come from the same list for an index to mean the same scheme. The totals and
 * notes walk the holdings afresh on every call.
 */
#include "app/logic/pages/allocation/page_state.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/allocation/table.h"
#include "core/allocation.h"
#include "core/money.h"

namespace vek::app::allocation {

AllocationScheme scheme_from_name(std::string_view name) {
  if (name == "sector") return kSchemeSector;
  if (name == "region") return kSchemeRegion;
  if (name == "account_type") return kSchemeAccountType;
  if (name == "custom") return kSchemeCustom;
  if (name == "currency") return kSchemeCurrency;
  return kSchemeAssetClass;
}

std::string_view scheme_label(AllocationScheme scheme) {
  switch (scheme) {
    case kSchemeSector: return "Sector";
    case kSchemeRegion: return "Region";
    case kSchemeAccountType: return "Account Type";
    case kSchemeCustom: return "Custom";
    case kSchemeCurrency: return "Currency";
    default: return "Asset Class";
  }
}

std::vector<AllocationScheme> offered_schemes(bool has_rules) {
  std::vector<AllocationScheme> out = {kSchemeAssetClass, kSchemeSector, kSchemeRegion, kSchemeAccountType,
                                       kSchemeCurrency};
  // Custom goes last, so the positions of the other five schemes are the same with and without
  // rules.
  if (has_rules) out.push_back(kSchemeCustom);
  return out;
}

std::vector<std::string> scheme_labels(const std::vector<AllocationScheme>& offered) {
  std::vector<std::string> out;
  out.reserve(offered.size());
  for (AllocationScheme s : offered) out.emplace_back(scheme_label(s));
  return out;
}

size_t scheme_position(const std::vector<AllocationScheme>& offered, AllocationScheme scheme) {
  const auto it = std::find(offered.begin(), offered.end(), scheme);
  return it == offered.end() ? 0 : size_t(it - offered.begin());
}

AllocationScheme opening_scheme(const std::vector<AllocationScheme>& offered,
                                AllocationScheme default_scheme) {
  if (std::find(offered.begin(), offered.end(), default_scheme) == offered.end()) return kSchemeAssetClass;
  return default_scheme;
}

std::optional<AllocationScheme> DefaultFollower::next(AllocationScheme new_default,
                                                      AllocationScheme selected) {
  std::optional<AllocationScheme> out;
  // The first call only records the default. After that, with `seen` Sector, a new default Region
  // and Sector still selected, Region is returned; had the user picked Currency, nothing is.
  if (seen && *seen != new_default && selected == *seen) out = new_default;
  // Updated even when the change is not followed, so the next call compares with the latest
  // default and not with one the settings have left.
  seen = new_default;
  return out;
}

bool compact_selector(double width) { return width < kWideFrom; }

double page_padding(double width) { return width < kWideFrom ? 20 : 32; }

std::optional<size_t> parse_option_key(std::string_view key) {
  // `from_chars` accepts no leading plus, so one is taken off here: "+12" gives 12, while "+"
  // alone and "++1" give none.
  if (!key.empty() && key.front() == '+') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  size_t value = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // The end check refuses trailing text: "12a" parses as 12 but stops before the "a". A number too
  // large for `size_t` comes back as an error code.
  if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

std::string option_key(size_t index) { return std::to_string(index); }

charts::DonutCenterSummary center_summary_from(std::string_view text) {
  if (text == "weight") return charts::DonutCenterSummary::PercentFirst;
  if (text == "name") return charts::DonutCenterSummary::LabelFirst;
  return charts::DonutCenterSummary::AmountFirst;
}

SummaryLine summary_line(std::string_view value_text, bool comparing, size_t compared,
                         std::optional<std::string_view> narrowed_to) {
  // Comparing is tested first, so it wins over a narrowed account and `value_text` goes unused.
  if (comparing) return {"Comparing", count_text(compared, "accounts")};
  if (narrowed_to) return {"Total Value of " + std::string(*narrowed_to), std::string(value_text)};
  return {"Total Portfolio Value", std::string(value_text)};
}

std::optional<DriftLine> drift_line(const TotalDrift& drift) {
  if (drift.state == TotalDrift::State::None) return std::nullopt;
  const bool over = drift.state == TotalDrift::State::Over;
  char number[48];
  // 2.46 is written as "2.5". The state was settled before this rounding, so the icon does not
  // depend on the digit shown.
  std::snprintf(number, sizeof number, "%.1f", drift.total);
  return DriftLine{over ? "\u25B2" : "\u25B3", std::string("Total drift: ") + number + "%", over};
}

std::string shown_total(std::string_view value_text, const std::optional<core::Decimal>& total,
                        const std::vector<AllocationHolding>& holdings, bool exclude_cash,
                        core::Currency base, const AccountFilter& accounts) {
  // An account filter takes precedence over the portfolio's text, even when the total is unknown.
  // Below this line the filter is empty, so the cash loop takes in every account.
  if (!accounts.empty()) return core::Money{accounts_total(holdings, accounts, exclude_cash), base}.fmt();
  if (!exclude_cash || !total) return std::string(value_text);
  core::Decimal cash;
  for (const AllocationHolding& h : holdings) {
    if (asset_class_of(h.asset_class_code) != AssetClass::Cash) continue;
    const std::optional<core::Decimal> sum = cash.checked_add(h.value);
    // A sum that overflows falls back to the unreduced text, as a partly summed cash amount would
    // give a wrong total. With a total of 1000 and cash of 100 and 50, the figure written is 850.
    if (!sum) return std::string(value_text);
    cash = *sum;
  }
  const std::optional<core::Decimal> shown = total->checked_sub(cash);
  if (!shown) return std::string(value_text);
  return core::Money{*shown, base}.fmt();
}

std::optional<NarrowedEmpty> narrowed_empty(std::string_view account_name,
                                            const std::vector<AllocationHolding>& holdings,
                                            const AccountFilter& accounts, bool exclude_cash) {
  // An empty filter means no narrowing, so there is no single account to explain.
  if (accounts.empty()) return std::nullopt;
  bool cash = false;
  for (const AllocationHolding& h : holdings) {
    if (!accounts.contains(h.account_id)) continue;
    // One holding outside cash is enough for a row, so the scan stops there. Past the loop the
    // account holds only cash or nothing at all, and `cash` tells which.
    if (asset_class_of(h.asset_class_code) != AssetClass::Cash) return std::nullopt;
    cash = true;
  }
  const std::string name(account_name);
  if (!cash) return NarrowedEmpty{"No holdings in " + name, "This account holds no positions and no cash."};
  if (!exclude_cash) return std::nullopt;
  return NarrowedEmpty{"No holdings in " + name + " outside cash",
                       "Its cash is left out while Exclude cash is on."};
}

std::vector<std::vector<size_t>> comparison_rows(size_t cards) {
  std::vector<std::vector<size_t>> rows;
  // Four cards give {0, 1}, {2, 3} and five add a last row {4}. Zero cards make the step 0 too,
  // but the loop is then never entered.
  const size_t per_row = cards <= 3 ? cards : 2;
  for (size_t i = 0; i < cards; i += per_row) {
    std::vector<size_t> row;
    for (size_t j = i; j < std::min(cards, i + per_row); ++j) row.push_back(j);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string count_text(size_t n, std::string_view word) {
  std::string w(word);
  // "ies" has to be tested before the plain "s", or one of "securities" would become "securitie".
  // A count of 0 keeps the plural.
  if (n == 1 && w.ends_with("ies"))
    w.replace(w.size() - 3, 3, "y");
  else if (n == 1 && w.ends_with('s'))
    w.pop_back();
  return std::to_string(n) + " " + w;
}

std::string sector_count_text(const std::vector<AllocationSlice>& slices) {
  const std::string_view cash = core::Sector(core::Sector::Cash).label();
  const std::string_view unclassified = core::Sector(core::Sector::Unclassified).label();
  // Cash and unclassified rows do not make a sector list by themselves, yet they count once a real
  // sector is there: Technology and Cash read "2 sectors", Cash alone "No sector data".
  const bool any_sector = std::any_of(slices.begin(), slices.end(), [&](const AllocationSlice& s) {
    return s.label != cash && s.label != unclassified;
  });
  return any_sector ? count_text(slices.size(), "sectors") : std::string("No sector data");
}

std::optional<std::string> sector_note(const std::vector<AllocationHolding>& holdings,
                                       const SectorProfiles& profiles, const AccountFilter& accounts,
                                       bool offline) {
  // A set of ids, so a security held in two accounts is counted once in the note.
  std::set<std::string> unplaced;
  for (const AllocationHolding& row : holdings) {
    const AssetClass cls = asset_class_of(row.asset_class_code);
    if (cls == AssetClass::Cash || !row.converted) continue;
    if (!accounts.empty() && !accounts.contains(row.account_id)) continue;
    // The cast goes by number, so the two enums must keep the same values for the same classes;
    // reordering one alone would make `counted` judge the wrong class.
    const auto core_class = static_cast<core::allocation::AssetClass>(cls);
    if (!core::allocation::counted({core_class, row.currency, row.value, row.converted})) continue;
    const auto profile = profiles.find(row.id);
    // A stored profile without entries places nothing, so it counts the same as a missing one.
    if (profile == profiles.end() || profile->second.entries.empty()) unplaced.insert(row.id);
  }
  if (unplaced.empty()) return std::nullopt;
  const bool one = unplaced.size() == 1;
  const std::string which = "No sector is stored for " + count_text(unplaced.size(), "securities");
  const std::string reads = one ? "it reads" : "they read";
  if (offline)
    return which + ", so " + reads + " Unclassified: sectors come from market data, which is offline.";
  return which + " yet, so " + reads + " Unclassified until market data names one.";
}

}  // namespace vek::app::allocation
