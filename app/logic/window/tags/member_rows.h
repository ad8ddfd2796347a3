#pragma once
// One display row per member security of a tag, whatever number of accounts hold it, and
// what the tag views derive from those rows: the summary of the held members, the coming
// earnings dates and the held members' values. Pure: values in, new values out. Sums are
// exact decimals; a figure that leaves the decimal range shows "—".

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/ids.h"
#include "core/overview.h"
#include "core/theme/token.h"

namespace vek::app::tags {

// "—": a figure that could not be computed.
inline constexpr std::string_view kNoFigure = "\u2014";

// Every text is ready to show; an empty text shows nothing.
struct MemberRow {
  std::string key;  // the member's security id
  std::string ticker;
  std::string name;
  std::string last;
  std::string day_change;                   // the position's; empty for a watched row
  std::string day_change_pct;               // "+1.25%", "-0.40%", "<0.01%": as the tag's own
  bool day_up = true;                       // the day change is not negative
  bool held = false;                        // some position is in this security
  std::string quantity;                     // over all positions, four decimals
  std::string market_value;                 // over all positions, in the base currency
  std::string weight;                       // over all positions, "12.30%"
  std::optional<core::Decimal> weight_pct;  // the exact sum behind `weight`
  // The exact figures behind `market_value`, `day_change` and `day_change_pct`: what the
  // summary sums and ranks, never the texts.
  std::optional<core::Decimal> market_value_amount;
  std::optional<core::Decimal> day_change_amount;
  std::optional<core::Decimal> day_change_percent;
  // Held, and no rate converts any of its positions into the base currency: its figures
  // are unknown ("—"), and the sums leave it out. `currency` is what it is priced in.
  bool not_converted = false;
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const MemberRow&, const MemberRow&) = default;
};

// A member named with its day change percentage as shown, and the figure behind it.
struct MemberMove {
  std::string ticker;
  std::string day_change_pct;
  core::Decimal day_change_percent{};
  friend bool operator==(const MemberMove&, const MemberMove&) = default;
};

// Sums, best and worst are over the held members only.
struct MemberSummary {
  std::string market_value;
  std::string day_change;
  std::string day_change_pct;
  std::string weight;
  std::optional<MemberMove> best;
  std::optional<MemberMove> worst;
  uint64_t member_count = 0;
  uint64_t held_count = 0;
  uint64_t unheld_count = 0;  // watched, not held
  bool day_up = true;         // the total day change is not negative
  bool day_flat = false;      // it reads zero: neither a gain nor a loss
  // The exact figures behind `day_change_pct` and `weight`, for sorts and bars.
  std::optional<core::Decimal> day_change_percent;
  std::optional<core::Decimal> weight_percent;
  // While no held member converts into the base currency: why its figures read "—" (the
  // Overview's words); members that convert make the sums of what could be valued.
  std::optional<std::string> rates_wait;
  friend bool operator==(const MemberSummary&, const MemberSummary&) = default;
};

struct MemberEarnings {
  std::string ticker;  // as the row shows it
  int64_t days_until = 0;
  core::Date date{};
  friend bool operator==(const MemberEarnings&, const MemberEarnings&) = default;
};

struct MemberValue {
  std::string ticker;
  core::Decimal market_value;
  friend bool operator==(const MemberValue&, const MemberValue&) = default;
};

using QuoteRows = std::map<std::string, state::QuoteRow>;               // by security id
using CompanyOverviews = std::map<std::string, core::CompanyOverview>;  // by upper-cased ticker

// Each security's positions in the portfolio's order, pointing into `positions`: grouped once
// for the rows of many tags, so each tag reads only its members' positions.
using PositionsBySecurity = std::unordered_map<std::string_view, std::vector<const state::PositionRow*>>;
PositionsBySecurity positions_by_security(const std::vector<state::PositionRow>& positions);

// One row per member of the tag: positions of one security summed into one row (its price
// and day change taken from its first position that has a day change), a member without
// positions from its quote, else named by its id. Sorted by lower-cased ticker, stable.
std::vector<MemberRow> merge_rows_by_key(const core::TagId& tag_id, const state::TagMemberMap& members,
                                         const std::vector<state::PositionRow>& positions,
                                         const QuoteRows& quotes, core::Currency base);
std::vector<MemberRow> merge_rows_by_key(const core::TagId& tag_id, const state::TagMemberMap& members,
                                         const PositionsBySecurity& positions, const QuoteRows& quotes,
                                         core::Currency base);

// Amounts in the base currency. A total day change that rounds to zero reads "€0.00",
// unsigned, and is `day_flat`; its percentage reads "0.00%" only when it is zero, one under
// the last place "<0.01%" or ">-0.01%". Members no rate converts are left out of every sum;
// with only those held, every figure reads "—".
MemberSummary rows_summary(const std::vector<MemberRow>& rows, core::Currency base);

// The colour of the summary's day change: neutral when flat, else gain or loss.
core::theme::ThemeToken day_change_tone(const MemberSummary& summary);
// The colour of its percentage by what it reads: "0.00%" is neutral, ">-0.01%" a loss.
core::theme::ThemeToken day_change_pct_tone(const MemberSummary& summary);

// Members whose next earnings fall today or later (and within 45 days when asked), one per
// ticker in any case, earliest first, then by ticker.
std::vector<MemberEarnings> upcoming_earnings(const std::vector<MemberRow>& rows,
                                              const CompanyOverviews& overviews, core::Date today,
                                              bool within_45_days);

// The held members with a market value above zero, largest first (ties keep row order).
std::vector<MemberValue> held_values(const std::vector<MemberRow>& rows);

}  // namespace vek::app::tags
