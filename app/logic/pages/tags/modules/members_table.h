#pragma once
// The tag page's members table without widgets: the columns, the valuation figures of one
// member from its company overview, the texts each cell shows (with amounts hidden or not),
// the row that opens when a row is chosen, and the keyboard handlers over the selection.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/sparkline.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/tags/member_rows.h"
#include "reactive/reactive.h"

namespace vek::app::tags {

struct MembersColumn {
  std::string_view label;
  double width = 0;
  bool left = false;
};
inline constexpr size_t kMembersColumns = 13;
const std::array<MembersColumn, kMembersColumns>& members_columns();
inline constexpr size_t kTickerColumn = 0;
inline constexpr size_t kNameColumn = 1;
// A row's gap between cells and its padding on each side.
inline constexpr double kMembersGap = 8;
inline constexpr double kMembersPadding = 12;
// The name's least width while other columns still show; it ends in an ellipsis.
inline constexpr double kMembersNameLeast = 96;
// The drawn cells' widths: the 30d sparkline and the 52w range track.
inline constexpr double kMembersSparkWidth = 64;
inline constexpr double kMembersRangeWidth = 60;

struct MemberStats {
  bool range_known = false;
  double range_position = 0;  // 0 at the 52-week low, 1 at the high
  std::string pe_text;
  std::string market_cap_text;
  std::string yield_text;
  friend bool operator==(const MemberStats&, const MemberStats&) = default;
};

// The places the P/E and Yield columns write every member's figure at: the most any member
// needs, so no column reads "12×" beside "32.1×".
struct MemberPlaces {
  uint32_t pe = 0;
  uint32_t yield = 0;
  friend bool operator==(const MemberPlaces&, const MemberPlaces&) = default;
};
MemberPlaces member_places(const std::vector<MemberRow>& rows, const CompanyOverviews& overviews);

using MembersWidths = std::array<double, kMembersColumns>;

// What each column needs for its header and every cell to show whole, measured in their
// styles: the ticker with its HELD badge, the texts of `member_cell_texts` and the stats, the
// drawings at their widths. The name's need is its least width.
MembersWidths members_needs(const std::vector<MemberRow>& rows, const std::vector<MemberStats>& stats,
                            bool amounts_hidden, const components::table::MeasureWidth& measure);

// What the table shows in `available` px (its card's width): every column at its own width
// (or its need, when more) when they all fit; else at its need, and when even that is too
// wide, columns leave from the least needed: 30d, Yield, 52w, P/E, Mkt Cap, Day Chg, Qty,
// Weight, Market Value, Day %, Last. Ticker and Name stay; the name's width is its least and
// it takes what the row leaves. So an amount is never cut and the row never passes the card.
struct MembersFit {
  std::array<bool, kMembersColumns> shown{};
  MembersWidths widths{};
  friend bool operator==(const MembersFit&, const MembersFit&) = default;
};
MembersFit members_fit(const MembersWidths& needs, double available);
// The row's width at the fit, the name at its least: padding, shown widths and gaps.
double members_row_width(const MembersFit& fit);
// A cell's box in the column at the fit: its width (the name's growing into what the row
// leaves), the ticker's with its badge beside it, gone when the column does not show.
theme::StyleRecord members_column_style(const MembersFit& fit, size_t column);

// The row's figures from the overview under its upper-cased ticker; the price is the
// quote's, else the overview's previous close.
MemberStats member_stats(const MemberRow& row, const CompanyOverviews& overviews, const QuoteRows& quotes,
                         MemberPlaces places);

// The texts of cells 4 to 6 and 11 to 13 as shown: "—" for empty texts, then the amounts
// masked while hidden (the day change only for a held member).
struct MemberCellTexts {
  std::string last;
  std::string day_change;
  std::string day_change_pct;
  std::string quantity;
  std::string market_value;
  std::string weight;
  friend bool operator==(const MemberCellTexts&, const MemberCellTexts&) = default;
};
MemberCellTexts member_cell_texts(const MemberRow& row, bool amounts_hidden);

// The 30d cell's points: the series' last 30 days, oldest first; none for fewer than two.
std::shared_ptr<const components::SparkSeries> thirty_day_points(const state::SharedSeries& series);
// Whether the sparkline is drawn rising: the last price at or above the first.
bool series_rising(const components::SparkSeries& points);

// The members' price series by security id, from the tag's loaded series by ticker.
std::map<std::string, state::SharedSeries> series_by_key(const std::vector<MemberRow>& rows,
                                                         const std::optional<state::TagInsights>& insights);

// What a chosen row opens: copied from the rows when the table is built.
using MemberActivation = state::SecurityTarget;
std::vector<MemberActivation> activation_list(const std::vector<MemberRow>& rows);
// Writes the entry at `index` into `open`; nothing past the list.
void open_member_at(const std::vector<MemberActivation>& list, size_t index,
                    const reactive::Signal<std::optional<state::SecurityTarget>>& open);

// Moves wrap, pages of twelve clamp, opening opens the selected row, and a move while the
// drawer is open opens the row reached in it; Escape is left to the window.
components::table::NavHandle members_nav(const reactive::Signal<std::optional<size_t>>& selected,
                                         std::vector<MemberActivation> list,
                                         reactive::Signal<std::optional<state::SecurityTarget>> open);

}  // namespace vek::app::tags
