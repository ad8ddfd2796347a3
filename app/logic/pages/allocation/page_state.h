#pragma once
// The allocation page's choices and texts without a display: the schemes it offers and the
// default read from the settings, the option selector's compact rule and keys, the padding
// by width, the summary and total-drift lines, the donut centre mode, the total shown at
// the top and the rows of the comparison grid.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/charts/donut.h"
#include "app/logic/window/allocation/slices.h"
#include "core/currency.h"

namespace vek::app::allocation {

// Exact, case-sensitive: "sector", "region", "account_type", "custom", "currency"; any
// other text is the asset class.
AllocationScheme scheme_from_name(std::string_view name);
std::string_view scheme_label(AllocationScheme scheme);  // "Account Type"

// Asset Class, Sector, Region, Account Type, Currency, then Custom when classification
// rules exist.
std::vector<AllocationScheme> offered_schemes(bool has_rules);
std::vector<std::string> scheme_labels(const std::vector<AllocationScheme>& offered);
// The scheme's place in the list; a scheme not offered (Custom without rules) opens the
// list's first, Asset Class.
size_t scheme_position(const std::vector<AllocationScheme>& offered, AllocationScheme scheme);

// The scheme shown when the page opens on `default_scheme`: Custom without rules opens on
// Asset Class, so the selector and the section agree.
AllocationScheme opening_scheme(const std::vector<AllocationScheme>& offered,
                                AllocationScheme default_scheme);

// Remembers the last default the settings gave. A new default is followed while the page
// still shows the old one; a scheme the user picked survives. Returns the scheme to show
// when it changes.
struct DefaultFollower {
  std::optional<AllocationScheme> seen;
  std::optional<AllocationScheme> next(AllocationScheme new_default, AllocationScheme selected);
};

// Below 720 the selectors are dropdowns; the page pads 20 there and 32 from 720.
inline constexpr double kWideFrom = 720;
bool compact_selector(double width);
double page_padding(double width);

// A dropdown key as a position: an optional "+", then decimal digits only, no overflow.
std::optional<size_t> parse_option_key(std::string_view key);
std::string option_key(size_t index);

// The donut centre's order from `allocation.center_summary`: exactly "weight" or "name",
// anything else the value first.
charts::DonutCenterSummary center_summary_from(std::string_view text);

// The line under the title: "Total Portfolio Value" and the value text; narrowed to one
// account "Total Value of {account}", so its figure is not read as the portfolio's; or
// "Comparing" and "{n} accounts".
struct SummaryLine {
  std::string caption;
  std::string value;
  friend bool operator==(const SummaryLine&, const SummaryLine&) = default;
};
SummaryLine summary_line(std::string_view value_text, bool comparing, size_t compared,
                         std::optional<std::string_view> narrowed_to = std::nullopt);

// The total drift: "▲" over the threshold, "△" within; "Total drift: 2.5%" rounded to one
// digit. None without a target.
struct DriftLine {
  std::string icon;
  std::string text;
  bool over = false;
  friend bool operator==(const DriftLine&, const DriftLine&) = default;
};
std::optional<DriftLine> drift_line(const TotalDrift& drift);

// The total at the top: the portfolio's value text, or while cash is excluded its value
// less every account's cash, written in the base currency. The text stays as it is while
// the value is unknown.
// Narrowed to some accounts it is theirs alone, as their rows and ring add up (`accounts_total`).
std::string shown_total(std::string_view value_text, const std::optional<core::Decimal>& value,
                        const std::vector<AllocationHolding>& holdings, bool exclude_cash,
                        core::Currency base, const AccountFilter& accounts = {});

// Why one account ticked alone shows no rows: it holds nothing, or only cash while cash is
// left out. None while it has a row to show.
struct NarrowedEmpty {
  std::string title;    // "No holdings in Savings"
  std::string message;  // "This account holds no positions and no cash."
  friend bool operator==(const NarrowedEmpty&, const NarrowedEmpty&) = default;
};
std::optional<NarrowedEmpty> narrowed_empty(std::string_view account_name,
                                            const std::vector<AllocationHolding>& holdings,
                                            const AccountFilter& accounts, bool exclude_cash);

// The comparison grid's rows of card positions: up to three cards in one row, else two to
// a row (the last may hold one).
std::vector<std::vector<size_t>> comparison_rows(size_t cards);

// "3 sectors", "1 sector", "1 security": the plural word, made singular for one.
std::string count_text(size_t n, std::string_view word);
// The sector donut's subtitle: the rows shown ("12 sectors", cash and the unclassified share
// counted, as every donut counts its rows); "No sector data" when no row is a sector.
std::string sector_count_text(const std::vector<AllocationSlice>& slices);

// Why holdings read "Unclassified" when it is for want of a sector: the securities the sector
// breakdown counts (as sector_slices counts them) outside cash that no stored profile or
// overview placed. Offline it says that sectors come from market data; none when every
// counted holding has a sector.
std::optional<std::string> sector_note(const std::vector<AllocationHolding>& holdings,
                                       const SectorProfiles& profiles, const AccountFilter& accounts,
                                       bool offline);

}  // namespace vek::app::allocation
