#pragma once
// The ownership card without a display: the breakdown tiles, the holder and insider tables,
// the newest insider transactions, and the short-interest headline and history. Every text
// is computed once from the overview and the stored snapshots.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/components/sparkline.h"
#include "app/logic/window/state/market_data.h"
#include "core/datetime.h"
#include "core/overview.h"

namespace vek::app::security::ownership {

// The count over 1e3, 1e6, 1e9 or 1e12 with one decimal and K, M, B or T, the unit chosen
// on the integer before rounding (999,999 gives 1000.0K); below 1,000 the plain integer.
std::string compact_shares(uint64_t count);

}  // namespace vek::app::security::ownership

namespace vek::app::security::research {

// Which holder list the "Holders" block shows; the ownership module's tab.
enum class HolderKind : uint8_t { Institution, Fund, Insider };
// "institution", "fund", "insider": the kind column of the stored holder snapshots.
std::string_view holder_kind_word(HolderKind kind);

using HolderHistory = std::map<state::HolderKey, std::vector<std::pair<core::Date, core::Decimal>>>;
using ShortSnapshots = std::span<const std::pair<core::Date, uint64_t>>;

// "Mar 5, 2024" and "Mar 5".
std::string month_day_year(core::Date date);
std::string month_day(core::Date date);

// "{}d" of the ratio rounded half to even to one place, trailing zeros dropped: 4.25 gives
// 4.2d, 3.0 gives 3d.
std::string days_to_cover_text(const core::Decimal& ratio);

struct BreakdownTile {
  std::string_view label;
  std::string_view explanation;
  std::string value;  // "—" when absent
};
// The six tiles; none when every value is absent.
std::optional<std::vector<BreakdownTile>> breakdown_tiles(const core::CompanyOverview& overview);

// The holders of the kind as a table by shares held, largest first (none last, ties as
// listed); none when the list is empty (then `no_holders_text` is shown).
std::optional<components::MiniTable> holders_table(const core::CompanyOverview& overview,
                                                   const HolderHistory& history, HolderKind kind,
                                                   std::optional<components::ContextMenuHost> context);
std::string no_holders_text(HolderKind kind);

// Newest first, the undated after every dated one, equal dates in list order; at most 10.
std::vector<const core::InsiderTransaction*> recent_insider_transactions(
    std::span<const core::InsiderTransaction> transactions);
std::optional<components::MiniTable> insider_transactions_table(
    const core::CompanyOverview& overview, std::optional<components::ContextMenuHost> context);

// "12.3M short · 2.45% float · vs 11.8M prior (Feb 28)"; none when neither the shares
// short nor the share of the float is known.
std::optional<std::string> short_interest_headline(const std::optional<core::ShortInterest>& short_interest);
// The snapshots as sparkline points and "since {}" of the oldest; none below three.
struct ShortHistory {
  components::SparkSeries points;
  std::string since;
};
std::optional<ShortHistory> short_interest_history(ShortSnapshots snapshots);

// x: the date's midnight UTC in seconds since 1970.
double date_x(core::Date date);

inline constexpr std::string_view kOwnershipLoading = "Ownership loads with the company overview.";
inline constexpr std::string_view kNoBreakdown = "No ownership breakdown available.";
inline constexpr std::string_view kNoInsiderTransactions = "No recent insider transactions.";
inline constexpr std::string_view kNoShortInterest = "No short-interest data available.";
inline constexpr size_t kInsiderTransactionsShown = 10;
inline constexpr float kShortSparkWidth = 96;
inline constexpr float kShortSparkHeight = 24;

}  // namespace vek::app::security::research
